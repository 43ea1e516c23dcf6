#pragma once
// Measures a filter from its impulse response: the magnitude in dB at a named frequency, from the
// discrete-time Fourier transform of the (long enough) impulse response.

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <vector>

namespace skelvane::test
{
inline std::vector<double> ImpulseResponse(const std::function<double(double)>& step, int length)
{
  std::vector<double> h(length);
  for (int n = 0; n < length; ++n)
    h[n] = step(n == 0 ? 1. : 0.);
  return h;
}

inline double MagnitudeDbAt(const std::vector<double>& h, double hz, double fs)
{
  const double w = 2. * std::numbers::pi * hz / fs;
  std::complex<double> sum = 0.;
  for (std::size_t n = 0; n < h.size(); ++n)
    sum += h[n] * std::polar(1., -w * static_cast<double>(n));
  return 20. * std::log10(std::abs(sum));
}
} // namespace skelvane::test
