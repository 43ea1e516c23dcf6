#pragma once
// DI-76: a fast feedforward peak compressor with a linked detector (one gain for all channels, from
// the loudest). Per frame the detector level plus the profile's detector offset reads the static
// curve of the chosen ratio, the two-follower envelope smooths it, and every channel is scaled by
// the resulting gain. The drive is applied around the model by its order chain; the harmonic stage
// runs after Compress on the same buffers, inside the same drive wrap.

#include "GainEnvelope.h"
#include "Hm76Harmonics.h"
#include "Hm76Profile.h"

namespace skelvane_reference
{
struct Hm76Model
{
  Hm76Profile mProfile;
  GainEnvelope mEnvelope;
  int mRatio = 0;       // variant index 0..4
  double mAttack = 5.;  // knob position 1..7
  double mRelease = 4.; // knob position 1..7
  Hm76Harmonics mHarmonics;
  double mFlatStartPeak = 0.; // detector peaks below it target the curve's flat start

  explicit Hm76Model(const Hm76Profile& profile) : mProfile(profile), mHarmonics(profile.mHarmonics) {}

  void Prepare(double sampleRate);
  // Envelope settings from mRatio, mAttack and mRelease; the envelope states carry on.
  void ApplyKnobs();
  // In place; returns the largest gain reduction of the block in dB (0 for an empty block).
  double Compress(double* const* channels, int channelCount, int frameCount);
  // Clears the envelope and the harmonic stage; settings and coefficients stay.
  void Reset();
  // The static reduction in dB at a detector level (the model's input level, drive included).
  double StaticGainReduction(double levelDb) const
  {
    return LookupGainReduction(mProfile.mVariants[mRatio].mCurve, levelDb + mProfile.mDetectorOffsetDb);
  }
};
} // namespace skelvane_reference
