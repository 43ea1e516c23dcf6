// The batch functions of the lane types against the C library: within 1e-15 relative over the ranges
// the engine uses (detector peaks from 1e-10 to far above full scale, reductions up to 200 dB,
// follower release arguments from -40 to 0 across every tier of the expm1 series), and the library's
// own results outside them; the followers' release step within 1e-14.

#include "Lanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace skelvane
{
namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Function
{
  const char* name;
  Lanes4 (*lanes)(Lanes4);
  double (*library)(double);
  double lowLog10, highLog10; // |x| drawn log-uniformly from this range
  double sign;
};

TEST(Lanes, BatchFunctionsStayWithin1e15OfTheLibrary)
{
  const Function functions[] = {
      {"log10", [](Lanes4 x) { return Log10(x); }, [](double x) { return std::log10(x); }, -10., 8., 1.},
      {"pow10", [](Lanes4 x) { return Pow10(x); }, [](double x) { return std::pow(10., x); }, -6., 1., -1.},
      {"expm1", [](Lanes4 x) { return Expm1(x); }, [](double x) { return std::expm1(x); }, -12., 1.6, -1.},
  };
  std::mt19937_64 random(7);
  for (const Function& f : functions)
  {
    std::uniform_real_distribution<double> exponent(f.lowLog10, f.highLog10);
    double worst = 0.;
    for (int i = 0; i < 200000; ++i)
    {
      Lanes4 x;
      for (int l = 0; l < 4; ++l) // lanes of mixed size, so that every tier meets the others
        x[l] = f.sign * std::pow(10., l == 0 || i % 3 ? exponent(random) : f.lowLog10);
      const Lanes4 y = f.lanes(x);
      for (int l = 0; l < 4; ++l)
      {
        const double want = f.library(x[l]);
        worst = std::max(worst, std::fabs(y[l] - want) / std::fabs(want));
      }
    }
    EXPECT_LT(worst, 1e-15) << f.name;
  }
}

TEST(Lanes, ArgumentsOutsideTheRangesGiveTheLibrarysResults)
{
  const Lanes4 log = Log10(Lanes4{kInf, 0., 1e-310, 1.});
  EXPECT_EQ(log[0], kInf);
  EXPECT_EQ(log[1], -kInf);
  EXPECT_EQ(log[2], std::log10(1e-310));
  EXPECT_EQ(log[3], 0.);
  const Lanes4 pow = Pow10(Lanes4{0., -kInf, -400., kNaN});
  EXPECT_EQ(pow[0], 1.);
  EXPECT_EQ(pow[1], 0.);
  EXPECT_EQ(pow[2], std::pow(10., -400.));
  EXPECT_TRUE(std::isnan(pow[3]));
  const Lanes4 em1 = Expm1(Lanes4{-kInf, -45., kNaN, 0.});
  EXPECT_EQ(em1[0], -1.);
  EXPECT_EQ(em1[1], -1.);
  EXPECT_TRUE(std::isnan(em1[2]));
  EXPECT_EQ(em1[3], 0.);
}

// The release step of the envelope followers: base + scale * expm1(x) with one rounding at base, for
// follower states up to 60 dB, release rates from 1e-5 to 1e5 dB per sample and arguments across the
// three tiers, lanes of mixed size.
TEST(Lanes, ScaledExpm1StepStaysWithin1e14OfTheLibrary)
{
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> baseDb(0., 60.), rateLog10(-5., 5.), argumentLog10(-12., 1.6);
  double worst = 0.;
  for (int i = 0; i < 200000; ++i)
  {
    Lanes4 base, scale, x;
    for (int l = 0; l < 4; ++l)
    {
      base[l] = baseDb(random);
      scale[l] = std::pow(10., rateLog10(random));
      x[l] = -std::pow(10., l == 0 || i % 3 ? argumentLog10(random) : -12.);
    }
    const Lanes4 y = AddScaledExpm1(base, scale, x, x * 1.4426950408889634);
    for (int l = 0; l < 4; ++l)
    {
      const double step = scale[l] * std::expm1(x[l]);
      const double rounding = std::fabs(std::nextafter(base[l] + step, kInf) - (base[l] + step));
      worst = std::max(worst, (std::fabs(y[l] - (base[l] + step)) - rounding) / std::fabs(step));
    }
  }
  EXPECT_LT(worst, 1e-14);
  // At the target already (x = 0) the base is kept exactly; far below, the step is the whole scale.
  const Lanes4 rest = AddScaledExpm1(Lanes4{3., 0., 5., 1.}, Splat<Lanes4>(0.5), Lanes4{0., 0., -kInf, -80.},
                                     Lanes4{0., 0., -kInf, -80. * 1.4426950408889634});
  EXPECT_EQ(rest[0], 3.);
  EXPECT_EQ(rest[1], 0.);
  EXPECT_EQ(rest[2], 4.5);
  EXPECT_EQ(rest[3], 0.5);
  EXPECT_TRUE(std::isnan(
      AddScaledExpm1(Splat<Lanes4>(1.), Splat<Lanes4>(1.), Splat<Lanes4>(kNaN), Splat<Lanes4>(kNaN))[0]));
}

// The release step with the reduction's k guessed ahead: a good guess, one off by one (|r| past the
// bound: the step falls back), guesses that leave r near the bound, and x past -50 or not a number.
TEST(Lanes, ScaledExpm1StepWithGuessedReductionMatchesTheLibrary)
{
  std::mt19937_64 random(12);
  std::uniform_real_distribution<double> baseDb(0., 60.), rateLog10(-5., 1.), argument(-60., 0.),
      shift(-0.4, 0.4);
  double worst = 0.;
  for (int i = 0; i < 200000; ++i)
  {
    Lanes4 base, scale, x, k;
    for (int l = 0; l < 4; ++l)
    {
      base[l] = baseDb(random);
      scale[l] = std::pow(10., rateLog10(random));
      x[l] = i % 7 == 0 ? -std::pow(10., -4. + argument(random) / 15.) : argument(random);
      k[l] = std::nearbyint(x[l] / 0.6931471805599453 + (i % 5 == 0 ? shift(random) * 4. : shift(random)));
    }
    const Lanes4 r = MulAdd(k, Splat<Lanes4>(-0.6931471805599453), x);
    const Lanes4 y = AddScaledExpm1Guessed(base, scale, x, x * 1.4426950408889634, k, r);
    for (int l = 0; l < 4; ++l)
    {
      const double step = scale[l] * std::expm1(x[l]);
      const double rounding = std::fabs(std::nextafter(base[l] + step, kInf) - (base[l] + step));
      worst = std::max(worst, (std::fabs(y[l] - (base[l] + step)) - rounding) / std::fabs(step));
    }
  }
  EXPECT_LT(worst, 1e-14);
  const Lanes4 far{-80., -kInf, -3., -3.}, farK{-72., -72., -4., -4.};
  const Lanes4 out =
      AddScaledExpm1Guessed(Splat<Lanes4>(5.), Splat<Lanes4>(0.5), far, far * 1.4426950408889634, farK,
                            MulAdd(farK, Splat<Lanes4>(-0.6931471805599453), far));
  EXPECT_EQ(out[0], 4.5);
  EXPECT_EQ(out[1], 4.5);
  EXPECT_NEAR(out[2], 5. + 0.5 * std::expm1(-3.), 1e-14);
  const Lanes4 nan = Splat<Lanes4>(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(
      std::isnan(AddScaledExpm1Guessed(Splat<Lanes4>(1.), Splat<Lanes4>(1.), nan, nan, Lanes4{}, nan)[0]));
}

TEST(Lanes, AbsAndSelectWorkLaneByLane)
{
  const Lanes2 a = Abs(Lanes2{-0., -3.5});
  EXPECT_FALSE(std::signbit(a[0]));
  EXPECT_EQ(a[1], 3.5);
  const Lanes2 s = Select<Lanes2>(Lanes2{1., 2.} > 1.5, Lanes2{10., 20.}, Lanes2{-1., -2.});
  EXPECT_EQ(s[0], -1.);
  EXPECT_EQ(s[1], 20.);
}
} // namespace
} // namespace skelvane
