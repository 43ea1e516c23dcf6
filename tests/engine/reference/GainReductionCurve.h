#pragma once
// Static gain-reduction curve: the reduction in dB (0 or positive) that a model applies to a steady
// signal, sampled at detector levels from -80 dB to +40 dB in 1-dB steps (entry k belongs to the
// level -80 + k dB). Between points the lookup interpolates linearly; below -80 dB it holds the first
// point, above +40 dB it extends the last segment, so a curve that ends flat stays flat.

#include "Detector.h"

#include <array>
#include <cmath>

namespace skelvane_reference
{
inline constexpr int kCurvePoints = 121;
inline constexpr double kCurveLowDb = -80.;

using GainReductionCurve = std::array<double, kCurvePoints>;

// Reduction in dB at a detector level. A level that is not a number reads the first point, and a
// result that is negative or not a number is 0.
inline double LookupGainReduction(const GainReductionCurve& curve, double levelDb)
{
  constexpr int last = kCurvePoints - 1;
  const double x = levelDb - kCurveLowDb;
  double r;
  if (!(x > 0.))
    r = curve[0];
  else if (x >= last)
    r = curve[last] + (curve[last] - curve[last - 1]) * (x - last);
  else
  {
    const int i = static_cast<int>(x);
    r = curve[i] + (curve[i + 1] - curve[i]) * (x - i);
  }
  return r > 0. ? r : 0.;
}

// The detector peak (linear) below which LookupGainReduction at 20*log10(peak) + offsetDb (or at the
// silence level) reads the curve's flat start, so that a model may skip the logarithm and the
// lookup; 0.01 dB of margin covers rounding. 0 when even silence would not read the flat start.
inline double FlatStartPeak(const GainReductionCurve& curve, double offsetDb)
{
  int k = 0;
  while (k + 1 < kCurvePoints && curve[k + 1] == curve[0])
    ++k;
  const double flatUpToDb = k + kCurveLowDb - offsetDb - 0.01;
  if (!(kSilenceDb <= flatUpToDb))
    return 0.;
  return std::pow(10., flatUpToDb / 20.);
}
} // namespace skelvane_reference
