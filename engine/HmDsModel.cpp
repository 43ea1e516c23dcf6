/*
 * Compresses a block in place: a high-passed copy of the channels sets one gain per frame, while
 * the unfiltered samples are scaled and passed through the harmonic and then the colour stages.
 * ApplyKnobs must follow a change of ratio, attack or release, since Process picks the curve by
 * the current ratio but keeps the envelope settings of the last call. ApplyDrive serves mDrive
 * separately and sends one dB value to both stages.
 */
#include "HmDsModel.h"

#include "Detector.h"

#include <algorithm>
#include <cmath>

namespace skelvane
{
namespace
{
// Both followers release over ranges far larger than any reduction: practically exponential.
constexpr double kReleaseRangeDb = 1000.;
} // namespace

void HmDsModel::Prepare(double sampleRate)
{
  if (std::isfinite(sampleRate) && sampleRate > 0.)
    mEnvelope.mSampleRate = sampleRate;
  // Read back, so that the filter and the stages use the retained rate when the argument was
  // rejected.
  const double fs = mEnvelope.mSampleRate;
  mSidechainHighpass.SetHighPass(fs, mProfile.mSidechainHighpassHz, mProfile.mSidechainHighpassQ);
  mEnvelope.Configure(mEnvelope.mSettings);
  mEnvelope.Reset();
  mHarmonics.Prepare(fs);
  mToggles.Prepare(fs);
  ApplyKnobs();
  Reset();
}

void HmDsModel::ApplyKnobs()
{
  const HmDsRatioVariant& v = Variant();
  EnvelopeSettings s;
  s.mAttack1Ms = InterpolateLog11(v.mAttack1Ms, mAttack);
  s.mAttack2Ms = InterpolateLog11(v.mAttack2Ms, mAttack);
  s.mFollowerWeight = InterpolateLinear11(v.mFollowerWeight, mAttack);
  s.mReleaseRange1 = kReleaseRangeDb;
  s.mRelease1Ms = InterpolateLog11(v.mReleaseMs, mRelease);
  s.mReleaseRange2 = kReleaseRangeDb;
  s.mRelease2Ms = s.mRelease1Ms;
  s.mMemoryAmount = 0.;
  s.mMemoryMs = 500.;
  mEnvelope.Configure(s);
  mFlatStartPeak = FlatStartPeak(v.mCurve, 0.);
}

void HmDsModel::ApplyDrive()
{
  const double d = DriveDb();
  mHarmonics.SetDrive(d);
  mToggles.SetDrive(d);
}

double HmDsModel::Process(double* const* channels, int channelCount, int frameCount)
{
  const int n = std::clamp(channelCount, 0, kMaxChannels);
  const GainReductionCurve& curve = Variant().mCurve;
  double blockMax = 0.;
  for (int t = 0; t < frameCount; ++t)
  {
    double peak = 0.;
    for (int c = 0; c < n; ++c)
      peak = RaisePeak(peak, mSidechainHighpass.Process(c, channels[c][t]));
    const double gr = mEnvelope.Process(LookupGainReduction(curve, PeakToLevelDb(peak)));
    if (gr > blockMax)
      blockMax = gr;
    const double g = ReductionToGain(gr);
    // Once per frame, outside the channel loop: inside it, two channels would advance the ramps
    // twice per frame and each would see a different step.
    const bool colour = mToggles.AdvanceRamps();
    for (int c = 0; c < n; ++c)
    {
      const double y = mHarmonics.Process(c, channels[c][t] * g, gr);
      channels[c][t] = colour ? mToggles.Process(c, y) : y;
    }
  }
  return blockMax;
}

void HmDsModel::Reset()
{
  mEnvelope.Reset();
  mHarmonics.Reset();
  mToggles.Reset();
  mSidechainHighpass.Reset();
}
} // namespace skelvane
