#pragma once
// DI-76 harmonic stage, run on the compressed (and still driven) signal, so its distortion follows
// the compressed level. Per channel it adds a DC-blocked mix of the signed square of the signal below
// the low-pass corner (two one-poles in series) and the square of the half-wave rectified signal
// above the high-pass corner, then runs a gentle peaking filter and an optional output low-pass
// (only with a corner below 19800 Hz).

#include "Biquad.h"
#include "EngineLimits.h"
#include "Hm76Profile.h"

#include <array>

namespace skelvane_reference
{
struct Hm76Harmonics
{
  using ChannelState = std::array<double, kMaxChannels>;

  Hm76HarmonicsConfig mConfig;
  double mHighpassCoef = 0.;
  double mLowpassCoef = 0.;
  double mDcCoef = 0.;
  bool mOutputLowpassEnabled = false;
  ChannelState mHighpassPrevIn{};
  ChannelState mHighpassState{};
  ChannelState mLowpass1State{};
  ChannelState mLowpass2State{};
  ChannelState mDcPrevIn{};
  ChannelState mDcState{};
  BiquadBank mPeak;
  BiquadBank mOutputLowpass;

  Hm76Harmonics() = default;
  explicit Hm76Harmonics(const Hm76HarmonicsConfig& config) : mConfig(config) {}

  void Prepare(double sampleRate);
  // In place, channels below min(channelCount, kMaxChannels).
  void Process(double* const* channels, int channelCount, int frameCount);
  void Reset();
};
} // namespace skelvane_reference
