#pragma once
// ZI-3R: one compressor instance with one calibration (Comp or Limit). Per frame each channel passes
// a sidechain high shelf used for detection only; the largest magnitude gives the detector level,
// which with the detector offset and the Peak Reduction offset reads the static curve; the
// two-follower envelope smooths the reduction, every channel is scaled by its gain and then runs
// through the harmonic stage. The Peak Reduction knob (0..10) moves only the level offset.

#include "Biquad.h"
#include "GainEnvelope.h"
#include "Hm3aHarmonics.h"
#include "Hm3aProfile.h"

namespace skelvane_reference
{
struct Hm3aModel
{
  Hm3aProfile mProfile;
  GainEnvelope mEnvelope;
  Hm3aHarmonics mHarmonics;
  BiquadBank mSidechainShelf;
  double mPeakReduction = 5.; // knob position 0..10
  double mPeakReductionOffsetDb = 0.;
  double mFlatStartPeak = 0.; // detector peaks below it target the curve's flat start

  explicit Hm3aModel(const Hm3aProfile& profile) : mProfile(profile), mHarmonics(profile.mHarmonics) {}

  void Prepare(double sampleRate);
  // Offset and envelope settings from mPeakReduction; the envelope states carry on.
  void ApplyKnob();
  // In place, channels below min(channelCount, kMaxChannels); returns the block's largest reduction.
  double Process(double* const* channels, int channelCount, int frameCount);
  void Reset();
  // The static reduction in dB that a steady signal at this detector level meets.
  double StaticGainReduction(double levelDb) const
  {
    return LookupGainReduction(mProfile.mCurve,
                               levelDb + mProfile.mDetectorOffsetDb + mPeakReductionOffsetDb);
  }
};
} // namespace skelvane_reference
