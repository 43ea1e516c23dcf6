#pragma once
// One-pole sections of the harmonic stages, all with the coefficient c = exp(-2*pi*f/fs) of their
// corner f. The low-pass follows its input with that corner; the high-pass removes what the
// low-pass keeps; the DC blocker is the high-pass at 5 Hz. The callers hold the state per channel.

#include <cmath>
#include <numbers>

namespace skelvane_reference
{
inline constexpr double kDcBlockerHz = 5.;

inline double OnePoleCoef(double hz, double sampleRate)
{
  return std::exp(-2. * std::numbers::pi * hz / sampleRate);
}

// y <- x + c * (y - x)
inline double OnePoleLowpass(double& state, double x, double c)
{
  state = x + c * (state - x);
  return state;
}

// y <- c * (y + x - xPrev), xPrev <- x
inline double OnePoleHighpass(double& state, double& prevIn, double x, double c)
{
  state = c * (state + x - prevIn);
  prevIn = x;
  return state;
}
} // namespace skelvane_reference
