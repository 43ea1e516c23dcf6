/*
 * Computes one gain per frame from the loudest channel and applies it to all channels, so their
 * balance holds. Prepare comes first, and ApplyKnobs must follow any change of ratio, attack or
 * release, because Compress reads cached settings.
 */
#include "Hm76Model.h"

#include "Detector.h"

namespace skelvane_reference
{
void Hm76Model::Prepare(double sampleRate)
{
  mEnvelope.mSampleRate = sampleRate;
  mEnvelope.Configure(mEnvelope.mSettings);
  mEnvelope.Reset();
  ApplyKnobs();
  mEnvelope.Reset();
  mHarmonics.Prepare(sampleRate);
}

void Hm76Model::ApplyKnobs()
{
  const RatioVariant& v = mProfile.mVariants[mRatio];
  mEnvelope.Configure(ReadEnvelopeTables(v, mAttack, mRelease));
  // The threshold belongs to the chosen ratio's curve, so a ratio change without this call would
  // leave it stale.
  mFlatStartPeak = FlatStartPeak(v.mCurve, mProfile.mDetectorOffsetDb);
}

double Hm76Model::Compress(double* const* channels, int channelCount, int frameCount)
{
  const GainReductionCurve& curve = mProfile.mVariants[mRatio].mCurve;
  const double flatTarget = LookupGainReduction(curve, kCurveLowDb);
  double blockMax = 0.;
  for (int i = 0; i < frameCount; ++i)
  {
    double peak = 0.;
    for (int c = 0; c < channelCount; ++c)
      peak = RaisePeak(peak, channels[c][i]);
    // Quiet frames reuse the curve's first value, sparing the level conversion and lookup.
    const double target = peak < mFlatStartPeak
                              ? flatTarget
                              : LookupGainReduction(curve, PeakToLevelDb(peak) + mProfile.mDetectorOffsetDb);
    const double gr = mEnvelope.Process(target);
    const double g = ReductionToGain(gr);
    // Scaling waits until the peak has been taken over all channels of the frame.
    for (int c = 0; c < channelCount; ++c)
      channels[c][i] *= g;
    if (gr > blockMax)
      blockMax = gr;
  }
  return blockMax;
}

void Hm76Model::Reset()
{
  mEnvelope.Reset();
  mHarmonics.Reset();
}
} // namespace skelvane_reference
