#pragma once
// The three switchable colour stages at the end of RA-DE, in the order saturation, distortion,
// warmth (a fixed high shelf). Each stage is crossfaded between its input and its output by a
// linear 20 ms fade toward its switch. While every switch is off and every fade rests at 0 the
// stages are skipped and keep their states. The switches are written by the order chain, the drive
// compensation by the model whenever the RA-DE drive changes.

#include "Biquad.h"
#include "HmDsToggleConfig.h"
#include "LinearRamp.h"
#include "ShaperStage.h"

#include <algorithm>

namespace skelvane_reference
{
struct HmDsToggleStages
{
  HmDsToggleConfig mConfig;
  ShaperStage mDistortion;
  ShaperStage mSaturation;
  BiquadBank mWarmth;
  bool mDistortionOn = false;
  bool mSaturationOn = false;
  bool mWarmthOn = false;
  double mDistortionRamp = 0.;
  double mSaturationRamp = 0.;
  double mWarmthRamp = 0.;
  double mRampStep = 0.;
  double mDcCoef = 0.;
  double mDriveGain = 1.;
  double mDriveDb = 0.; // the RA-DE drive the compensation is for

  HmDsToggleStages() = default;
  explicit HmDsToggleStages(const HmDsToggleConfig& config) : mConfig(config) {}

  void Prepare(double sampleRate);
  // Clears the stage states and puts every fade on its switch.
  void Reset();

  void SetDrive(double driveDb)
  {
    mDriveDb = driveDb;
    mDriveGain = DriveCompensationGain(mConfig.mReferenceDb, driveDb);
  }

  // The dB that the switched-on distortion and saturation stages add (warmth is not counted).
  double EnabledStageGainDb() const
  {
    return (mDistortionOn ? mConfig.mDistortion.mGainDb : 0.) +
           (mSaturationOn ? mConfig.mSaturation.mGainDb : 0.);
  }

  // Once per sample, before the channels: moves every fade one step toward its switch; false when
  // all stages rest off, and then nothing moves.
  bool AdvanceRamps()
  {
    if (!mDistortionOn && !mSaturationOn && !mWarmthOn && mDistortionRamp == 0. && mSaturationRamp == 0. &&
        mWarmthRamp == 0.)
      return false;
    mDistortionRamp = StepToward(mDistortionRamp, mDistortionOn);
    mSaturationRamp = StepToward(mSaturationRamp, mSaturationOn);
    mWarmthRamp = StepToward(mWarmthRamp, mWarmthOn);
    return true;
  }

  // One sample of one channel through all three stages (each runs, faded in or not).
  double Process(int channel, double x)
  {
    const double s = mSaturation.Process(channel, x, mDriveGain, mDcCoef);
    const double y1 = Crossfade(x, s, mSaturationRamp);
    const double d = mDistortion.Process(channel, y1, mDriveGain, mDcCoef);
    const double y2 = Crossfade(y1, d, mDistortionRamp);
    return Crossfade(y2, mWarmth.Process(channel, y2), mWarmthRamp);
  }

private:
  double StepToward(double value, bool on) const
  {
    return on ? std::min(value + mRampStep, 1.) : std::max(value - mRampStep, 0.);
  }
};
} // namespace skelvane_reference
