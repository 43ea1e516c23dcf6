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

// The impulse response of a record that processes blocks in place, measured at 1e-9 of full scale,
// where the nonlinear terms of a harmonic stage vanish against the linear path.
template <class Process> std::vector<double> SmallSignalImpulseResponse(Process process, int length)
{
  double sample = 0.;
  double* channel = &sample;
  return ImpulseResponse(
      [&](double x)
      {
        sample = 1e-9 * x;
        process(&channel);
        return sample * 1e9;
      },
      length);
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
