/*
 * Runs the gain envelope, its single-step function, the linear ramp and the crossfade against
 * closed-form results. An envelope is configured from settings and then fed one target reduction
 * in dB per sample; two followers chase that target, a weight blends them, and a slow memory can
 * subtract part of a long-held reduction. Several tests write or read the followers directly to
 * isolate one stage. Ramp tests likewise change the target in place between steps.
 */
#include "GainEnvelope.h"
#include "LinearRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace skelvane
{
namespace
{
constexpr double kFs = 48000.;

GainEnvelope Configured(const EnvelopeSettings& s, double fs = kFs)
{
  GainEnvelope e;
  // Configure receives only the settings, so the rate has to be in place before the call.
  e.mSampleRate = fs;
  e.Configure(s);
  return e;
}

// Both followers alike, memory off: the envelope acts as one follower.
EnvelopeSettings SingleFollower(double attackMs, double releaseMs, double range)
{
  EnvelopeSettings s;
  s.mAttack1Ms = s.mAttack2Ms = attackMs;
  s.mRelease1Ms = s.mRelease2Ms = releaseMs;
  s.mReleaseRange1 = s.mReleaseRange2 = range;
  return s;
}

// The third argument is the fraction of the gap closed by an attack step. A release step falls by
// the fourth argument times 1 - exp(-gap / range), where range is the fifth.
TEST(EnvelopeStep, LandsOnTheTargetAndAttacksByItsCoefficientOnly)
{
  EXPECT_EQ(EnvelopeStep(3., 3., 0.1, 0.5, 4.), 3.);
  // One release step brings the follower within 1e-6 of the target: the target exactly.
  EXPECT_EQ(EnvelopeStep(2. + 1e-7, 2., 0.1, 0.5, 4.), 2.);
  EXPECT_GT(EnvelopeStep(2. + 3e-6, 2., 0.1, 1e-9, 4.), 2.); // 3e-6 above after the step: still releasing
  // Rising from 1 to 5 with fraction 0.25 gives 1 + 0.25 * 4 = 2; the release step of 123 must
  // have no effect.
  EXPECT_EQ(EnvelopeStep(1., 5., 0.25, 123., 4.), 2.);
  // A release step that would pass the target stops on it.
  EXPECT_EQ(EnvelopeStep(1., 0.5, 0.1, 1e3, 1.), 0.5);
  // A huge range keeps its precision through expm1 (1 - exp would be off by about 1e-7 here).
  EXPECT_NEAR(EnvelopeStep(1., 0., 0.1, 1e12 * 1e-3, 1e12), 1. - 1e-3, 1e-12);
}

TEST(GainEnvelope, ConfigureClampsWeightAndMemoryDepth)
{
  struct Case
  {
    double weight, memory, usedWeight, usedDepth;
  } cases[] = {{1.3, 0.8, 1., 0.5}, {-0.2, -1., 0., 0.}, {0.25, 0.3, 0.25, 0.3}};
  for (const Case& c : cases)
  {
    EnvelopeSettings s;
    s.mFollowerWeight = c.weight;
    s.mMemoryAmount = c.memory;
    const GainEnvelope e = Configured(s);
    EXPECT_EQ(e.mWeight, c.usedWeight);
    EXPECT_EQ(e.mMemoryDepth, c.usedDepth);
  }
}

TEST(GainEnvelope, AttackFollowsTheOnePoleClosedForm)
{
  GainEnvelope e = Configured(SingleFollower(2., 100., 4.));
  // Per-sample decay of the remaining gap: 2 ms is 96 samples, so k = exp(-1/96).
  const double k = std::exp(-1000. / (kFs * 2.));
  for (int n = 1; n <= 2000; ++n)
  {
    const double out = e.Process(12.);
    if (n % 97 == 0)
    {
      EXPECT_NEAR(out, 12. * (1. - std::pow(k, n)), 1e-9) << n;
    }
  }
}

TEST(GainEnvelope, ReleaseIsLinearFarAboveTheTargetAndExponentialNearIt)
{
  // Range 1 dB from 900 dB: one range per release time, so 100 ms falls by 1 dB.
  GainEnvelope linear = Configured(SingleFollower(1., 100., 1.));
  // Setting the followers by hand skips the attack. With a gap of 900 ranges the exponential term
  // vanishes, and each sample falls by the full 1/4800 dB.
  linear.mFollower1 = linear.mFollower2 = 900.;
  for (int n = 0; n < 4800; ++n)
    linear.Process(0.);
  EXPECT_NEAR(linear.mOutput, 899., 1e-9);

  // Range 1e9 dB: an exponential decay with the release time as time constant.
  GainEnvelope expo = Configured(SingleFollower(1., 100., 1e9));
  expo.mFollower1 = expo.mFollower2 = 10.;
  for (int n = 0; n < 4800; ++n)
    expo.Process(0.);
  // With so wide a range each sample removes 1/4800 of the gap. The discrete product differs from
  // 10 * exp(-1) by about 4e-4, hence the looser tolerance on the next check.
  EXPECT_NEAR(expo.mOutput, 10. * std::pow(1. - 1000. / (kFs * 100.), 4800), 1e-7);
  EXPECT_NEAR(expo.mOutput, 10. * std::exp(-1.), 1e-3);
}

TEST(GainEnvelope, BlendsTheFollowersByWeight)
{
  EnvelopeSettings s = SingleFollower(1., 100., 4.);
  s.mAttack2Ms = 50.;
  s.mFollowerWeight = 0.3;
  GainEnvelope e = Configured(s);
  for (int n = 0; n < 100; ++n)
    e.Process(6.);
  EXPECT_NEAR(e.mOutput, 0.3 * e.mFollower1 + 0.7 * e.mFollower2, 1e-12);
  // Guards the blend check: with equal followers, any weight would pass. After 100 samples they
  // stand near 5.25 and 0.25 dB.
  EXPECT_GT(e.mFollower1, e.mFollower2);
}

TEST(GainEnvelope, MemoryGivesBackUpToHalfOfALongReduction)
{
  struct Case
  {
    double amount, settlesAt;
  } cases[] = {{0., 10.}, {0.5, 5.}, {0.8, 5.}};
  for (const Case& c : cases)
  {
    EnvelopeSettings s = SingleFollower(1., 100., 4.);
    s.mMemoryAmount = c.amount;
    s.mMemoryMs = 50.;
    GainEnvelope e = Configured(s);
    // One second is 20 memory time constants, enough to settle within 1e-6. Amount 0.5 leaves 10 *
    // (1 - 0.5) = 5 dB, and 0.8 gives the same because the depth stops at 0.5.
    for (int n = 0; n < 48000; ++n)
      e.Process(10.);
    EXPECT_NEAR(e.mOutput, c.settlesAt, 1e-6) << c.amount;
  }
}

TEST(GainEnvelope, ResetMatchesAFreshEnvelope)
{
  EnvelopeSettings s = SingleFollower(0.5, 80., 3.);
  s.mAttack2Ms = 7.;
  s.mMemoryAmount = 0.2;
  GainEnvelope used = Configured(s);
  // Alternating high and low targets leaves both followers and the memory away from rest before
  // the reset.
  for (int n = 0; n < 3000; ++n)
    used.Process(n % 700 < 300 ? 20. : 2.);
  // The envelope is not configured again, so Reset must clear the state yet keep the coefficients.
  used.Reset();
  GainEnvelope fresh = Configured(s);
  for (int n = 0; n < 3000; ++n)
  {
    const double target = 15. * std::fabs(std::sin(n * 0.01));
    ASSERT_EQ(used.Process(target), fresh.Process(target)) << n;
  }
}

TEST(LinearRamp, TwentyMillisecondsLandExactly)
{
  LinearRamp r{0., 1., RampStep(kFs)};
  EXPECT_EQ(r.mStep, 1. / 960.);
  // 20 ms at 48 kHz is 960 steps. Adding 1/960 repeatedly can miss 1 by rounding, so the last step
  // has to land on the target itself.
  for (int n = 1; n < 960; ++n)
    ASSERT_LT(r.Advance(), 1.) << n;
  EXPECT_EQ(r.Advance(), 1.);
  EXPECT_TRUE(r.Settled());
  EXPECT_EQ(r.Advance(), 1.);
  // At 40 Hz, 20 ms is only 0.8 of a sample; the step is limited to 1, a full jump.
  EXPECT_EQ(RampStep(40.), 1.);
  LinearRamp jump{0., 1., RampStep(40.)};
  EXPECT_EQ(jump.Advance(), 1.);
}

TEST(LinearRamp, TurnsAroundWhereItStands)
{
  LinearRamp r{0., 1., RampStep(kFs)};
  for (int n = 0; n < 480; ++n)
    r.Advance();
  const double halfway = r.mValue;
  EXPECT_NEAR(halfway, 0.5, 1e-12);
  // Only the target changes; the value must carry on from about 0.5 without a jump, and so needs
  // about 480 steps back to 0.
  r.mTarget = 0.;
  EXPECT_NEAR(r.Advance(), halfway - 1. / 960., 1e-15);
  int steps = 1;
  while (!r.Settled())
  {
    r.Advance();
    ++steps;
  }
  // Accumulated rounding may cost or save one step, but the end value is still exact.
  EXPECT_NEAR(steps, 480, 1);
  EXPECT_EQ(r.mValue, 0.);
}

TEST(Crossfade, EndsAreExact)
{
  const double dry = 0.1234567, wet = -3.3;
  EXPECT_EQ(Crossfade(dry, wet, 0.), dry);
  // Computing dry + (wet - dry) can round away from wet, so equality at full mix is a real
  // constraint on the formula.
  EXPECT_EQ(Crossfade(dry, wet, 1.), wet);
  EXPECT_NEAR(Crossfade(dry, wet, 0.25), 0.75 * dry + 0.25 * wet, 1e-15);
}
} // namespace
} // namespace skelvane
