/*
 * Applies one shared gain reduction to linked channels. The largest shelf-filtered sample of a
 * frame picks a target from the curve, the envelope smooths it, and the harmonics stage receives
 * the dry and reduced samples. Prepare comes before Process, and ApplyKnob must follow a change of
 * mPeakReduction, whose derived values are cached.
 */
#include "Hm3aModel.h"

#include "Detector.h"

#include <algorithm>

namespace skelvane_reference
{
void Hm3aModel::Prepare(double sampleRate)
{
  mSidechainShelf.SetHighShelf(sampleRate, mProfile.mSidechainShelfHz, mProfile.mSidechainShelfQ,
                               mProfile.mSidechainShelfDb);
  // Set first, because Configure derives its coefficients from it.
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
  // Uses the offset computed above, so it must come after it.
  mFlatStartPeak = FlatStartPeak(p.mCurve, p.mDetectorOffsetDb + mPeakReductionOffsetDb);
}

double Hm3aModel::Process(double* const* channels, int channelCount, int frameCount)
{
  const int n = std::min(channelCount, kMaxChannels);
  const double flatTarget = LookupGainReduction(mProfile.mCurve, kCurveLowDb);
  double blockMax = 0.;
  for (int t = 0; t < frameCount; ++t)
  {
    double peak = 0.;
    for (int c = 0; c < n; ++c)
      peak = RaisePeak(peak, mSidechainShelf.Process(c, channels[c][t]));
    // Peaks under the cached threshold take the flat target and skip the level conversion and
    // lookup.
    const double target =
        peak < mFlatStartPeak
            ? flatTarget
            : LookupGainReduction(mProfile.mCurve,
                                  PeakToLevelDb(peak) + mProfile.mDetectorOffsetDb + mPeakReductionOffsetDb);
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
  // Largest reduction in the block, or 0 for no frames.
  return blockMax;
}

void Hm3aModel::Reset()
{
  mEnvelope.Reset();
  mHarmonics.Reset();
  mSidechainShelf.Reset();
}
} // namespace skelvane_reference
