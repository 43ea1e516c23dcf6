#pragma once
// Second-order filter sections in transposed direct form II (normalised, a0 = 1), one per channel,
// with the cookbook designs (peaking, low-pass, high-pass and a high shelf in its Q form). Every
// design limits its corner or centre to 0.49 * fs and writes the same coefficients into all
// sections, leaving their states alone. A constructed bank passes samples through unchanged.
// A section whose two states have both fallen below kBiquadStateFloor (about -1000 dB) is cleared:
// under flush-to-zero, filters with poles near 1 otherwise settle into a limit cycle just above the
// smallest normal numbers, and silence would never come out as exact zero. (Clearing one state
// alone would start a limit cycle of its own; clearing both leaves a section at rest.)

#include "EngineLimits.h"

#include <array>
#include <cmath>

namespace skelvane_reference
{
inline constexpr double kBiquadStateFloor = 1e-50;

struct Biquad
{
  double b0 = 1.;
  double b1 = 0.;
  double b2 = 0.;
  double a1 = 0.;
  double a2 = 0.;
  double z1 = 0.;
  double z2 = 0.;

  double Process(double x)
  {
    const double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    if (std::fabs(z1) < kBiquadStateFloor && std::fabs(z2) < kBiquadStateFloor)
      z1 = z2 = 0.;
    return y;
  }
};

struct BiquadBank
{
  std::array<Biquad, kMaxChannels> mSections{};

  double Process(int channel, double x) { return mSections[channel].Process(x); }
  void Reset();

  void SetPeaking(double fs, double hz, double q, double gainDb);
  void SetLowPass(double fs, double hz, double q);
  void SetHighPass(double fs, double hz, double q);
  void SetHighShelf(double fs, double hz, double q, double gainDb);

private:
  void SetCoefficients(double b0, double b1, double b2, double a0, double a1, double a2);
};
} // namespace skelvane_reference
