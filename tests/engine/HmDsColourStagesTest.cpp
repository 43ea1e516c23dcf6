// The RA-DE colour stages: the shaper against its closed form, the soft limit, the output gains,
// the warmth shelf measured from its impulse response, the 20 ms fades and the skip rule.
#include "FrequencyResponse.h"
#include "HmDsProfile.h"
#include "HmDsToggleStages.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace skelvane
{
namespace
{
constexpr double kFs = 48000.;
// 0.02 * 48000 = 960.
constexpr int kRampSamples = 960; // 20 ms at 48 kHz

// The switches are set before Prepare so that the fades start at their ends, with a stage fully in
// or fully out. A switch changed afterwards starts a fade instead.
HmDsToggleStages PreparedStages(bool distortion, bool saturation, bool warmth, double fs = kFs)
{
  HmDsToggleStages t(MakeHmDsProfile().mToggles);
  t.mDistortionOn = distortion;
  t.mSaturationOn = saturation;
  t.mWarmthOn = warmth;
  t.Prepare(fs);
  return t;
}

ShaperStage ConfiguredShaper(bool distortion)
{
  const HmDsToggleConfig c = MakeHmDsProfile().mToggles;
  ShaperStage s;
  s.Configure(distortion ? c.mDistortion : c.mSaturation,
              distortion ? c.mDistortionThreshold : c.mSaturationThreshold, kFs);
  return s;
}

TEST(ShaperStage, SoftLimitAroundTheThreshold)
{
  for (bool distortion : {true, false})
  {
    const ShaperStage s = ConfiguredShaper(distortion);
    const double t = distortion ? 1.5 : 1.;
    EXPECT_EQ(s.SoftLimit(t), t);
    EXPECT_EQ(s.SoftLimit(-0.7 * t), -0.7 * t);
    // Above the threshold t the excess e becomes e / (1 + e / (0.5 * t)). At 2t the excess is t,
    // which shrinks to t / 3 and gives 4/3 of t; for t = 1.5 an input of 3 comes out as 2.
    EXPECT_DOUBLE_EQ(s.SoftLimit(2. * t), 4. / 3. * t);
    EXPECT_DOUBLE_EQ(s.SoftLimit(-2. * t), -4. / 3. * t);
    EXPECT_NEAR(s.SoftLimit(t + 1e-6), t + 1e-6, 1e-11); // slope 1 at the threshold
    // The shrunken excess approaches 0.5 * t but does not reach it, so the ceiling is 1.5 times
    // the threshold.
    EXPECT_LT(s.SoftLimit(1e9), 1.5 * t);
    EXPECT_GT(s.SoftLimit(1e9), 1.49 * t);
  }
}

// The first sample after a reset: both low-passes start at 0, the DC blocker passes its first input
// scaled by its coefficient.
double FirstSample(bool distortion, double x, double driveGain)
{
  const HmDsToggleConfig all = MakeHmDsProfile().mToggles;
  const ShaperConfig& c = distortion ? all.mDistortion : all.mSaturation;
  const double threshold = distortion ? all.mDistortionThreshold : all.mSaturationThreshold;
  const double lp = std::exp(-2. * M_PI * c.mLowpassHz / kFs), dc = std::exp(-10. * M_PI / kFs);
  const double u = x * driveGain;
  double f = u * c.mDirectAmount + u * (1. - lp) * (1. - lp);
  // For saturation with x = 6 and a drive gain of 0.4, f is about 3.767 and e about 2.767, which
  // the limit turns into roughly 1.42.
  const double e = std::fabs(f) - threshold;
  if (e > 0.)
    f = std::copysign(threshold + e / (1. + e / (0.5 * threshold)), f);
  // The drive gain is divided out again after the polynomial, so the added shape has the scale of
  // x and not that of the shaper's input.
  const double p = (c.mAbsSquareAmount * f * std::fabs(f) + c.mSquareAmount * f * f +
                    c.mCubeAmount * f * f * f + c.mFourthAmount * f * f * f * f) /
                   driveGain;
  return (x + p * dc) * std::pow(10., c.mGainDb / 20.);
}

TEST(ShaperStage, FirstSampleMatchesTheClosedForm)
{
  struct Case
  {
    bool distortion;
    double x, driveGain;
  } cases[] = {
      {true, 0.1, 1.},  {true, 0.8, std::pow(10., 4.9 / 20.)},  {true, -2.5, 3.},  {true, 6., 0.4},
      {false, 0.1, 1.}, {false, 0.8, std::pow(10., 4.9 / 20.)}, {false, -2.5, 3.}, {false, 6., 0.4},
  };
  for (const Case& c : cases)
  {
    ShaperStage s = ConfiguredShaper(c.distortion);
    const double dc = std::exp(-10. * M_PI / kFs);
    // Channel 1 is used here and channel 0 in the other shaper tests, so both sets of states are
    // exercised.
    EXPECT_NEAR(s.Process(1, c.x, c.driveGain, dc), FirstSample(c.distortion, c.x, c.driveGain), 1e-12)
        << c.distortion << " " << c.x;
  }
}

TEST(ShaperStage, SmallSignalsGainTheStageGain)
{
  // At -100 dBFS the polynomial is negligible: the stage is its output gain.
  for (bool distortion : {true, false})
  {
    ShaperStage s = ConfiguredShaper(distortion);
    const double dc = std::exp(-10. * M_PI / kFs), g = std::pow(10., 4.9 / 20.);
    std::vector<double> y(48000);
    for (int n = 0; n < 48000; ++n)
      y[n] = s.Process(0, test::Sine(1e-5, 1000., kFs, n), g, dc);
    const std::vector<double> tail(y.begin() + 24000, y.end());
    // These are the stage gains as factors: 1.8378 dB is 1.23563 and 0.460627 dB is 1.05446.
    const double expected = distortion ? 1.23563 : 1.05446;
    EXPECT_NEAR(test::ComponentAmplitude(tail, 1000., kFs) / 1e-5, expected, 1e-5) << distortion;
  }
}

// The drive cancels ahead of the polynomial: k times the compensation is 10^(4.9 / 20) whatever
// the drive. At 6.9 dB the compensation is 10^(-0.1), about 0.794. The outer values of -17.25 and
// 17.25 dB are the ends of the drive table.
TEST(ShaperStage, DriveCompensationKeepsTheShapeIndependentOfTheDrive)
{
  // A signal carrying d dB of drive, compensated by 10^((4.9 - d)/20), comes out 10^(d/20) times the
  // undriven one.
  for (double driveDb : {-17.25, 6.9, 17.25})
  {
    ShaperStage plain = ConfiguredShaper(true), driven = ConfiguredShaper(true);
    const double dc = std::exp(-10. * M_PI / kFs), k = std::pow(10., driveDb / 20.);
    test::Noise noise;
    for (int n = 0; n < 4800; ++n)
    {
      const double x = 1.4 * noise();
      const double a = plain.Process(0, x, DriveCompensationGain(4.9, 0.), dc);
      const double b = driven.Process(0, x * k, DriveCompensationGain(4.9, driveDb), dc);
      ASSERT_NEAR(b / k, a, 1e-12 * (1. + std::fabs(a))) << driveDb << " at " << n;
    }
  }
}

// The gains in dB of the enabled shapers add up, 1.8378 + 0.460627 = 2.298427, and warmth
// contributes nothing.
TEST(HmDsToggleStages, EnabledStageGain)
{
  struct Case
  {
    bool distortion, saturation, warmth;
    double db;
  } cases[] = {
      {true, true, false, 2.298427}, {true, true, true, 2.298427},  {false, false, true, 0.},
      {true, false, false, 1.8378},  {false, true, true, 0.460627}, {false, false, false, 0.},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(PreparedStages(c.distortion, c.saturation, c.warmth).EnabledStageGainDb(), c.db, 1e-12);
}

TEST(HmDsToggleStages, ResetPutsEachFadeOnItsSwitch)
{
  HmDsToggleStages t = PreparedStages(false, false, true);
  EXPECT_EQ(t.mWarmthRamp, 1.);
  EXPECT_EQ(t.mSaturationRamp, 0.);
  EXPECT_EQ(t.mDistortionRamp, 0.);
  t.mDistortionOn = true;
  t.mWarmthOn = false;
  // Reset makes the fades jump to the new switch positions, without the 20 ms that AdvanceRamps
  // would take.
  t.Reset();
  EXPECT_EQ(t.mWarmthRamp, 0.);
  EXPECT_EQ(t.mDistortionRamp, 1.);
}

TEST(HmDsToggleStages, AllOffSkipsAndKeepsTheStates)
{
  HmDsToggleStages t = PreparedStages(false, true, false);
  for (int n = 0; n < 100; ++n)
    t.Process(0, 0.3 * std::sin(0.01 * n));
  t.mSaturationOn = false;
  // The fade is set to 0 by hand to reach the fully off state at once; with the switch alone,
  // AdvanceRamps would keep returning true until the fade had run out.
  t.mSaturationRamp = 0.;
  const HmDsToggleStages before = t;
  EXPECT_FALSE(t.AdvanceRamps());
  EXPECT_EQ(t.mSaturation.mLowpass1State, before.mSaturation.mLowpass1State);
  EXPECT_EQ(t.mSaturation.mDcState, before.mSaturation.mDcState);
  EXPECT_EQ(t.mSaturationRamp, 0.);
  // The states must be nonzero here, or the equality checks above would also hold for states that
  // had been cleared.
  EXPECT_NE(t.mSaturation.mLowpass1State[0], 0.);
}

TEST(HmDsToggleStages, FadeTakes20MsAndTurnsAroundMidway)
{
  HmDsToggleStages t = PreparedStages(false, false, false);
  EXPECT_EQ(t.mRampStep, 1. / kRampSamples);
  t.mDistortionOn = true;
  for (int n = 1; n <= kRampSamples; ++n)
  {
    ASSERT_TRUE(t.AdvanceRamps());
    if (n < kRampSamples)
    {
      ASSERT_LT(t.mDistortionRamp, 1.) << n;
    }
    ASSERT_NEAR(t.mDistortionRamp, n / 960., 1e-12) << n;
  }
  // 1 / 960 has no exact binary form, so the sum has to be clamped for the fade to land on exactly
  // 1.
  EXPECT_EQ(t.mDistortionRamp, 1.);

  t.mDistortionRamp = 0.;
  for (int n = 0; n < kRampSamples / 2; ++n)
    t.AdvanceRamps();
  t.mDistortionOn = false;
  const double midway = t.mDistortionRamp;
  EXPECT_NEAR(midway, 0.5, 1e-12);
  for (int n = 1; n <= kRampSamples / 2; ++n)
  {
    // AdvanceRamps has to return true although the switch is off, since the stage is still audible
    // while it fades out.
    ASSERT_TRUE(t.AdvanceRamps());
    ASSERT_NEAR(t.mDistortionRamp, midway - n / 960., 1e-12) << n;
  }
  // The sums of the step may leave a last bit of the fade: one more step lands on 0 exactly.
  if (t.mDistortionRamp != 0.)
    t.AdvanceRamps();
  EXPECT_EQ(t.mDistortionRamp, 0.);
  EXPECT_FALSE(t.AdvanceRamps());
}

TEST(HmDsToggleStages, LowSampleRatesStepInOneSample)
{
  // At 50 Hz 20 ms are exactly one sample, and at 20 Hz only 0.4 of one. The step is capped at 1,
  // where 1 / 0.4 would give 2.5.
  for (double fs : {50., 20.})
  {
    HmDsToggleStages t = PreparedStages(false, false, false, fs);
    EXPECT_EQ(t.mRampStep, 1.);
    t.mWarmthOn = true;
    t.AdvanceRamps();
    EXPECT_EQ(t.mWarmthRamp, 1.);
  }
}

TEST(HmDsToggleStages, FadingStageBlendsItsInputAndOutputLinearly)
{
  // Every stage runs whatever its fade, so a fading copy sits on the straight line between a copy
  // with the stage out and a copy with it fully in.
  struct Stage
  {
    // Pointers to members let one loop body switch and read any of the three stages.
    bool HmDsToggleStages::*on;
    double HmDsToggleStages::*ramp;
  } stages[] = {{&HmDsToggleStages::mSaturationOn, &HmDsToggleStages::mSaturationRamp},
                {&HmDsToggleStages::mDistortionOn, &HmDsToggleStages::mDistortionRamp},
                {&HmDsToggleStages::mWarmthOn, &HmDsToggleStages::mWarmthRamp}};
  for (const Stage& stage : stages)
  {
    HmDsToggleStages fading = PreparedStages(false, false, false);
    HmDsToggleStages full = fading;
    full.*stage.on = true;
    // Reset puts this copy's fade at 1 at once, while the other copy starts from 0 and needs 960
    // samples.
    full.Reset();
    fading.*stage.on = true;
    test::Noise noise;
    for (int n = 0; n < 1200; ++n)
    {
      const double x = 1.5 * noise();
      ASSERT_TRUE(fading.AdvanceRamps());
      full.AdvanceRamps();
      // The fade is read after AdvanceRamps because Process blends with the advanced value: the
      // first sample already uses 1 / 960.
      const double v = fading.*stage.ramp;
      const double s = full.Process(0, x);
      ASSERT_NEAR(fading.Process(0, x), x + (s - x) * v, 1e-12) << n;
      if (n + 1 >= kRampSamples)
      {
        ASSERT_EQ(fading.*stage.ramp, 1.);
      }
    }
  }
}

TEST(HmDsToggleStages, SaturationThenDistortionThenWarmth)
{
  HmDsToggleStages t = PreparedStages(true, true, true);
  t.SetDrive(6.9);
  // The copies are taken before any sample runs, so they start from the same states and then
  // advance on their own. The shapers are not linear, so another order of stages would give other
  // samples.
  ShaperStage saturation = t.mSaturation, distortion = t.mDistortion;
  BiquadBank warmth = t.mWarmth;
  test::Noise noise;
  for (int n = 0; n < 2000; ++n)
  {
    const double x = 2. * noise();
    t.AdvanceRamps();
    const double s = saturation.Process(0, x, t.mDriveGain, t.mDcCoef);
    const double d = distortion.Process(0, s, t.mDriveGain, t.mDcCoef);
    ASSERT_EQ(t.Process(0, x), warmth.Process(0, d)) << n;
  }
}

TEST(HmDsToggleStages, WarmthShelfAtNamedFrequencies)
{
  HmDsToggleStages t = PreparedStages(false, false, true);
  const auto step = [&](double x)
  {
    // The fades move once per sample before Process, the order of calls used throughout these
    // tests.
    t.AdvanceRamps();
    return t.Process(0, x);
  };
  const std::vector<double> ir = test::ImpulseResponse(step, 1 << 14);
  // At half the sample rate the shelf reaches its full cut, and at its corner half of it, -3.28402
  // dB.
  EXPECT_NEAR(test::MagnitudeDbAt(ir, 24000., kFs), -6.56804, 1e-6);
  EXPECT_NEAR(test::MagnitudeDbAt(ir, 4702.73, kFs), -6.56804 / 2., 0.01);
  EXPECT_NEAR(test::MagnitudeDbAt(ir, 50., kFs), 0., 0.01);
  EXPECT_LT(test::MagnitudeDbAt(ir, 15000., kFs), -5.5);
}

TEST(HmDsToggleStages, SilenceThroughFullyInStagesStaysSilent)
{
  HmDsToggleStages t = PreparedStages(true, true, true);
  for (int n = 0; n < 4800; ++n)
  {
    t.AdvanceRamps();
    ASSERT_EQ(t.Process(0, 0.), 0.);
  }
}

TEST(HmDsToggleStages, HotSignalsComeOutFiniteAndMayExceedTheInput)
{
  HmDsToggleStages t = PreparedStages(true, true, false);
  double largest = 0.;
  for (int n = 0; n < 4800; ++n)
  {
    t.AdvanceRamps();
    const double y = t.Process(0, test::Sine(4., 200., kFs, n));
    ASSERT_TRUE(std::isfinite(y));
    largest = std::max(largest, std::fabs(y));
  }
  // The soft limit bounds only what the shapers add and not the direct signal. The two stage gains
  // alone lift a peak of 4 to about 5.2.
  EXPECT_GT(largest, 4.);
}

TEST(HmDsToggleStages, ResetMatchesFreshStages)
{
  HmDsToggleStages used = PreparedStages(true, true, true);
  test::Noise noise;
  for (int n = 0; n < 2000; ++n)
  {
    // One call serves both channels of a frame; a call per channel would run the fades at double
    // speed.
    used.AdvanceRamps();
    for (int c = 0; c < 2; ++c)
      used.Process(c, 2. * noise());
  }
  used.Reset();
  HmDsToggleStages fresh = PreparedStages(true, true, true);
  for (int n = 0; n < 2000; ++n)
  {
    ASSERT_EQ(used.AdvanceRamps(), fresh.AdvanceRamps());
    for (int c = 0; c < 2; ++c)
    {
      const double x = 2. * noise();
      ASSERT_EQ(used.Process(c, x), fresh.Process(c, x)) << n;
    }
  }
}
} // namespace
} // namespace skelvane
