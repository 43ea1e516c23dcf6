#pragma once
// ZI-3R harmonic stage, per channel after the gain: adds to the compressed sample a DC-blocked mix
// of the square and the signed square of its low end (one-pole low-pass plus a share of the
// one-pole high-pass), and a term that grows with the current gain reduction, the compressed sample
// and the slow magnitude of the uncompressed input; then an optional peaking filter (on unless its
// gain is exactly 0).

#include "Biquad.h"
#include "EngineLimits.h"
#include "Hm3aProfile.h"
#include "OnePole.h"

#include <array>
#include <cmath>

namespace skelvane_reference
{
struct Hm3aHarmonics
{
  using ChannelState = std::array<double, kMaxChannels>;

  Hm3aHarmonicsConfig mConfig;
  double mLowpassCoef = 0.;
  double mHighpassCoef = 0.;
  double mInputLowpassCoef = 0.;
  double mDcCoef = 0.;
  bool mPeakEnabled = false;
  ChannelState mLowpassState{};
  ChannelState mInputLowpassState{};
  ChannelState mHighpassPrevIn{};
  ChannelState mHighpassState{};
  ChannelState mDcPrevIn{};
  ChannelState mDcState{};
  BiquadBank mPeak;

  Hm3aHarmonics() = default;
  explicit Hm3aHarmonics(const Hm3aHarmonicsConfig& config) : mConfig(config) {}

  // Coefficients and the peaking design; the states are left alone.
  void Prepare(double sampleRate);
  void Reset();

  // One sample of channel c: x the uncompressed input, a = x * gain, grDb the current reduction.
  double Process(int c, double x, double a, double grDb)
  {
    const double lp = OnePoleLowpass(mLowpassState[c], a, mLowpassCoef);
    const double hp = OnePoleHighpass(mHighpassState[c], mHighpassPrevIn[c], a, mHighpassCoef);
    const double e = OnePoleLowpass(mInputLowpassState[c], x, mInputLowpassCoef);
    const double s = hp * mConfig.mHighpassAmount + lp;
    const double h = mConfig.mAbsSquareAmount * s * std::fabs(s) + mConfig.mSquareAmount * (s * s) +
                     mConfig.mReductionAmount * grDb * a * std::fabs(e);
    const double y = a + OnePoleHighpass(mDcState[c], mDcPrevIn[c], h, mDcCoef);
    return mPeakEnabled ? mPeak.Process(c, y) : y;
  }
};
} // namespace skelvane_reference
