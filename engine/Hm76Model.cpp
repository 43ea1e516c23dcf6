/*
 * Compresses a block in place, with one gain per frame for all channels. ApplyKnobs turns mRatio,
 * mAttack and mRelease into envelope settings and the flat-start peak. It must follow a change of
 * mRatio, since Compress reads the curve by mRatio at once and would pair it with the old ratio's
 * threshold and timing. Compress leaves the harmonic stage alone.
 */
#include "Hm76Model.h"

#include "Detector.h"

namespace skelvane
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
  EnvelopeSettings s;
  s.mAttack1Ms = InterpolateLog7(v.mAttack1Ms, mAttack);
  s.mAttack2Ms = InterpolateLog7(v.mAttack2Ms, mAttack);
  s.mFollowerWeight = InterpolateLinear7(v.mFollowerWeight, mAttack);
  s.mReleaseRange1 = InterpolateLog7(v.mReleaseRange1, mRelease);
  s.mRelease1Ms = InterpolateLog7(v.mRelease1Ms, mRelease);
  s.mReleaseRange2 = InterpolateLog7(v.mReleaseRange2, mRelease);
  s.mRelease2Ms = InterpolateLog7(v.mRelease2Ms, mRelease);
  // The memory values come from the ratio variant alone; neither knob moves them.
  s.mMemoryAmount = v.mMemoryAmount;
  s.mMemoryMs = v.mMemoryMs;
  mEnvelope.Configure(s);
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
    // The scan ends before any sample is scaled, because the gain overwrites the input: peaks of
    // 0.2 and 0.8 both follow 0.8.
    for (int c = 0; c < channelCount; ++c)
      peak = RaisePeak(peak, channels[c][i]);
    const double target = peak < mFlatStartPeak
                            ? flatTarget
                            : LookupGainReduction(curve, PeakToLevelDb(peak) + mProfile.mDetectorOffsetDb);
    const double gr = mEnvelope.Process(target);
    const double g = ReductionToGain(gr);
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
} // namespace skelvane
