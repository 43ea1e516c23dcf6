#pragma once
// Knob tables: calibration values at the whole positions of a knob, 7 points for the 1..7 scales
// and 11 points for the 0..10 scales. Entry i holds the value at position i + 1 (7-point) or i
// (11-point). Geometric reads (times, release ranges) interpolate the logarithms and need strictly
// positive entries; linear reads (weights, dB offsets) take any value. Every read clamps the position
// into its scale first; a position that is not finite reads the low end.

#include <array>
#include <cmath>
#include <cstddef>

namespace skelvane_reference
{
using KnobTable7 = std::array<double, 7>;
using KnobTable11 = std::array<double, 11>;

// The position clamped to lo..hi; NaN and both infinities give lo.
inline double ClampKnob(double position, double lo, double hi)
{
  if (!std::isfinite(position) || position < lo)
    return lo;
  return position > hi ? hi : position;
}

namespace detail
{
struct KnobSegment
{
  int index;
  double fraction;
};

// Segment and fraction of a position on a table of n points whose first point sits at lo.
inline KnobSegment FindKnobSegment(double position, double lo, std::size_t n)
{
  const double x = ClampKnob(position, lo, lo + static_cast<double>(n - 1)) - lo;
  int i = static_cast<int>(x);
  if (i > static_cast<int>(n) - 2)
    i = static_cast<int>(n) - 2;
  return {i, x - i};
}

template <std::size_t N> double ReadLog(const std::array<double, N>& t, double position, double lo)
{
  const KnobSegment s = FindKnobSegment(position, lo, N);
  const double f = s.fraction;
  return std::exp((1. - f) * std::log(t[s.index]) + f * std::log(t[s.index + 1]));
}

template <std::size_t N> double ReadLinear(const std::array<double, N>& t, double position, double lo)
{
  const KnobSegment s = FindKnobSegment(position, lo, N);
  const double f = s.fraction;
  return (1. - f) * t[s.index] + f * t[s.index + 1];
}
} // namespace detail

inline double InterpolateLog7(const KnobTable7& t, double position)
{
  return detail::ReadLog(t, position, 1.);
}
inline double InterpolateLinear7(const KnobTable7& t, double position)
{
  return detail::ReadLinear(t, position, 1.);
}
inline double InterpolateLog11(const KnobTable11& t, double position)
{
  return detail::ReadLog(t, position, 0.);
}
inline double InterpolateLinear11(const KnobTable11& t, double position)
{
  return detail::ReadLinear(t, position, 0.);
}

inline double InterpolateLog(const KnobTable7& t, double position)
{
  return InterpolateLog7(t, position);
}
inline double InterpolateLog(const KnobTable11& t, double position)
{
  return InterpolateLog11(t, position);
}
inline double InterpolateLinear(const KnobTable7& t, double position)
{
  return InterpolateLinear7(t, position);
}
inline double InterpolateLinear(const KnobTable11& t, double position)
{
  return InterpolateLinear11(t, position);
}
} // namespace skelvane_reference
