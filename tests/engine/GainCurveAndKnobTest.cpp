/*
 * Compares table lookups with values worked out by hand: gain reduction read from a curve by
 * level, and knob settings read from 7- and 11-entry tables by position. The curve has one entry
 * per dB starting at -80 dB, is held below its first point and extended along its last segment
 * above the top. Knob positions are clamped to the table's range, with linear or logarithmic
 * interpolation between entries. Non-finite input is covered for both.
 */
#include "GainReductionCurve.h"
#include "KnobTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace skelvane
{
namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A straight line through the curve's points: 0.5 dB of reduction per dB above -60 dB, negative below.
GainReductionCurve LineCurve()
{
  GainReductionCurve c{};
  // Entry k belongs to level k - 80 dB, so k = 20 (-60 dB) holds 0 and k = 40 (-40 dB) holds 10.
  for (int k = 0; k < kCurvePoints; ++k)
    c[k] = 0.5 * k - 10.;
  return c;
}

TEST(LookupGainReduction, FollowsTheLineAtAndBetweenPointsAndBeyondTheTop)
{
  const GainReductionCurve c = LineCurve();
  for (double level = -79.; level <= 60.; level += 0.37)
    EXPECT_NEAR(LookupGainReduction(c, level), std::max(0., 0.5 * (level + 80.) - 10.), 1e-12) << level;
}

TEST(LookupGainReduction, NamedPoints)
{
  GainReductionCurve c{};
  // The quadratic gives each segment a different slope, so a read from the wrong segment shows up.
  // The last slope is 0.01 * (120^2 - 119^2) = 2.39, which makes the read at 45 dB 147 + 5 * 2.39
  // = 158.95.
  for (int k = 0; k < kCurvePoints; ++k)
    c[k] = 3. + 0.01 * k * k;
  const double slope = c[120] - c[119];
  struct Case
  {
    double level, expected;
  } cases[] = {
      {-80., c[0]},
      {-100., c[0]},
      {-1e300, c[0]},
      {40., c[120]},
      {45., c[120] + 5. * slope},
      {-79.5, 0.5 * (c[0] + c[1])},
      {0.25, 0.75 * c[80] + 0.25 * c[81]},
      {kNaN, c[0]},
      {-kInf, c[0]},
  };
  for (const Case& k : cases)
    EXPECT_NEAR(LookupGainReduction(c, k.level), k.expected, 1e-12) << k.level;
}

TEST(LookupGainReduction, FlatTailStaysFlatAndNegativeReadsAreZero)
{
  GainReductionCurve c{};
  c.fill(32.8243);
  EXPECT_EQ(LookupGainReduction(c, 300.), 32.8243);
  GainReductionCurve falling{};
  for (int k = 0; k < kCurvePoints; ++k)
    falling[k] = 1. - 0.1 * k;
  // Index 10 holds exactly 0 here; at 80 dB the extended line reaches 1 - 0.1 * 160 = -15 and must
  // be cut to 0.
  EXPECT_EQ(LookupGainReduction(falling, -70.), 0.);
  EXPECT_EQ(LookupGainReduction(falling, 80.), 0.);
  EXPECT_EQ(LookupGainReduction(falling, kInf), 0.); // -inf extrapolation never goes below 0
}

// Positions run from 1 to 7, so entry i sits at position i + 1. The uneven spacing keeps the two
// interpolations apart: halfway between 7 and 11 the log read gives sqrt(77), about 8.77, and the
// linear read 9.
const KnobTable7 k7 = {2., 3., 5., 7., 11., 13., 17.};
// Positions run from 0 to 10 and entry i is 2^i, so a log read at position p is simply 2^p.
const KnobTable11 k11 = {1., 2., 4., 8., 16., 32., 64., 128., 256., 512., 1024.};

TEST(KnobTables, SevenPointReads)
{
  struct Case
  {
    double position, log, linear;
  } cases[] = {
      {0.5, 2., 2.},
      {1., 2., 2.},
      {7., 17., 17.},
      {9., 17., 17.},
      {4.5, std::sqrt(7. * 11.), 9.},
      {2.25, std::exp(0.75 * std::log(3.) + 0.25 * std::log(5.)), 3.5},
      {kNaN, 2., 2.},
      {kInf, 2., 2.},
      {-kInf, 2., 2.},
  };
  for (const Case& c : cases)
  {
    EXPECT_NEAR(InterpolateLog7(k7, c.position), c.log, 1e-12) << c.position;
    EXPECT_NEAR(InterpolateLinear7(k7, c.position), c.linear, 1e-12) << c.position;
  }
}

TEST(KnobTables, ElevenPointReads)
{
  struct Case
  {
    double position, log, linear;
  } cases[] = {
      {10., 1024., 1024.},
      {12., 1024., 1024.},
      {-3., 1., 1.},
      {2.25, std::pow(2., 2.25), 0.75 * 4. + 0.25 * 8.},
      {9.5, std::sqrt(512. * 1024.), 768.},
      {kNaN, 1., 1.},
      {kInf, 1., 1.},
  };
  for (const Case& c : cases)
  {
    // The tolerance is relative because the log reads span 1 to 1024 and go through rounding in
    // the logarithm and exponential.
    EXPECT_NEAR(InterpolateLog11(k11, c.position), c.log, 1e-9 * c.log) << c.position;
    EXPECT_NEAR(InterpolateLinear11(k11, c.position), c.linear, 1e-12) << c.position;
  }
  // Position 10 has no following entry to blend with, so the read must stop at the table's end.
  EXPECT_EQ(InterpolateLinear11(k11, 10.), 1024.); // the last entry exactly
}

TEST(KnobTables, ClampKnobMapsNonFiniteToTheLowEnd)
{
  EXPECT_EQ(ClampKnob(kNaN, 1., 7.), 1.);
  // Positive infinity goes to the low end too, unlike a finite value that is too large, such as
  // 9.3 below.
  EXPECT_EQ(ClampKnob(kInf, 0., 10.), 0.);
  EXPECT_EQ(ClampKnob(9.3, 1., 7.), 7.);
  EXPECT_EQ(ClampKnob(-1., 0., 10.), 0.);
  EXPECT_EQ(ClampKnob(3.25, 0., 10.), 3.25);
}
} // namespace
} // namespace skelvane
