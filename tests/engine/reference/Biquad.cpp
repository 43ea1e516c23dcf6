/*
 * Designs second-order filters for all sections of a bank at once. Each setter turns frequency, Q
 * and, for peaking and shelf, a gain into raw coefficients, which SetCoefficients divides by a0.
 * Setters leave z1 and z2 alone, so retuning keeps the running state; Reset clears it.
 */
#include "Biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace skelvane_reference
{
namespace
{
struct DesignPoint
{
  double cosW0;
  double alpha;
};

DesignPoint MakeDesignPoint(double fs, double hz, double q)
{
  // Keeps w0 below pi, where the sine and so alpha would reach zero: 30000 Hz at a 48000 Hz rate
  // becomes 23520 Hz.
  const double f0 = std::min(hz, 0.49 * fs);
  const double w0 = 2. * std::numbers::pi * f0 / fs;
  return {std::cos(w0), std::sin(w0) / (2. * q)};
}
} // namespace

void BiquadBank::Reset()
{
  for (Biquad& s : mSections)
    s.z1 = s.z2 = 0.;
}

void BiquadBank::SetCoefficients(double b0, double b1, double b2, double a0, double a1, double a2)
{
  for (Biquad& s : mSections)
  {
    s.b0 = b0 / a0;
    s.b1 = b1 / a0;
    s.b2 = b2 / a0;
    s.a1 = a1 / a0;
    s.a2 = a2 / a0;
  }
}

void BiquadBank::SetPeaking(double fs, double hz, double q, double gainDb)
{
  const auto [c, alpha] = MakeDesignPoint(fs, hz, q);
  // The square root of the linear gain, since the response at the centre is a * a: 6 dB gives
  // 1.413, squared 1.995.
  const double a = std::pow(10., gainDb / 40.);
  SetCoefficients(1. + alpha * a, -2. * c, 1. - alpha * a, 1. + alpha / a, -2. * c, 1. - alpha / a);
}

void BiquadBank::SetLowPass(double fs, double hz, double q)
{
  const auto [c, alpha] = MakeDesignPoint(fs, hz, q);
  SetCoefficients((1. - c) / 2., 1. - c, (1. - c) / 2., 1. + alpha, -2. * c, 1. - alpha);
}

void BiquadBank::SetHighPass(double fs, double hz, double q)
{
  const auto [c, alpha] = MakeDesignPoint(fs, hz, q);
  SetCoefficients((1. + c) / 2., -(1. + c), (1. + c) / 2., 1. + alpha, -2. * c, 1. - alpha);
}

void BiquadBank::SetHighShelf(double fs, double hz, double q, double gainDb)
{
  const auto [c, alpha] = MakeDesignPoint(fs, hz, q);
  const double a = std::pow(10., gainDb / 40.);
  const double beta = 2. * std::sqrt(a) * alpha;
  SetCoefficients(a * ((a + 1.) + (a - 1.) * c + beta), -2. * a * ((a - 1.) + (a + 1.) * c),
                  a * ((a + 1.) + (a - 1.) * c - beta), (a + 1.) - (a - 1.) * c + beta,
                  2. * ((a - 1.) - (a + 1.) * c), (a + 1.) - (a - 1.) * c - beta);
}
} // namespace skelvane_reference
