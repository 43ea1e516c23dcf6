/*
 * Checks the peak compressor's static curves, knob mapping, linked detection and reset, and then
 * its harmonic stage on its own. Compress works in place: it finds one gain from the loudest
 * channel, applies it to all channels passed and returns a reduction in dB, while the harmonic
 * stage is a separate call made afterwards. Settings are written to the model before Prepare,
 * which derives the envelope settings from them. Expected values come from curve points, from
 * closed forms for cleared filter states, or from a second model fed the same samples.
 */
#include "Hm76Model.h"
#include "FrequencyResponse.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace skelvane
{
namespace
{
using test::Buffers;
constexpr double kFs = 48000.;

// The ratio is an index and not the ratio itself: index 0 selects ratio "4". The default attack
// and release are the first row of the knob mapping test.
Hm76Model PreparedModel(int ratio = 0, double attack = 5., double release = 4.)
{
  Hm76Model m(MakeHm76Profile());
  m.mRatio = ratio;
  m.mAttack = attack;
  m.mRelease = release;
  m.Prepare(kFs);
  return m;
}

TEST(Hm76Model, StaticTargetsAtNamedInputPeaks)
{
  struct Case
  {
    int ratio;
    double peakDbfs, targetDb;
  } cases[] = {
      {0, -23., 0.},
      {0, -40., 0.},
      {0, -22., 0.0815},
      {0, -13., 6.583},
      {0, 17., 28.5546},
      {0, 18., 29.1891},
      {0, 20., 28.5546 + 3 * 0.6345},
      {4, 15., 32.8243},
      {4, 40., 32.8243},
      {4, 90., 32.8243},
      {3, -35., 0.},
      {0, -22.5, 0.5 * 0.0815},
  };
  for (const Case& c : cases)
  {
    Hm76Model m = PreparedModel(c.ratio);
    EXPECT_NEAR(m.StaticGainReduction(c.peakDbfs), c.targetDb, 1e-9) << c.ratio << " " << c.peakDbfs;
  }
}

TEST(Hm76Model, SteadySignalSettlesOnTheCurve)
{
  // A constant magnitude of -13 dBFS at ratio "4": 6.583 dB, less the tiny memory give-back.
  Hm76Model m = PreparedModel();
  const double in = std::pow(10., -13. / 20.);
  Buffers b(2, 64);
  double gr = 0.;
  // The buffer is filled anew for each block because Compress overwrites it. The sign alternates
  // while the magnitude stays constant, so the peak detector sees a steady level; 750 blocks make
  // one second.
  for (int block = 0; block < 750; ++block)
  {
    for (int i = 0; i < 64; ++i)
      b.at(0, i) = b.at(1, i) = (i % 2 ? in : -in);
    gr = m.Compress(b.get(), 2, 64);
  }
  EXPECT_NEAR(gr, 6.583, 0.01);
  EXPECT_NEAR(test::ToDb(std::fabs(b.at(0, 63)) / in), -m.mEnvelope.mOutput, 1e-9);
}

// Higher knob numbers are faster: attack 1 gives 1.01564 ms and attack 7 gives 0.0707814 ms.
// Between positions, times and ranges take the geometric mean at the halfway point and the
// follower weight takes the arithmetic one. At attack 4.5 the first time is sqrt(0.287466 *
// 0.182987), about 0.2294 ms.
TEST(Hm76Model, KnobMappingAtDefaultsAndEnds)
{
  struct Case
  {
    double attack, release, attack1, attack2, weight, range, release1, release2;
  } cases[] = {
      {5., 4., 0.182987, 3.55376, 0.701567, 2.84512, 492.496, 256.052},
      {1., 1., 1.01564, 9.8692, 0.771305, 3.48032, 855.108, 1260.56},
      {7., 7., 0.0707814, 1.92364, 0.662467, 6.40188, 186.015, 48.7747},
      {4.5, 4.5, std::sqrt(0.287466 * 0.182987), std::sqrt(4.70737 * 3.55376), 0.5 * (0.720109 + 0.701567),
       std::sqrt(2.84512 * 3.33153), std::sqrt(492.496 * 373.088), std::sqrt(256.052 * 148.383)},
  };
  for (const Case& c : cases)
  {
    const EnvelopeSettings s = PreparedModel(0, c.attack, c.release).mEnvelope.mSettings;
    EXPECT_NEAR(s.mAttack1Ms, c.attack1, 1e-12 * c.attack1 * 10);
    EXPECT_NEAR(s.mAttack2Ms, c.attack2, 1e-12 * c.attack2 * 10);
    EXPECT_NEAR(s.mFollowerWeight, c.weight, 1e-12);
    EXPECT_NEAR(s.mReleaseRange1, c.range, 1e-11);
    EXPECT_NEAR(s.mReleaseRange2, c.range, 1e-11);
    EXPECT_NEAR(s.mRelease1Ms, c.release1, 1e-9);
    EXPECT_NEAR(s.mRelease2Ms, c.release2, 1e-9);
    EXPECT_EQ(s.mMemoryAmount, 0.00045679);
    EXPECT_EQ(s.mMemoryMs, 11689.7);
  }
}

TEST(Hm76Model, LinkedDetectorGivesBothChannelsTheLouderOnesGain)
{
  Hm76Model m = PreparedModel(1);
  Buffers b(2, 64);
  for (int block = 0; block < 40; ++block)
  {
    for (int i = 0; i < 64; ++i)
    {
      b.at(0, i) = test::Sine(0.9, 440., kFs, block * 64 + i);
      b.at(1, i) = test::Sine(0.05, 440., kFs, block * 64 + i);
    }
    Buffers in = b;
    m.Compress(b.get(), 2, 64);
    for (int i = 0; i < 64; ++i)
    {
      // Samples near a zero crossing are skipped, since the very first one would divide 0 by 0.
      // Both channels share one phase and the other is 18 times louder, so testing the quiet one
      // covers both.
      if (std::fabs(in.at(1, i)) > 1e-3)
      {
        ASSERT_NEAR(b.at(0, i) / in.at(0, i), b.at(1, i) / in.at(1, i), 1e-12);
      }
    }
  }
  // Without real reduction both channels would pass at gain 1 and the comparison above would prove
  // nothing.
  EXPECT_GT(m.mEnvelope.mOutput, 5.);
}

TEST(Hm76Model, NaNNeverRaisesTheDetector)
{
  // A channel of NaN beside a clean one: the gain comes from the clean channel alone.
  Hm76Model stereo = PreparedModel(), mono = PreparedModel();
  Buffers s(2, 64), m(1, 64);
  for (int block = 0; block < 20; ++block)
  {
    for (int i = 0; i < 64; ++i)
    {
      s.at(0, i) = std::numeric_limits<double>::quiet_NaN();
      s.at(1, i) = m.at(0, i) = test::Sine(0.5, 300., kFs, block * 64 + i);
    }
    ASSERT_EQ(stereo.Compress(s.get(), 2, 64), mono.Compress(m.get(), 1, 64));
    // The channel of NaN is left out of the comparison, as NaN is not equal even to itself.
    ASSERT_EQ(s.data[1], m.data[0]);
  }
  EXPECT_GT(stereo.mEnvelope.mOutput, 1.);
}

TEST(Hm76Model, EmptyBlockChangesNothing)
{
  Hm76Model m = PreparedModel();
  m.mEnvelope.mFollower1 = m.mEnvelope.mFollower2 = 3.;
  Buffers b(2, 1, 0.7);
  // No frames means no time passes: the followers do not release as they would on silence, and the
  // result is 0 although they stand at 3 dB.
  EXPECT_EQ(m.Compress(b.get(), 2, 0), 0.);
  EXPECT_EQ(m.mEnvelope.mFollower1, 3.);
  EXPECT_EQ(b.at(0, 0), 0.7);
}

TEST(Hm76Model, ResetMatchesAFreshModel)
{
  Hm76Model used = PreparedModel(2, 3.3, 6.1);
  test::Noise noise;
  Buffers b(2, 64);
  for (int block = 0; block < 50; ++block)
  {
    for (int i = 0; i < 64; ++i)
      b.at(0, i) = b.at(1, i) = noise();
    used.Compress(b.get(), 2, 64);
    used.mHarmonics.Process(b.get(), 2, 64);
  }
  used.Reset();
  Hm76Model fresh = PreparedModel(2, 3.3, 6.1);
  // The noise generator runs on from the first loop, but one value per frame is shared by both
  // models and both channels, so a difference can come only from state that Reset left behind.
  for (int block = 0; block < 50; ++block)
  {
    Buffers x(2, 64), y(2, 64);
    for (int i = 0; i < 64; ++i)
      x.at(0, i) = y.at(0, i) = x.at(1, i) = y.at(1, i) = 0.8 * noise();
    ASSERT_EQ(used.Compress(x.get(), 2, 64), fresh.Compress(y.get(), 2, 64));
    used.mHarmonics.Process(x.get(), 2, 64);
    fresh.mHarmonics.Process(y.get(), 2, 64);
    ASSERT_EQ(x.data, y.data);
  }
}

Hm76Harmonics PreparedHarmonics(Hm76HarmonicsConfig config = MakeHm76Profile().mHarmonics)
{
  Hm76Harmonics h(config);
  h.Prepare(kFs);
  return h;
}

TEST(Hm76Harmonics, FirstSampleMatchesTheClosedForm)
{
  // From cleared states: high-pass c_hp * x, low-pass x * (1 - c_lp)^2, and the DC-blocked sum of
  // both squares added before the peaking filter, whose first output is b0 times its input.
  const Hm76HarmonicsConfig k = MakeHm76Profile().mHarmonics;
  const double hp = std::exp(-2. * M_PI * k.mHighpassHz / kFs);
  const double lp = std::exp(-2. * M_PI * k.mLowpassHz / kFs);
  const double dc = std::exp(-10. * M_PI / kFs);
  for (double x : {0.3, 1.4, -0.8, -2.5})
  {
    Hm76Harmonics h = PreparedHarmonics();
    // The low-pass has two equal poles, hence the squared factor. For a negative x the rectified
    // branch is 0, while the other branch keeps the sign through |l| * l.
    const double l = x * (1. - lp) * (1. - lp), r = std::max(hp * x, 0.);
    const double added = dc * (std::fabs(l) * l * k.mAbsSquareAmount + r * r * k.mSquareAmount);
    double y = x;
    double* ptr = &y;
    h.Process(&ptr, 1, 1);
    EXPECT_NEAR(y, h.mPeak.mSections[0].b0 * (x + added), 1e-14) << x;
  }
}

TEST(Hm76Harmonics, SmallSignalsSeeOnlyThePeakingCut)
{
  Hm76Harmonics h = PreparedHarmonics();
  EXPECT_FALSE(h.mOutputLowpassEnabled);
  const std::vector<double> ir =
      test::SmallSignalImpulseResponse([&](double* const* ch) { h.Process(ch, 1, 1); }, 1 << 17);
  // The cut lies at a low frequency and rings for long, so the response is taken over 131072
  // samples, about 2.7 seconds.
  EXPECT_NEAR(test::MagnitudeDbAt(ir, 45.1286, kFs), -0.380405, 0.005);
  EXPECT_NEAR(test::MagnitudeDbAt(ir, 10000., kFs), 0., 0.01);
}

// max(x, 0)^2 equals x^2 / 2 + x|x| / 2: the first half gives the second harmonic and the second
// half the fundamental.
TEST(Hm76Harmonics, RectifiedSquareAddsTheSecondHarmonic)
{
  // Above the high-pass corner the branch is max(x, 0)^2: of a sine of amplitude A it has a second
  // harmonic of A^2/4 and a fundamental of 4A^2/(3 pi), scaled by the branch weight and by the
  // high-pass gain squared, the fundamental at the high-pass phase.
  Hm76Harmonics h = PreparedHarmonics();
  const double a = 0.5, hz = 1000.;
  std::vector<double> x(48000);
  for (int n = 0; n < 48000; ++n)
    x[n] = test::Sine(a, hz, kFs, n);
  double* ptr = x.data();
  h.Process(&ptr, 1, 48000);
  const std::vector<double> tail(x.begin() + 24000, x.end());
  const double c = std::exp(-2. * M_PI * 91.8021 / kFs);
  const double w = 2. * M_PI * hz / kFs;
  // This is the transfer function of y[n] = c * (y[n-1] + x[n] - x[n-1]) at 1 kHz; the gain counts
  // twice because the branch squares its input.
  const double hpGain = std::abs(c * (1. - std::polar(1., -w)) / (1. - c * std::polar(1., -w)));
  const double expected = 0.116335 * a * a * hpGain * hpGain / 4.;
  EXPECT_NEAR(test::ComponentAmplitude(tail, 2. * hz, kFs), expected, 0.02 * expected);
  const double phase = std::arg(c * (1. - std::polar(1., -w)) / (1. - c * std::polar(1., -w)));
  const double added = 0.116335 * a * a * hpGain * hpGain * 4. / (3. * M_PI);
  // The added fundamental is tiny beside 0.5, so only its part in phase with the input, the
  // cosine, changes the amplitude noticeably.
  EXPECT_NEAR(test::ComponentAmplitude(tail, hz, kFs), a + added * std::cos(phase), 0.05 * added);
}

TEST(Hm76Harmonics, SilenceStaysSilentAndDcLeavesNoOffsetOfItsOwn)
{
  Hm76Harmonics h = PreparedHarmonics();
  std::vector<double> x(48000 * 4, 0.);
  double* ptr = x.data();
  h.Process(&ptr, 1, static_cast<int>(x.size()));
  for (double v : x)
    ASSERT_EQ(v, 0.);
  std::fill(x.begin(), x.end(), 0.25);
  h.Process(&ptr, 1, static_cast<int>(x.size()));
  // Squaring a constant yields another constant, which the 5 Hz DC blocker has to remove; four
  // seconds are more than a hundred of its time constants.
  EXPECT_NEAR(x.back(), 0.25, 1e-9);
}

TEST(Hm76Harmonics, OutputLowpassRunsOnlyBelow19800Hz)
{
  Hm76HarmonicsConfig config = MakeHm76Profile().mHarmonics;
  config.mOutputLowpassHz = 2000.;
  Hm76Harmonics h = PreparedHarmonics(config);
  EXPECT_TRUE(h.mOutputLowpassEnabled);
  const std::vector<double> ir =
      test::SmallSignalImpulseResponse([&](double* const* ch) { h.Process(ch, 1, 1); }, 1 << 16);
  // 10 kHz is five times the corner, where a single pole would give only about 14 dB, so the
  // filter has to be steeper than that.
  EXPECT_LT(test::MagnitudeDbAt(ir, 10000., kFs), -20.);
}
} // namespace
} // namespace skelvane
