#pragma once
// Detector conventions shared by the models. The level of one frame is 20*log10 of the largest
// magnitude over the detected channels when that peak exceeds 1e-10, else -200 dB (also with no
// channels). A magnitude that is not a number never raises the peak. A gain reduction of r dB is
// applied as the factor 10^(-r/20).

#include <cmath>

namespace skelvane_reference
{
inline constexpr double kSilenceDb = -200.;

// The peak raised by |x|; NaN loses the comparison and leaves the peak as it was.
inline double RaisePeak(double peak, double x)
{
  const double a = std::fabs(x);
  return a > peak ? a : peak;
}

inline double PeakToLevelDb(double peak)
{
  return peak > 1e-10 ? 20. * std::log10(peak) : kSilenceDb;
}

inline double ReductionToGain(double reductionDb)
{
  return reductionDb == 0. ? 1. : std::pow(10., reductionDb * -0.05);
}
} // namespace skelvane_reference
