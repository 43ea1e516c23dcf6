/*
 * Designs biquad filters, drives them sample by sample and compares the results with textbook
 * values. Most biquad checks are behavioural: a design sets the coefficients of a bank, an impulse
 * runs through one channel, and the transform of the recorded response gives the level in dB at a
 * chosen frequency. Others read the sections' coefficients or state directly. The one-pole helpers
 * keep no state of their own, so those tests own the state variables and pass them in on each
 * call.
 */
#include "Biquad.h"
#include "FlushDenormals.h"
#include "FrequencyResponse.h"
#include "OnePole.h"

#include <gtest/gtest.h>

#include <cmath>

namespace skelvane
{
namespace
{
using test::ImpulseResponse;
using test::MagnitudeDbAt;

constexpr double kFs = 48000.;
// 32768 samples, about 0.68 s at 48 kHz. The response is cut off here, so a design that rings
// longer would be measured wrongly.
constexpr int kLength = 1 << 15;

std::vector<double> Impulse(BiquadBank& bank, int channel = 0)
{
  return ImpulseResponse([&](double x) { return bank.Process(channel, x); }, kLength);
}

TEST(BiquadBank, FreshBankAndZeroGainPeakPassThrough)
{
  BiquadBank bank;
  for (int c = 0; c < kMaxChannels; ++c)
    EXPECT_EQ(bank.Process(c, 0.731 * (c + 1)), 0.731 * (c + 1));
  // At 0 dB the numerator equals the denominator and the section reduces to unity. Reading section
  // 3 also shows that one design call reaches a channel other than the first.
  bank.SetPeaking(kFs, 1000., 0.7, 0.);
  const Biquad& s = bank.mSections[3];
  EXPECT_DOUBLE_EQ(s.b0, 1.);
  EXPECT_EQ(s.b1, s.a1);
  EXPECT_EQ(s.b2, s.a2);
}

struct DesignCase
{
  const char* name;
  // A plain function pointer, so the table's lambdas cannot capture; they can use kFs because it
  // is a namespace-scope constant.
  void (*design)(BiquadBank&);
  double hz, expectedDb, toleranceDb;
};

// With Q = 1/sqrt(2) the corner sits at 10 * log10(1/2) = -3.0103 dB, and a second-order slope
// gives about -40 dB one decade away. The shelf has half its dB gain at the corner: 3 of 6.
const DesignCase kDesigns[] = {
    {"peak +6 at centre", [](BiquadBank& b) { b.SetPeaking(kFs, 1000., 1., 6.); }, 1000., 6., 0.01},
    {"peak +6 at DC", [](BiquadBank& b) { b.SetPeaking(kFs, 1000., 1., 6.); }, 0., 0., 0.01},
    {"peak -4 at centre", [](BiquadBank& b) { b.SetPeaking(kFs, 200., 0.5, -4.); }, 200., -4., 0.01},
    {"low-pass at corner", [](BiquadBank& b) { b.SetLowPass(kFs, 1000., M_SQRT1_2); }, 1000., -3.0103, 0.01},
    {"low-pass at DC", [](BiquadBank& b) { b.SetLowPass(kFs, 1000., M_SQRT1_2); }, 0., 0., 0.001},
    {"low-pass decade above", [](BiquadBank& b) { b.SetLowPass(kFs, 100., M_SQRT1_2); }, 1000., -40., 0.1},
    {"high-pass at corner", [](BiquadBank& b) { b.SetHighPass(kFs, 100., M_SQRT1_2); }, 100., -3.0103, 0.01},
    {"high-pass decade below", [](BiquadBank& b) { b.SetHighPass(kFs, 100., M_SQRT1_2); }, 10., -40., 0.2},
    {"high-pass far above", [](BiquadBank& b) { b.SetHighPass(kFs, 100., M_SQRT1_2); }, 8000., 0., 0.01},
    {"shelf at DC", [](BiquadBank& b) { b.SetHighShelf(kFs, 3000., 0.7, 6.); }, 0., 0., 0.01},
    {"shelf at corner", [](BiquadBank& b) { b.SetHighShelf(kFs, 3000., 0.7, 6.); }, 3000., 3., 0.01},
    {"shelf high end", [](BiquadBank& b) { b.SetHighShelf(kFs, 3000., 0.7, 6.); }, 23000., 6., 0.1},
    {"cut shelf high end", [](BiquadBank& b) { b.SetHighShelf(kFs, 4702.73, 0.420781, -6.56804); }, 23500.,
     -6.56804, 0.15},
};

TEST(BiquadBank, DesignsMeasuredFromTheImpulseResponse)
{
  for (const DesignCase& c : kDesigns)
  {
    BiquadBank bank;
    c.design(bank);
    EXPECT_NEAR(MagnitudeDbAt(Impulse(bank, 5), c.hz, kFs), c.expectedDb, c.toleranceDb) << c.name;
  }
}

TEST(BiquadBank, CornerIsLimitedBelowNyquist)
{
  BiquadBank asked, limited;
  // 30 kHz lies above the 22.05 kHz Nyquist limit, so the design must fall back to 0.49 * 44100 =
  // 21609 Hz and match the second bank bit for bit.
  asked.SetLowPass(44100., 30000., 0.7);
  limited.SetLowPass(44100., 0.49 * 44100., 0.7);
  EXPECT_EQ(0.49 * 44100., 21609.);
  for (int c = 0; c < kMaxChannels; ++c)
  {
    EXPECT_EQ(asked.mSections[c].b0, limited.mSections[c].b0);
    EXPECT_EQ(asked.mSections[c].a1, limited.mSections[c].a1);
    EXPECT_EQ(asked.mSections[c].a2, limited.mSections[c].a2);
  }
}

TEST(BiquadBank, ChannelsKeepTheirOwnStateAndResetMatchesFresh)
{
  BiquadBank bank;
  bank.SetPeaking(kFs, 300., 0.8, 5.);
  for (int n = 0; n < 500; ++n)
    bank.Process(0, std::sin(n * 0.1));
  BiquadBank fresh;
  fresh.SetPeaking(kFs, 300., 0.8, 5.);
  EXPECT_EQ(bank.Process(1, 0.5), fresh.Process(1, 0.5)); // channel 1 untouched by channel 0
  bank.Reset();
  // The reference has already taken one sample on channel 1, so both banks are cleared before the
  // comparison.
  fresh.Reset();
  for (int n = 0; n < 200; ++n)
    ASSERT_EQ(bank.Process(0, std::cos(n * 0.3)), fresh.Process(0, std::cos(n * 0.3)));
}

TEST(BiquadBank, ComesToRestAtExactZeroUnderFlushToZero)
{
  // Poles near 1: without the state floor, flush-to-zero keeps a limit cycle near 1e-306 alive.
  test::ScopedFlushDenormals ftz;
  BiquadBank bank;
  bank.SetPeaking(kFs, 45.1286, 0.470226, -0.380405);
  double y = bank.Process(0, 1.);
  // Twenty seconds of silence after a single impulse. The state is checked as well as the output,
  // since a zero output alone would not prove that both delays are empty.
  for (int n = 0; n < 20 * 48000; ++n)
    y = bank.Process(0, 0.);
  EXPECT_EQ(y, 0.);
  EXPECT_EQ(bank.mSections[0].z1, 0.);
  EXPECT_EQ(bank.mSections[0].z2, 0.);
}

TEST(OnePole, StepResponsesFollowTheirClosedForms)
{
  const double c = OnePoleCoef(100., kFs);
  EXPECT_DOUBLE_EQ(c, std::exp(-2. * M_PI * 100. / kFs));
  double lp = 0., hp = 0., prev = 0.;
  // Counting starts at 1 because the first call already moves the state: the low-pass returns 1 -
  // c and the high-pass c.
  for (int n = 1; n <= 1000; ++n)
  {
    ASSERT_NEAR(OnePoleLowpass(lp, 1., c), 1. - std::pow(c, n), 1e-12) << n;
    ASSERT_NEAR(OnePoleHighpass(hp, prev, 1., c), std::pow(c, n), 1e-12) << n;
  }
}

TEST(OnePole, DcBlockerRemovesAConstant)
{
  const double c = OnePoleCoef(kDcBlockerHz, kFs);
  double state = 0., prev = 0., y = 0.;
  // What remains after 240000 samples is 0.3 * c^240000, which stays under 1e-12 only for a corner
  // above roughly 0.84 Hz.
  for (int n = 0; n < 5 * 48000; ++n)
    y = OnePoleHighpass(state, prev, 0.3, c);
  EXPECT_LT(std::fabs(y), 1e-12);
}
} // namespace
} // namespace skelvane
