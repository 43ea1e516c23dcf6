#pragma once
// One nonlinear colour stage of RA-DE. Per channel it brings the input to the reference level (the
// drive compensation gain g), mixes a direct part with its second-order low-passed copy (two
// one-poles with one corner), soft-limits the mix above a threshold (continuous with slope 1 there,
// never reaching 1.5 times the threshold), shapes it with a fourth-order polynomial returned to the
// signal's own level (divided by g), removes the DC of the shaped part with a 5 Hz blocker, adds it
// to the signal and applies a fixed output gain. Hot signals come out louder than they went in.

#include "EngineLimits.h"
#include "HmDsToggleConfig.h"
#include "OnePole.h"

#include <array>
#include <cmath>

namespace skelvane_reference
{
struct ShaperStage
{
  using ChannelState = std::array<double, kMaxChannels>;

  ShaperConfig mConfig;
  double mOutputGain = 1.;
  double mLowpassCoef = 0.;
  double mThreshold = 1.;
  ChannelState mLowpass1State{};
  ChannelState mLowpass2State{};
  ChannelState mDcPrevIn{};
  ChannelState mDcState{};

  // Takes the configuration and derives the output gain and the low-pass coefficient at fs.
  void Configure(const ShaperConfig& config, double threshold, double sampleRate)
  {
    mConfig = config;
    mThreshold = threshold;
    mOutputGain = std::pow(10., mConfig.mGainDb / 20.);
    mLowpassCoef = OnePoleCoef(mConfig.mLowpassHz, sampleRate);
  }

  // The magnitude above the threshold grows ever more slowly; the sign is kept.
  double SoftLimit(double f) const
  {
    const double excess = std::fabs(f) - mThreshold;
    if (!(excess > 0.))
      return f;
    return std::copysign(mThreshold + excess / (1. + excess / (0.5 * mThreshold)), f);
  }

  double Process(int channel, double x, double driveGain, double dcCoef)
  {
    const double u = x * driveGain;
    const double l1 = OnePoleLowpass(mLowpass1State[channel], u, mLowpassCoef);
    const double l2 = OnePoleLowpass(mLowpass2State[channel], l1, mLowpassCoef);
    const double f = SoftLimit(u * mConfig.mDirectAmount + l2);
    const double f2 = f * f;
    const double shaped = (mConfig.mAbsSquareAmount * f * std::fabs(f) + mConfig.mSquareAmount * f2 +
                           mConfig.mCubeAmount * f2 * f + mConfig.mFourthAmount * f2 * f2) /
                          driveGain;
    const double h = OnePoleHighpass(mDcState[channel], mDcPrevIn[channel], shaped, dcCoef);
    return (x + h) * mOutputGain;
  }

  void Reset()
  {
    for (ChannelState* s : {&mLowpass1State, &mLowpass2State, &mDcPrevIn, &mDcState})
      s->fill(0.);
  }
};
} // namespace skelvane_reference
