#include "CompressorEngine.h"

#include "AudioPath.h"
#include "Hm3aProfile.h"
#include "Hm76Profile.h"
#include "HmDsProfile.h"
#include "KnobTables.h"
#include "Lanes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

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

// The outer stage takes two frames of a channel at a time (Frames<2>) and a last odd frame alone
// (Frames<1>: both lanes hold that frame, lane 0 is stored).
template <int N> using Frames = std::integral_constant<int, N>;

template <class F> void ForEachFrame(int frames, F&& f)
{
  int i = 0;
  for (; i + 2 <= frames; i += 2)
    f(i, Frames<2>{});
  if (i < frames)
    f(i, Frames<1>{});
}

template <int N> Lanes2 LoadFrames(const double* p, int i)
{
  if constexpr (N == 2)
    return Load<Lanes2>(p + i);
  else
    return Splat<Lanes2>(p[i]);
}

template <int N> void StoreFrames(double* p, int i, Lanes2 v)
{
  if constexpr (N == 2)
    Store(p + i, v);
  else
    p[i] = v[0];
}

// A smoother's frames as a loop reads them: a settled smoother's frames all hold its value, so frame 0
// stands for each (the array's first cache line is read, not the whole array).
struct GainFrames
{
  const double* values;
  int indexMask; // 0 while settled
  template <int N> Lanes2 At(int i) const { return LoadFrames<N>(values, i & indexMask); }
};
template <class Gain> GainFrames FramesOf(const Gain& g)
{
  return {g.values.data(), g.holdsSettled ? 0 : ~0};
}

// dry + (K * wet - dry) * mix, exactly dry at mix 0 and exactly K * wet at mix 1.
Lanes2 MixLanes(Lanes2 dry, Lanes2 madeUpWet, Lanes2 mix)
{
  const Lanes2 blend = (madeUpWet - dry) * mix + dry;
  return Select<Lanes2>(mix == 1., madeUpWet, Select<Lanes2>(mix == 0., dry, blend));
}

// Crossfade (LinearRamp.h) with a ramp value per lane.
Lanes2 CrossfadeLanes(Lanes2 from, Lanes2 to, Lanes2 v)
{
  const Lanes2 between = from + (to - from) * v;
  return Select<Lanes2>(v == 1., to, Select<Lanes2>(v == 0., from, between));
}

// Whether the sub-blocks of two channels share memory.
bool Overlap(const double* a, const double* b, int start, int frames)
{
  const auto at = [&](const double* p) { return reinterpret_cast<std::uintptr_t>(p + start); };
  const std::uintptr_t bytes = static_cast<std::uintptr_t>(frames) * sizeof(double);
  return at(a) < at(b) + bytes && at(b) < at(a) + bytes;
}

// Whether a sub-block of any input channel shares memory with one of any output channel.
bool OverlapsAny(const double* const* inputs, const double* const* outputs, int n, int start, int frames)
{
  for (int c = 0; c < n; ++c)
    for (int d = 0; d < n; ++d)
      if (Overlap(inputs[c], outputs[d], start, frames))
        return true;
  return false;
}

// Whether the sub-blocks of two output channels share memory.
bool OutputsOverlap(const double* const* outputs, int n, int start, int frames)
{
  for (int c = 0; c < n; ++c)
    for (int d = c + 1; d < n; ++d)
      if (Overlap(outputs[c], outputs[d], start, frames))
        return true;
  return false;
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

SKELVANE_AUDIO_PATH void CompressorEngine::ApplySettings(const EngineSettings& s)
{
  // The same settings again change nothing: every step below would give what it gave the last time
  // (the order swap and the re-activation only act on a change, and the snap is not pending).
  if (!mSnap && s == mLastSettings)
    return;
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

SKELVANE_AUDIO_PATH void CompressorEngine::Process(const double* const* inputs, double* const* outputs,
                                                   int channelCount, int frameCount)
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

SKELVANE_AUDIO_PATH void CompressorEngine::ProcessSubBlock(const double* const* inputs,
                                                           double* const* outputs, int n, int start,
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
  SmoothGains(frames);
  const double* dry[kEngineChannels] = {};
  double* work[kEngineChannels] = {};
  ReadInput(inputs, outputs, n, start, frames, dry, work);
  const Readings gr = RunChains(work, n, frames);
  const bool finite = WriteOutput(outputs, dry, work, n, start, frames);
  if (!finite && mGuardEnabled)
  {
    RestoreDry(outputs, dry, n, start, frames);
    mChainA.Reset();
    mChainB.Reset();
    mSnap = true;
    return;
  }
  const double e = mBypassRamp.mValue;
  Raise(mGrLeftDb, e * gr.left);
  Raise(mGrHm3aDb, e * gr.hm3a);
}

SKELVANE_AUDIO_PATH const double* CompressorEngine::FrameGain::Follow(ParamSmoother& smoother, double coef,
                                                                      int frames)
{
  if (smoother.mValue != smoother.mTarget)
  {
    for (int i = 0; i < frames; ++i)
      values[i] = smoother.Advance(coef);
    holdsSettled = false;
  }
  else if (!holdsSettled ||
           std::bit_cast<std::uint64_t>(settledValue) != std::bit_cast<std::uint64_t>(smoother.mValue))
  {
    values.fill(smoother.mValue);
    holdsSettled = true;
    settledValue = smoother.mValue;
  }
  return values.data();
}

// Each smoother advances on its own (they do not interact); a settled one holds its value.
SKELVANE_AUDIO_PATH void CompressorEngine::SmoothGains(int frames)
{
  mGains.input.Follow(mInputSmoother, mSmooth10Coef, frames);
  mGains.hm76Drive.Follow(mHm76DriveSmoother, mSmooth10Coef, frames);
  mGains.hmDsDrive.Follow(mHmDsDriveSmoother, mSmooth10Coef, frames);
  mGains.output.Follow(mOutputSmoother, mSmooth10Coef, frames);
  mGains.mix.Follow(mMixSmoother, mSmooth10Coef, frames);
}

// The work signal is the input times the input gain. Where no output of this sub-block shares memory with
// an input, the dry signal is read from the input, else from a copy. Where no output shares memory with an
// input or another output either, the work signal is formed in the outputs themselves (the output stage
// reads each frame there before it writes it), so that no further buffer is touched; else in mWork.
SKELVANE_AUDIO_PATH void CompressorEngine::ReadInput(const double* const* inputs, double* const* outputs,
                                                     int n, int start, int frames, const double** dry,
                                                     double** work)
{
  const bool keepCopy = OverlapsAny(inputs, outputs, n, start, frames);
  const bool inOutputs = !keepCopy && !OutputsOverlap(outputs, n, start, frames);
  const GainFrames gain = FramesOf(mGains.input);
  for (int c = 0; c < n; ++c)
  {
    const double* in = inputs[c] + start;
    double* w = inOutputs ? outputs[c] + start : mWork[c].data();
    ForEachFrame(frames,
                 [&](int i, auto lanes)
                 {
                   constexpr int N = decltype(lanes)::value;
                   const Lanes2 x = LoadFrames<N>(in, i);
                   if (keepCopy)
                     StoreFrames<N>(mDry[c].data(), i, x);
                   StoreFrames<N>(w, i, x * gain.template At<N>(i));
                 });
    dry[c] = keepCopy ? mDry[c].data() : in;
    work[c] = w;
  }
}

SKELVANE_AUDIO_PATH CompressorEngine::Readings CompressorEngine::RunChains(double* const* work, int n,
                                                                           int frames)
{
  // A drive settled at exactly 1 goes as none.
  const auto drive = [](const FrameGain& g)
  { return g.holdsSettled && g.settledValue == 1. ? nullptr : g.values.data(); };
  const double* hm76Drive = drive(mGains.hm76Drive);
  const double* hmDsDrive = drive(mGains.hmDsDrive);
  const auto leftFirst = [&](OrderChain& chain, double* const* ch)
  {
    Readings r;
    r.left = chain.ProcessLeftSlot(ch, n, frames, hm76Drive, hmDsDrive);
    r.hm3a = chain.ProcessHm3aSlot(ch, n, frames);
    return r;
  };
  const auto hm3aFirst = [&](OrderChain& chain, double* const* ch)
  {
    Readings r;
    r.hm3a = chain.ProcessHm3aSlot(ch, n, frames);
    r.left = chain.ProcessLeftSlot(ch, n, frames, hm76Drive, hmDsDrive);
    return r;
  };
  if (mOrderRamp.Settled())
    return mOrderRamp.mValue > 0.5 ? hm3aFirst(mChainB, work) : leftFirst(mChainA, work);

  double* alt[kEngineChannels] = {mWorkAlt[0].data(), mWorkAlt[1].data()};
  for (int c = 0; c < n; ++c)
    std::copy(work[c], work[c] + frames, mWorkAlt[c].begin());
  const Readings a = leftFirst(mChainA, work);
  const Readings b = hm3aFirst(mChainB, alt);
  double v = mOrderRamp.mValue;
  for (int i = 0; i < frames; ++i)
  {
    v = mOrderRamp.Advance();
    for (int c = 0; c < n; ++c)
      work[c][i] = Crossfade(work[c][i], mWorkAlt[c][i], v);
  }
  return {Crossfade(a.left, b.left, v), Crossfade(a.hm3a, b.hm3a, v)};
}

// Mix, make-up, output gain and the bypass crossfade, frames as the lanes of a vector; returns whether
// every sample is finite. Each lane computes what the scalar expressions of one frame compute.
SKELVANE_AUDIO_PATH bool CompressorEngine::WriteOutput(double* const* outputs, const double* const* dry,
                                                       const double* const* work, int n, int start,
                                                       int frames)
{
  // The mix and the mix smoother's frames were taken before the chains ran.
  const bool mixes = !(mGains.mix.holdsSettled && mGains.mix.settledValue == 1.);
  const bool fades = !mBypassRamp.Settled() || mBypassRamp.mValue != 1.;
  mGains.makeup.Follow(mMakeupSmoother, mSmooth50Coef, frames);
  const double* mix = mGains.mix.values.data();
  const GainFrames makeup = FramesOf(mGains.makeup), gain = FramesOf(mGains.output);
  std::array<double, kSubBlock> bypass;
  if (fades)
    for (int i = 0; i < frames; ++i)
      bypass[i] = mBypassRamp.Advance();
  LaneBits<Lanes2> finite = Lanes2{} == 0.;
  for (int c = 0; c < n; ++c)
  {
    const double* d = dry[c];
    const double* wet = work[c]; // may be out itself
    double* out = outputs[c] + start;
    ForEachFrame(frames,
                 [&](int i, auto lanes)
                 {
                   constexpr int N = decltype(lanes)::value;
                   const Lanes2 x = LoadFrames<N>(d, i);
                   Lanes2 y = makeup.template At<N>(i) * LoadFrames<N>(wet, i);
                   if (mixes)
                     y = MixLanes(x, y, LoadFrames<N>(mix, i));
                   y *= gain.template At<N>(i);
                   if (fades)
                     y = CrossfadeLanes(x, y, LoadFrames<N>(bypass.data(), i));
                   finite &= Abs(y) <= std::numeric_limits<double>::max();
                   StoreFrames<N>(out, i, y);
                 });
  }
  return !Any<Lanes2>(~finite);
}

void CompressorEngine::RestoreDry(double* const* outputs, const double* const* dry, int n, int start,
                                  int frames)
{
  for (int c = 0; c < n; ++c)
    for (int i = 0; i < frames; ++i)
    {
      const double x = dry[c][i];
      outputs[c][start + i] = std::isfinite(x) ? x : 0.;
    }
}
} // namespace skelvane
