#pragma once
// Small helpers for feeding engine records: multichannel buffers with their pointer arrays, test
// signals, and the level of a sine component measured by correlation.

#include <cmath>
#include <numbers>
#include <vector>

namespace skelvane::test
{
struct Buffers
{
  std::vector<std::vector<double>> data;
  std::vector<double*> ptrs;

  Buffers(int channels, int frames, double value = 0.) : data(channels, std::vector<double>(frames, value))
  {
    Point();
  }
  Buffers(const Buffers& other) : data(other.data) { Point(); }
  Buffers& operator=(const Buffers& other)
  {
    data = other.data;
    Point();
    return *this;
  }
  double* const* get() { return ptrs.data(); }
  double& at(int c, int i) { return data[c][i]; }
  double at(int c, int i) const { return data[c][i]; }

private:
  void Point()
  {
    ptrs.clear();
    for (auto& ch : data)
      ptrs.push_back(ch.data());
  }
};

inline double Sine(double amplitude, double hz, double fs, long n)
{
  return amplitude * std::sin(2. * std::numbers::pi * hz * static_cast<double>(n) / fs);
}

// Deterministic noise in -1..1.
struct Noise
{
  unsigned state = 12345u;
  double operator()()
  {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.;
  }
};

// Amplitude of the component at hz in x (whole periods give an exact reading).
inline double ComponentAmplitude(const std::vector<double>& x, double hz, double fs)
{
  double re = 0., im = 0.;
  for (std::size_t n = 0; n < x.size(); ++n)
  {
    const double w = 2. * std::numbers::pi * hz * static_cast<double>(n) / fs;
    re += x[n] * std::cos(w);
    im += x[n] * std::sin(w);
  }
  return 2. * std::hypot(re, im) / static_cast<double>(x.size());
}

inline double ToDb(double gain)
{
  return 20. * std::log10(gain);
}
} // namespace skelvane::test
