#pragma once
// RA-DE harmonic stage, run per sample on the compressed (and still driven) signal. The signal is
// brought to the reference level (drive compensation gain g), mixed from a direct part and its
// second-order low-passed copy, and shaped into f^2, f*|f| and f^3; the two square weights grow with
// the gain reduction of the sample. The shaped part, returned to the signal's level and DC-blocked
// at 5 Hz, is added to the signal, which then passes a broad peaking filter and an output low-pass
// that runs only with a corner below 19800 Hz. Hot signals come out louder than they went in.

#include "Biquad.h"
#include "EngineLimits.h"
#include "HmDsProfile.h"
#include "OnePole.h"

#include <array>
#include <cmath>

namespace skelvane_reference
{
struct HmDsHarmonics
{
  using ChannelState = std::array<double, kMaxChannels>;

  HmDsHarmonicsConfig mConfig;
  double mLowpassCoef = 0.;
  double mDcCoef = 0.;
  double mDriveGain = 1.;
  double mDriveDb = 0.; // the RA-DE drive the compensation is for
  bool mPeakEnabled = false;
  bool mOutputLowpassEnabled = false;
  ChannelState mLowpass1State{};
  ChannelState mLowpass2State{};
  ChannelState mDcPrevIn{};
  ChannelState mDcState{};
  BiquadBank mPeak;
  BiquadBank mOutputLowpass;

  HmDsHarmonics() = default;
  explicit HmDsHarmonics(const HmDsHarmonicsConfig& config) : mConfig(config) {}

  void Prepare(double sampleRate);
  void Reset();

  void SetDrive(double driveDb)
  {
    mDriveDb = driveDb;
    mDriveGain = DriveCompensationGain(mConfig.mReferenceDb, driveDb);
  }

  // One sample of one channel: the compressed sample and the gain reduction (dB) it was given.
  double Process(int channel, double compressed, double reductionDb)
  {
    const HmDsHarmonicsConfig& k = mConfig;
    const double u = compressed * mDriveGain;
    const double l1 = OnePoleLowpass(mLowpass1State[channel], u, mLowpassCoef);
    const double l2 = OnePoleLowpass(mLowpass2State[channel], l1, mLowpassCoef);
    const double f = u * k.mDirectAmount + l2;
    const double absSquare = k.mAbsSquareAmount + k.mAbsSquareAmountPerDb * reductionDb;
    const double square = k.mSquareAmount + k.mSquareAmountPerDb * reductionDb;
    const double shaped =
        (absSquare * f * std::fabs(f) + square * f * f + k.mCubeAmount * f * f * f) / mDriveGain;
    double y = compressed + OnePoleHighpass(mDcState[channel], mDcPrevIn[channel], shaped, mDcCoef);
    if (mPeakEnabled)
      y = mPeak.Process(channel, y);
    if (mOutputLowpassEnabled)
      y = mOutputLowpass.Process(channel, y);
    return y;
  }
};
} // namespace skelvane_reference
