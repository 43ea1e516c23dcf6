/*
 * Computes the rate-dependent coefficients of the toggle stages, then ends with a reset, so that
 * processing starts from cleared filters and settled ramps.
 */
#include "HmDsToggleStages.h"

namespace skelvane_reference
{
void HmDsToggleStages::Prepare(double sampleRate)
{
  mRampStep = RampStep(sampleRate);
  mDcCoef = OnePoleCoef(kDcBlockerHz, sampleRate);
  mDistortion.Configure(mConfig.mDistortion, mConfig.mDistortionThreshold, sampleRate);
  mSaturation.Configure(mConfig.mSaturation, mConfig.mSaturationThreshold, sampleRate);
  mWarmth.SetHighShelf(sampleRate, mConfig.mWarmthHz, mConfig.mWarmthQ, mConfig.mWarmthGainDb);
  SetDrive(mDriveDb);
  Reset();
}

void HmDsToggleStages::Reset()
{
  mDistortion.Reset();
  mSaturation.Reset();
  mWarmth.Reset();
  // Each ramp jumps straight to the end that matches its switch, so no fade is pending.
  mDistortionRamp = mDistortionOn ? 1. : 0.;
  mSaturationRamp = mSaturationOn ? 1. : 0.;
  mWarmthRamp = mWarmthOn ? 1. : 0.;
}
} // namespace skelvane_reference
