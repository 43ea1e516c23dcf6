#pragma once
// RA-DE: a feedforward peak compressor with a linked detector behind a sidechain high-pass (which
// serves detection only). Per frame the loudest filtered channel reads the static curve of the
// chosen ratio, the envelope smooths it (both followers move alike: one attack, one release time,
// no memory term), every channel is scaled by the resulting gain and passes the harmonic stage and
// the colour stages. The drive is applied around the model by its order chain; the model only reads
// it for the drive compensation of its shapers and for the static reduction.

#include "Biquad.h"
#include "GainEnvelope.h"
#include "HmDsHarmonics.h"
#include "HmDsProfile.h"
#include "HmDsToggleStages.h"

#include <algorithm>

namespace skelvane
{
struct HmDsModel
{
  HmDsProfile mProfile;
  GainEnvelope mEnvelope;
  HmDsHarmonics mHarmonics;
  HmDsToggleStages mToggles;
  BiquadBank mSidechainHighpass;
  int mRatio = 0;             // variant index 0..4
  double mAttack = 5.;        // knob position 0..10
  double mRelease = 5.;       // knob position 0..10
  double mDrive = 5.;         // knob position 0..10
  double mFlatStartPeak = 0.; // detector peaks below it target the curve's flat start

  explicit HmDsModel(const HmDsProfile& profile)
      : mProfile(profile), mHarmonics(profile.mHarmonics), mToggles(profile.mToggles)
  {
  }

  // A rate that is not finite and positive keeps the rate prepared last (48 kHz before any).
  void Prepare(double sampleRate);
  // Envelope settings from mRatio, mAttack and mRelease; the envelope states carry on.
  void ApplyKnobs();
  // The drive compensation of the harmonic and colour stages from mDrive.
  void ApplyDrive();
  double DriveDb() const { return InterpolateLinear11(mProfile.mDriveTableDb, mDrive); }
  // In place on the first min(channelCount, kMaxChannels) channels; returns the largest gain
  // reduction of the block in dB (0 for an empty block).
  double Process(double* const* channels, int channelCount, int frameCount);
  // Clears the envelope, filter and stage states; settings and coefficients stay.
  void Reset();
  // The static reduction in dB at the undriven input level, less the gain of the switched-on
  // distortion and saturation stages (so it may be negative).
  double StaticGainReduction(double levelDb) const
  {
    return LookupGainReduction(Variant().mCurve, levelDb + DriveDb()) - mToggles.EnabledStageGainDb();
  }

  // The static curve of the chosen ratio.
  const GainReductionCurve& Curve() const { return Variant().mCurve; }

private:
  const HmDsRatioVariant& Variant() const
  {
    return mProfile.mVariants[std::clamp(mRatio, 0, kHmDsRatioCount - 1)];
  }
};
} // namespace skelvane
