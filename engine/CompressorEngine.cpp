#include "CompressorEngine.h"

#include "Hm3aProfile.h"
#include "Hm76Profile.h"
#include "HmDsProfile.h"
#include "KnobTables.h"
#include "Lanes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace skelvane
{
namespace
{
double DbToGain(double db)
{
  return std::pow(10., db / 20.);
}

double SmoothingCoef(double seconds, double fs)
{
  return 1. - std::exp(-1. / (seconds * fs));
}

// dry + (K * wet - dry) * mix, exactly dry at mix 0 and exactly K * wet at mix 1.
Lanes2 MixLanes(Lanes2 dry, Lanes2 madeUpWet, double mix)
{
  if (mix == 1.)
    return madeUpWet;
  if (mix == 0.)
    return dry;
  return (madeUpWet - dry) * mix + dry;
}

bool IsUsableSampleRate(double fs)
{
  return std::isfinite(fs) && fs > 0.;
}

// Raises a held peak; a reading that is not a number never does.
void Raise(double& held, double reading)
{
  if (reading > held)
    held = reading;
}
} // namespace

struct CompressorEngine::Profiles
{
  HmDsProfile hmDs = MakeHmDsProfile();
  Hm3aProfile limit = MakeHm3aLimitProfile();
  Hm3aProfile comp = MakeHm3aCompProfile();
  Hm76Profile hm76 = MakeHm76Profile();
};

CompressorEngine::CompressorEngine() : CompressorEngine(Profiles{}) {}

CompressorEngine::CompressorEngine(const Profiles& p)
    : mChainA(p.hm76, p.comp, p.limit, p.hmDs), mChainB(p.hm76, p.comp, p.limit, p.hmDs)
{
}

void CompressorEngine::Prepare(double sampleRate)
{
  if (IsUsableSampleRate(sampleRate))
    mSampleRate = sampleRate;
  const double fs = mSampleRate;
  mRampStep = skelvane::RampStep(fs);
  mSmooth10Coef = SmoothingCoef(0.01, fs);
  mSmooth50Coef = SmoothingCoef(0.05, fs);
  mChainA.Prepare(fs);
  mChainB.Prepare(fs);
  Reset();
}

void CompressorEngine::Reset()
{
  mChainA.Reset();
  mChainB.Reset();
  mGrLeftDb = mGrHm3aDb = 0.;
  mSnap = true;
}

void CompressorEngine::ApplySettings(const EngineSettings& s)
{
  const EngineSettings* previous = mSnap ? nullptr : &mLastSettings;
  mChainA.ApplySettings(s, previous, mRampStep);
  mChainB.ApplySettings(s, previous, mRampStep);

  const double newOrder = s.hm3aFirst ? 1. : 0.;
  if (!mSnap && newOrder != mOrderRamp.mTarget && mOrderRamp.Settled())
  {
    if (newOrder == 1.)
      mChainB.CopyStateFrom(mChainA);
    else
      mChainA.CopyStateFrom(mChainB);
  }
  mOrderRamp.mStep = mRampStep;
  mOrderRamp.mTarget = newOrder;
  mBypassRamp.mTarget = s.active ? 1. : 0.;
  mBypassRamp.mStep = mRampStep;
  if (s.active && mWasBypassed)
  {
    mChainA.Reset();
    mChainB.Reset();
    mWasBypassed = false;
  }

  mInputSmoother.mTarget = DbToGain(s.inputDb);
  mHm76DriveSmoother.mTarget = DbToGain(s.driveDb);
  mHmDsDriveSmoother.mTarget = DbToGain(mChainA.mHmDs.DriveDb());
  mOutputSmoother.mTarget = DbToGain(s.outputDb);
  mMixSmoother.mTarget = ClampKnob(s.mix, 0., 1.);
  mMakeupDb = s.autoGain ? EstimateMakeupDb(s) : 0.;
  mMakeupSmoother.mTarget = DbToGain(mMakeupDb);
  mLastSettings = s;
  if (mSnap)
    SnapAll();
}

void CompressorEngine::SnapAll()
{
  mChainA.SnapRamps();
  mChainB.SnapRamps();
  mOrderRamp.Snap();
  mBypassRamp.Snap();
  for (ParamSmoother* p : {&mInputSmoother, &mHm76DriveSmoother, &mHmDsDriveSmoother, &mOutputSmoother,
                           &mMixSmoother, &mMakeupSmoother})
    p->Snap();
  mSnap = false;
}

// The static reduction that the enabled stages would apply, in chain order, to a signal at -10 dBFS
// before the Input gain, less the Input gain itself.
double CompressorEngine::EstimateMakeupDb(const EngineSettings& s) const
{
  const OrderChain& chain = mChainA;
  const auto hm3aTerm = [&](double level)
  { return (s.limitMode ? chain.mHm3aLimit : chain.mHm3aComp).StaticGainReduction(level); };
  const auto leftTerm = [&](double level)
  {
    return s.leftIsHmDs ? chain.mHmDs.StaticGainReduction(level)
                        : chain.mHm76.StaticGainReduction(level + s.driveDb);
  };
  double level = s.inputDb - 10.;
  double total = 0.;
  const auto take = [&](bool enabled, auto term)
  {
    if (!enabled)
      return;
    const double r = term(level);
    total += r;
    level -= r;
  };
  if (s.hm3aFirst)
  {
    take(s.hm3aEnabled, hm3aTerm);
    take(s.leftEnabled, leftTerm);
  }
  else
  {
    take(s.leftEnabled, leftTerm);
    take(s.hm3aEnabled, hm3aTerm);
  }
  return 0.97 * total - s.inputDb;
}

void CompressorEngine::Process(const double* const* inputs, double* const* outputs, int channelCount,
                               int frameCount)
{
  for (int c = kEngineChannels; c < channelCount && frameCount > 0; ++c)
    if (inputs[c] != outputs[c])
      std::copy(inputs[c], inputs[c] + frameCount, outputs[c]);
  const int n = std::clamp(channelCount, 0, kEngineChannels);
  mGrLeftDb = mGrHm3aDb = 0.;
  if (n == 0 || frameCount <= 0)
    return;
  for (int start = 0; start < frameCount; start += kSubBlock)
    ProcessSubBlock(inputs, outputs, n, start, std::min(kSubBlock, frameCount - start));
}

void CompressorEngine::ProcessSubBlock(const double* const* inputs, double* const* outputs, int n, int start,
                                       int frames)
{
  if (mBypassRamp.mValue == 0. && mBypassRamp.mTarget == 0.)
  {
    for (int c = 0; c < n; ++c)
      if (inputs[c] != outputs[c])
        std::copy(inputs[c] + start, inputs[c] + start + frames, outputs[c] + start);
    mWasBypassed = true;
    return;
  }
  FrameGains gains;
  // Each smoother advances on its own (they do not interact); a settled one holds its value.
  const auto smooth = [&](ParamSmoother& p, std::array<double, kSubBlock>& to)
  {
    if (p.mValue == p.mTarget)
      std::fill(to.begin(), to.begin() + frames, p.mValue);
    else
      for (int i = 0; i < frames; ++i)
        to[i] = p.Advance(mSmooth10Coef);
  };
  smooth(mInputSmoother, gains.input);
  smooth(mHm76DriveSmoother, gains.hm76Drive);
  smooth(mHmDsDriveSmoother, gains.hmDsDrive);
  smooth(mOutputSmoother, gains.output);
  smooth(mMixSmoother, gains.mix);
  for (int c = 0; c < n; ++c)
    for (int i = 0; i < frames; ++i)
    {
      mDry[c][i] = inputs[c][start + i];
      mWork[c][i] = inputs[c][start + i] * gains.input[i];
    }
  const Readings gr = RunChains(n, frames, gains);
  const bool finite = WriteOutput(outputs, n, start, frames, gains);
  if (!finite && mGuardEnabled)
  {
    RestoreDry(outputs, n, start, frames);
    mChainA.Reset();
    mChainB.Reset();
    mSnap = true;
    return;
  }
  const double e = mBypassRamp.mValue;
  Raise(mGrLeftDb, e * gr.left);
  Raise(mGrHm3aDb, e * gr.hm3a);
}

CompressorEngine::Readings CompressorEngine::RunChains(int n, int frames, const FrameGains& gains)
{
  double* work[kEngineChannels] = {mWork[0].data(), mWork[1].data()};
  const auto leftFirst = [&](OrderChain& chain, double* const* ch)
  {
    Readings r;
    r.left = chain.ProcessLeftSlot(ch, n, frames, gains.hm76Drive.data(), gains.hmDsDrive.data());
    r.hm3a = chain.ProcessHm3aSlot(ch, n, frames);
    return r;
  };
  const auto hm3aFirst = [&](OrderChain& chain, double* const* ch)
  {
    Readings r;
    r.hm3a = chain.ProcessHm3aSlot(ch, n, frames);
    r.left = chain.ProcessLeftSlot(ch, n, frames, gains.hm76Drive.data(), gains.hmDsDrive.data());
    return r;
  };
  if (mOrderRamp.Settled())
    return mOrderRamp.mValue > 0.5 ? hm3aFirst(mChainB, work) : leftFirst(mChainA, work);

  double* alt[kEngineChannels] = {mWorkAlt[0].data(), mWorkAlt[1].data()};
  for (int c = 0; c < n; ++c)
    std::copy(mWork[c].begin(), mWork[c].begin() + frames, mWorkAlt[c].begin());
  const Readings a = leftFirst(mChainA, work);
  const Readings b = hm3aFirst(mChainB, alt);
  double v = mOrderRamp.mValue;
  for (int i = 0; i < frames; ++i)
  {
    v = mOrderRamp.Advance();
    for (int c = 0; c < n; ++c)
      mWork[c][i] = Crossfade(mWork[c][i], mWorkAlt[c][i], v);
  }
  return {Crossfade(a.left, b.left, v), Crossfade(a.hm3a, b.hm3a, v)};
}

// Mix, make-up, output gain and the bypass crossfade; returns whether every sample is finite. The two
// channels run as the lanes of one vector (the second lane idle with one channel).
bool CompressorEngine::WriteOutput(double* const* outputs, int n, int start, int frames,
                                   const FrameGains& gains)
{
  LaneBits<Lanes2> finite = Lanes2{} == 0.;
  for (int i = 0; i < frames; ++i)
  {
    const double k = mMakeupSmoother.Advance(mSmooth50Coef);
    const double e = mBypassRamp.Advance();
    const Lanes2 dry{mDry[0][i], n > 1 ? mDry[1][i] : 0.};
    const Lanes2 wet{mWork[0][i], n > 1 ? mWork[1][i] : 0.};
    const Lanes2 y = Crossfade(dry, MixLanes(dry, k * wet, gains.mix[i]) * gains.output[i], e);
    finite &= Abs(y) <= std::numeric_limits<double>::max();
    for (int c = 0; c < n; ++c)
      outputs[c][start + i] = y[c];
  }
  return finite[0] && (n < 2 || finite[1]);
}

void CompressorEngine::RestoreDry(double* const* outputs, int n, int start, int frames)
{
  for (int c = 0; c < n; ++c)
    for (int i = 0; i < frames; ++i)
    {
      const double dry = mDry[c][i];
      outputs[c][start + i] = std::isfinite(dry) ? dry : 0.;
    }
}
} // namespace skelvane
