/*
 * Compresses a block in two halves that meet in an Hm3aDetection: Detect reduces the shelved
 * channels to one peak per frame, and Apply turns the peaks into reduction, gain and harmonics.
 * Both halves carry state from block to block, so blocks must arrive in order. Prepare must come
 * before audio, and ApplyKnob after a change of mPeakReduction, because the level offset, the
 * envelope settings and mFlatStartPeak derive from it.
 */
#include "Hm3aModel.h"

#include "AudioPath.h"
#include "Detector.h"

#include <algorithm>

namespace skelvane
{
void Hm3aHarmonics::Prepare(double fs)
{
  mLowpassCoef = OnePoleCoef(mConfig.mLowpassHz, fs);
  mHighpassCoef = OnePoleCoef(mConfig.mHighpassHz, fs);
  mInputLowpassCoef = OnePoleCoef(mConfig.mInputLowpassHz, fs);
  mDcCoef = OnePoleCoef(kDcBlockerHz, fs);
  mPeakEnabled = mConfig.mPeakGainDb != 0.;
  mPeak.SetPeaking(fs, mConfig.mPeakHz, mConfig.mPeakQ, mConfig.mPeakGainDb);
}

void Hm3aHarmonics::Reset()
{
  for (ChannelState* s :
       {&mLowpassState, &mInputLowpassState, &mHighpassPrevIn, &mHighpassState, &mDcPrevIn, &mDcState})
    s->fill(0.);
  mPeak.Reset();
}

void Hm3aModel::Prepare(double sampleRate)
{
  mSidechainShelf.SetHighShelf(sampleRate, mProfile.mSidechainShelfHz, mProfile.mSidechainShelfQ,
                               mProfile.mSidechainShelfDb);
  // The rate is stored first, so that this Configure and the one in ApplyKnob work at the new
  // rate.
  mEnvelope.mSampleRate = sampleRate;
  mEnvelope.Configure(mEnvelope.mSettings);
  mEnvelope.Reset();
  mHarmonics.Prepare(sampleRate);
  mHarmonics.Reset();
  ApplyKnob();
  Reset();
}

void Hm3aModel::ApplyKnob()
{
  const double k = mPeakReduction;
  const Hm3aProfile& p = mProfile;
  mPeakReductionOffsetDb = InterpolateLinear11(p.mPeakReductionTable, k);
  mEnvelope.Configure(ReadEnvelopeTables(p, k, k));
  // Needs the offset computed above: the threshold moves with the knob, and an old value would
  // misroute frames in Apply.
  mFlatStartPeak = FlatStartPeak(p.mCurve, p.mDetectorOffsetDb + mPeakReductionOffsetDb);
}

double Hm3aModel::Process(double* const* channels, int channelCount, int frameCount)
{
  // Starts uninitialised; frameCount may be at most kSubBlock, the size of its arrays.
  Hm3aDetection d;
  Detect(channels, channelCount, frameCount, mFlatStartPeak, d);
  return Apply(channels, channelCount, frameCount, d);
}

void Hm3aModel::Detect(const double* const* channels, int channelCount, int frameCount, double levelFromPeak,
                       Hm3aDetection& d)
{
  const int n = std::min(channelCount, kMaxChannels);
  for (int t = 0; t < frameCount; ++t)
  {
    double peak = 0.;
    for (int c = 0; c < n; ++c)
      peak = RaisePeak(peak, mSidechainShelf.Process(c, channels[c][t]));
    d.peak[t] = peak;
    // The negated test also gives a NaN peak a level, since Apply sends it to the curve too.
    // Models with thresholds 0.01 and 0.02 must share a detection made with 0.01 or less: with
    // 0.02, a peak of 0.015 gets no level, yet the first model reads one.
    if (!(peak < levelFromPeak))
      d.levelDb[t] = PeakToLevelDb(peak);
  }
}

double Hm3aModel::Apply(double* const* channels, int channelCount, int frameCount, const Hm3aDetection& d)
{
  const int n = std::min(channelCount, kMaxChannels);
  const double flatTarget = LookupGainReduction(mProfile.mCurve, kCurveLowDb);
  double blockMax = 0.;
  for (int t = 0; t < frameCount; ++t)
  {
    const double target =
        d.peak[t] < mFlatStartPeak
            ? flatTarget
            : LookupGainReduction(mProfile.mCurve,
                                  d.levelDb[t] + mProfile.mDetectorOffsetDb + mPeakReductionOffsetDb);
    const double gr = mEnvelope.Process(target);
    if (gr > blockMax)
      blockMax = gr;
    const double g = ReductionToGain(gr);
    for (int c = 0; c < n; ++c)
    {
      const double x = channels[c][t];
      channels[c][t] = mHarmonics.Process(c, x, x * g, gr);
    }
  }
  return blockMax;
}

// Whether the two shelves hold the same coefficients and states, so that they give the same detection.
bool Hm3aModel::SameDetector(const Hm3aModel& other) const
{
  return SameDetector(other, kMaxChannels);
}

SKELVANE_AUDIO_PATH bool Hm3aModel::SameDetector(const Hm3aModel& other, int channelCount) const
{
  // A count of zero or less compares no section and so gives true.
  const int n = std::clamp(channelCount, 0, kMaxChannels);
  for (int c = 0; c < n; ++c)
  {
    const Biquad& a = mSidechainShelf.mSections[c];
    const Biquad& b = other.mSidechainShelf.mSections[c];
    if (a.b0 != b.b0 || a.b1 != b.b1 || a.b2 != b.b2 || a.a1 != b.a1 || a.a2 != b.a2 || a.z1 != b.z1 ||
        a.z2 != b.z2)
      return false;
  }
  return true;
}

void Hm3aModel::Reset()
{
  mEnvelope.Reset();
  mHarmonics.Reset();
  mSidechainShelf.Reset();
}
} // namespace skelvane
