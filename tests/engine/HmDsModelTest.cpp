// RA-DE: knob and drive mapping, static reduction, the detector behind its sidechain high-pass, the
// envelope against its closed forms, the harmonic stage against its closed form and its peaking
// filter, channel limits, NaN and sample-rate handling, reset and copy.
#include "HmDsModel.h"
#include "FrequencyResponse.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace skelvane
{
namespace
{
using test::Buffers;
constexpr double kFs = 48000.;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The knobs are plain fields that reach the stages only through a mapping, so they are written
// before ApplyDrive and Prepare. KnobMappingAtEndsAndBetween reads the envelope times straight
// from this result, so Prepare has to take in ratio, attack and release. The default drive of 5 is
// 0 dB, which lets tests read the curve at the input level itself.
HmDsModel PreparedModel(int ratio = 0, double attack = 5., double release = 5., double drive = 5.)
{
  HmDsModel m(MakeHmDsProfile());
  m.mRatio = ratio;
  m.mAttack = attack;
  m.mRelease = release;
  m.mDrive = drive;
  m.ApplyDrive();
  m.Prepare(kFs);
  return m;
}

// Alternating +a, -a: the sidechain high-pass passes it with gain 1 once settled.
void FillNyquist(Buffers& b, double a, int channels)
{
  // Each call starts at +a, so the alternation runs on across calls only for an even number of
  // frames. With 63 frames, one block would end and the next begin on +a, and the high-pass would
  // see a step.
  for (int c = 0; c < channels; ++c)
    for (std::size_t i = 0; i < b.data[c].size(); ++i)
      b.at(c, static_cast<int>(i)) = i % 2 ? -a : a;
}

double Db(double db)
{
  // Decibels to an amplitude factor: 6 gives about 1.995, -45 about 0.0056.
  return std::pow(10., db / 20.);
}

TEST(HmDsModel, DriveReadsTheTableLinearly)
{
  // The table is linear at 3.45 dB per knob unit around 5: 7.3 gives 2.3 * 3.45 = 7.935. Finite
  // knobs outside 0 to 10 clamp to the nearer end, but NaN and both infinities fall to the low
  // end, so +inf gives -17.25 and not +17.25.
  struct Case
  {
    double knob, db;
  } cases[] = {
      {5., 0.},      {0., -17.25}, {10., 17.25},   {2.5, -8.625},  {7.3, 7.935},
      {-3., -17.25}, {12., 17.25}, {kNaN, -17.25}, {kInf, -17.25}, {-kInf, -17.25},
  };
  for (const Case& c : cases)
  {
    HmDsModel m(MakeHmDsProfile());
    m.mDrive = c.knob;
    EXPECT_NEAR(m.DriveDb(), c.db, 1e-12) << c.knob;
    m.ApplyDrive();
    // The stage gain moves against the drive. A signal raised by the drive before the model meets
    // the nonlinearity at x * Db(4.9) whatever the knob says, leaving the reduction aside: at knob
    // 10 the gain is Db(4.9 - 17.25), about 0.24.
    EXPECT_NEAR(m.mHarmonics.mDriveGain, Db(4.9 - c.db), 1e-12) << c.knob;
    EXPECT_NEAR(m.mToggles.mDriveGain, Db(4.9 - c.db), 1e-12) << c.knob;
    EXPECT_NEAR(m.mHarmonics.mDriveDb, c.db, 1e-12) << c.knob;
  }
}

TEST(HmDsModel, KnobMappingAtEndsAndBetween)
{
  // Times are interpolated geometrically between table entries: attack 4.5 lies between 1.50464
  // and 2.33696 ms and gives sqrt of their product, about 1.875, where a linear reading would give
  // 1.921. The last row feeds NaN and a negative knob, which must still give usable times.
  struct Case
  {
    int ratio;
    double attack, release, attackMs, releaseMs;
  } cases[] = {
      {0, 0., 0., 0.136412, 16.8357},
      {0, 10., 10., 8.09427, 578.227},
      {0, 4.5, 4.5, std::sqrt(1.50464 * 2.33696), std::sqrt(86.3363 * 124.098)},
      {4, 0., 10., 0.233408, 453.269},
      {3, 5., 5., 0.818177, 147.104},
      {2, kNaN, -1., 0.00449641, 29.3382},
  };
  for (const Case& c : cases)
  {
    const EnvelopeSettings s = PreparedModel(c.ratio, c.attack, c.release).mEnvelope.mSettings;
    // The tolerance is relative, 1e-11 of the value, because the expected times run from 0.0045 to
    // 578 ms.
    EXPECT_NEAR(s.mAttack1Ms, c.attackMs, 1e-12 * c.attackMs * 10) << c.ratio;
    // Equal times in both followers are what lets AttackAndReleaseFollowTheirTimeConstants compare
    // the envelope with a single exponential.
    EXPECT_EQ(s.mAttack1Ms, s.mAttack2Ms);
    EXPECT_NEAR(s.mFollowerWeight, 0.999, 1e-12);
    EXPECT_NEAR(s.mRelease1Ms, c.releaseMs, 1e-12 * c.releaseMs * 10) << c.ratio;
    EXPECT_EQ(s.mRelease1Ms, s.mRelease2Ms);
    EXPECT_EQ(s.mReleaseRange1, 1000.);
    EXPECT_EQ(s.mReleaseRange2, 1000.);
    EXPECT_EQ(s.mMemoryAmount, 0.);
  }
}

TEST(HmDsModel, StaticReductionAtNamedLevels)
{
  // Between curve points the reading is linear: -10.5 gives the mean of 9.4415 and 10.303. Past
  // the last point it continues with the final slope, so 45 dB adds 5 * 0.8104 to the value at 40.
  // The drive in dB is added to the level before the lookup. The colour offset is subtracted even
  // where the curve gives 0, so the result can be negative, and warmth adds nothing to it.
  struct Case
  {
    int ratio;
    double drive, levelDb;
    bool distortion, saturation, warmth;
    double db;
  } cases[] = {
      {0, 5., -27., false, false, false, 0.018},
      {0, 5., -28., false, false, false, 0.},
      {0, 5., -10.5, false, false, false, 0.5 * (9.4415 + 10.303)},
      {0, 5., 40., false, false, false, 51.6966},
      {0, 5., 45., false, false, false, 51.6966 + 5. * 0.8104},
      {4, 5., -31., false, false, false, 0.044},
      {3, 5., 0., false, false, false, 21.196},
      {1, 10., -17.25, false, false, false, 18.729}, // drive +17.25 dB: read at 0 dB
      {1, 0., 17.25, false, false, false, 18.729},   // drive -17.25 dB
      {0, 5., 0., true, true, false, 18.923 - 2.298427},
      {0, 5., -60., true, true, true, -2.298427},
      {2, 5., -60., false, false, true, 0.},
  };
  for (const Case& c : cases)
  {
    HmDsModel m = PreparedModel(c.ratio, 5., 5., c.drive);
    m.mToggles.mDistortionOn = c.distortion;
    m.mToggles.mSaturationOn = c.saturation;
    m.mToggles.mWarmthOn = c.warmth;
    EXPECT_NEAR(m.StaticGainReduction(c.levelDb), c.db, 1e-9) << c.ratio << " " << c.levelDb;
  }
}

TEST(HmDsModel, SteadySignalSettlesOnTheCurve)
{
  struct Case
  {
    int ratio;
    double peakDb;
  } cases[] = {{0, -27.}, {0, -10.5}, {4, -31.}, {3, 0.}, {2, 12.3}, {1, -40.}};
  for (const Case& c : cases)
  {
    HmDsModel m = PreparedModel(c.ratio, 0., 0.);
    // Process works in place, so the block is refilled before each call; otherwise the compressed
    // output would be compressed again. 250 blocks of 64 frames are a third of a second, enough
    // for the high-pass and the envelope at their fastest knobs to settle.
    Buffers b(2, 64);
    double gr = 0.;
    for (int block = 0; block < 250; ++block)
    {
      FillNyquist(b, Db(c.peakDb), 2);
      gr = m.Process(b.get(), 2, 64);
    }
    EXPECT_NEAR(gr, LookupGainReduction(m.mProfile.mVariants[c.ratio].mCurve, c.peakDb), 1e-6)
        << c.ratio << " " << c.peakDb;
  }
}

TEST(HmDsModel, AttackAndReleaseFollowTheirTimeConstants)
{
  // Warmed up just below the curve, stepped to +6 dBFS: the reduction rises as a one-pole with the
  // attack time; back to silence it decays practically exponentially with the release time.
  struct Case
  {
    int ratio;
    double attack, release;
  } cases[] = {{0, 10., 3.}, {1, 8., 7.}, {4, 10., 0.}};
  for (const Case& c : cases)
  {
    HmDsModel m = PreparedModel(c.ratio, c.attack, c.release);
    const double attackMs = m.mEnvelope.mSettings.mAttack1Ms, releaseMs = m.mEnvelope.mSettings.mRelease1Ms;
    // One frame per call makes the returned reduction that of a single frame, so a time constant
    // can be counted to the sample.
    Buffers b(1, 1);
    double* ch = b.get()[0];
    // Half a second at -45 dB settles the high-pass while the reduction stays at exactly 0.
    // Without it the filter's own onset would mix with the attack being timed. The even count
    // keeps the sign alternating into the next loop.
    for (int n = 0; n < 24000; ++n)
    {
      *ch = n % 2 ? -Db(-45.) : Db(-45.);
      m.Process(b.get(), 1, 1);
    }
    ASSERT_EQ(m.mEnvelope.mOutput, 0.);
    const double target = m.StaticGainReduction(6.);
    // Ratio 0 with attack 10 has 8.09427 ms, or 388.52 frames, rounded to 389; the error of half a
    // frame is far inside the 0.01 tolerance.
    const int attackSamples = static_cast<int>(std::lround(attackMs * kFs / 1000.));
    double gr = 0.;
    for (int n = 0; n < attackSamples; ++n)
    {
      *ch = n % 2 ? -Db(6.) : Db(6.);
      gr = m.Process(b.get(), 1, 1);
    }
    // After one time constant a one-pole has covered 1 - 1/e, about 63.2 %, of the way to its
    // target.
    EXPECT_NEAR(gr / target, 1. - std::exp(-1.), 0.01) << c.ratio;
    for (int n = 0; n < 48000; ++n)
    {
      *ch = n % 2 ? -Db(6.) : Db(6.);
      m.Process(b.get(), 1, 1);
    }
    // The release is measured against the reduction really reached after a further second of
    // signal, not against the computed target.
    const double held = m.mEnvelope.mOutput;
    const int releaseSamples = static_cast<int>(std::lround(releaseMs * kFs / 1000.));
    for (int n = 0; n < releaseSamples; ++n)
    {
      *ch = 0.;
      gr = m.Process(b.get(), 1, 1);
    }
    EXPECT_NEAR(gr / held, std::exp(-1.), 0.01) << c.ratio;
  }
}

TEST(HmDsModel, EachFrameIsCompressedThenShapedThenColoured)
{
  // The model's own stages, run by hand on the gain of each frame, give the model's output.
  HmDsModel m = PreparedModel(2, 1., 4., 8.);
  m.mToggles.mSaturationOn = true;
  m.mToggles.mWarmthOn = true;
  // The copies are taken after Reset and before the first Process, so they start with the model's
  // own filter and ramp states. Any frame processed in between would set them apart for good.
  m.Reset();
  HmDsHarmonics harmonics = m.mHarmonics;
  HmDsToggleStages toggles = m.mToggles;
  test::Noise noise;
  Buffers b(2, 1);
  for (int n = 0; n < 3000; ++n)
  {
    const double x0 = 1.2 * noise(), x1 = 0.4 * noise();
    b.at(0, 0) = x0;
    b.at(1, 0) = x1;
    const double gr = m.Process(b.get(), 2, 1);
    // The comparison below is exact, so the gain has to be formed just as the model forms it: 6 dB
    // of reduction gives 10^-0.3, about 0.501.
    const double g = std::pow(10., gr * -0.05);
    // The ramps move once per frame, ahead of both channels; one call per channel would run the
    // fades at double speed.
    ASSERT_TRUE(toggles.AdvanceRamps());
    ASSERT_EQ(b.at(0, 0), toggles.Process(0, harmonics.Process(0, x0 * g, gr))) << n;
    ASSERT_EQ(b.at(1, 0), toggles.Process(1, harmonics.Process(1, x1 * g, gr))) << n;
  }
  // Guards against a vacuous pass: the signal must have been reduced by more than 3 dB at the end.
  EXPECT_GT(m.mEnvelope.mOutput, 3.);
}

TEST(HmDsModel, ConstantInputIsNotCompressed)
{
  // The jump from silence to 0.9 does pass the sidechain high-pass and may start a reduction. The
  // 4 seconds that follow are about 27 release times of 147 ms, after which the detector hears
  // nothing and the result must be exactly 0.
  HmDsModel m = PreparedModel(3);
  Buffers b(2, 64);
  double gr = 1.;
  for (int block = 0; block < 3000; ++block)
  {
    for (int i = 0; i < 64; ++i)
      b.at(0, i) = b.at(1, i) = 0.9;
    gr = m.Process(b.get(), 2, 64);
  }
  EXPECT_EQ(gr, 0.);
  EXPECT_NEAR(b.at(0, 63), 0.9, 1e-9); // the peaking filter and the DC blocker leave DC as it is
}

TEST(HmDsModel, LinkedDetectorTakesTheLoudestChannel)
{
  // A quiet second channel changes neither the reduction nor the first channel's output.
  HmDsModel stereo = PreparedModel(1), mono = PreparedModel(1);
  test::Noise noise;
  for (int block = 0; block < 40; ++block)
  {
    Buffers s(2, 64), m(1, 64);
    for (int i = 0; i < 64; ++i)
    {
      // One draw feeds both models, so their first channels are identical. Equality is exact, so
      // the second channel must not add reduction even on frames where the first passes near zero.
      s.at(0, i) = m.at(0, i) = 0.9 * noise();
      s.at(1, i) = 0.01 * noise();
    }
    ASSERT_EQ(stereo.Process(s.get(), 2, 64), mono.Process(m.get(), 1, 64));
    ASSERT_EQ(s.data[0], m.data[0]);
  }
  EXPECT_GT(stereo.mEnvelope.mOutput, 5.);
}

TEST(HmDsModel, ChannelAndFrameLimits)
{
  HmDsModel m = PreparedModel();
  // Preset followers show whether time passes. With 0 frames they must hold at 3 and the call
  // still returns 0; with 64 frames and no channels they must fall, yet not reach 0 within 1.3 ms.
  m.mEnvelope.mFollower1 = m.mEnvelope.mFollower2 = 3.;
  Buffers b(9, 64, 0.7);
  EXPECT_EQ(m.Process(b.get(), 2, 0), 0.);
  EXPECT_EQ(m.mEnvelope.mFollower1, 3.);
  EXPECT_EQ(b.at(0, 0), 0.7);

  // No channels: nothing is touched, the envelope releases on silence.
  EXPECT_GT(m.Process(b.get(), 0, 64), 0.);
  EXPECT_LT(m.mEnvelope.mFollower1, 3.);
  EXPECT_EQ(b.at(0, 63), 0.7);

  // Nine channels: the first eight are processed, the ninth is left alone.
  m.Process(b.get(), 9, 64);
  EXPECT_NE(b.at(7, 63), 0.7);
  for (int i = 0; i < 64; ++i)
    ASSERT_EQ(b.at(8, i), 0.7);
}

TEST(HmDsModel, NaNNeverRaisesTheReduction)
{
  HmDsModel m = PreparedModel(2, 0., 0.);
  Buffers b(2, 64);
  for (int block = 0; block < 10; ++block)
  {
    for (int i = 0; i < 64; ++i)
    {
      b.at(0, i) = 0.001 * std::sin(0.1 * i);
      // The other channel stays at -60 dB or below, so any reduction would come from the NaN in
      // the third block. The seven blocks after it check that nothing lingers in the recursive
      // detector states.
      b.at(1, i) = block == 2 && i == 7 ? kNaN : 0.;
    }
    EXPECT_EQ(m.Process(b.get(), 2, 64), 0.) << block;
  }
  EXPECT_EQ(m.mEnvelope.mOutput, 0.);
}

TEST(HmDsModel, InvalidSampleRateKeepsThePreviousOne)
{
  // The model is taken by value, so each run starts from the state passed in and the caller's
  // model can be reused for the next rate.
  const auto output = [](HmDsModel m)
  {
    Buffers b(1, 4096);
    for (int i = 0; i < 4096; ++i)
      b.at(0, i) = test::Sine(0.8, 3000., 48000., i);
    m.Process(b.get(), 1, 4096);
    return b.data[0];
  };
  HmDsModel at48k = PreparedModel(), at44k = PreparedModel();
  at44k.Prepare(44100.);
  for (double bad : {0., -48000., kNaN, kInf})
  {
    // This model gets no knobs and no valid rate, yet must sound like PreparedModel(). That pins
    // the constructor's defaults as well as the 48 kHz it falls back on.
    HmDsModel fresh(MakeHmDsProfile());
    fresh.Prepare(bad);
    EXPECT_EQ(output(fresh), output(at48k)) << bad;
    HmDsModel later = at44k;
    later.Prepare(bad);
    EXPECT_EQ(later.mEnvelope.mSampleRate, 44100.);
    EXPECT_EQ(output(later), output(at44k)) << bad;
  }
}

TEST(HmDsModel, PeakingOnAndOutputLowpassOffAtEveryRate)
{
  for (double fs : {8000., 22050., 44100., 48000., 96000., 192000., 384000.})
  {
    HmDsModel m(MakeHmDsProfile());
    m.Prepare(fs);
    EXPECT_TRUE(m.mHarmonics.mPeakEnabled) << fs;
    EXPECT_FALSE(m.mHarmonics.mOutputLowpassEnabled) << fs;
  }
}

TEST(HmDsModel, SidechainHighpassAtNamedFrequencies)
{
  HmDsModel m = PreparedModel();
  // Only the filter is stepped, so the envelope plays no part. 0.791184 at 53.8617 Hz is about
  // -2.03 dB.
  const auto step = [&](double x) { return m.mSidechainHighpass.Process(0, x); };
  const std::vector<double> ir = test::ImpulseResponse(step, 1 << 16);
  EXPECT_NEAR(test::MagnitudeDbAt(ir, 53.8617, kFs), 20. * std::log10(0.791184), 1e-3);
  EXPECT_NEAR(test::MagnitudeDbAt(ir, 2000., kFs), 0., 0.005);
  EXPECT_LT(test::MagnitudeDbAt(ir, 10., kFs), -28.);
}

TEST(HmDsModel, ColourStagesFadeInOver20Ms)
{
  HmDsModel m = PreparedModel();
  // 20 ms at 48 kHz are 960 frames, or 15 blocks of 64. There is no Reset after the switch is set,
  // so the ramp starts from 0 and stands at 64/960 after the first block. It must land on exactly
  // 1 despite the rounding of the repeated steps.
  EXPECT_EQ(m.mToggles.mRampStep, 1. / 960.);
  m.mToggles.mWarmthOn = true;
  Buffers b(2, 64);
  for (int block = 0; block < 15; ++block)
  {
    FillNyquist(b, 0.1, 2);
    m.Process(b.get(), 2, 64);
    if (block == 14)
    {
      EXPECT_EQ(m.mToggles.mWarmthRamp, 1.); // 960 frames
    }
    else
    {
      EXPECT_NEAR(m.mToggles.mWarmthRamp, (block + 1) * 64 / 960., 1e-12);
    }
  }
}

// Blocks of stereo noise (the second channel quieter) at the given level.
void RunNoise(HmDsModel& m, test::Noise& noise, int blocks, double level)
{
  Buffers b(2, 64);
  for (int block = 0; block < blocks; ++block)
  {
    for (int i = 0; i < 64; ++i)
    {
      b.at(0, i) = level * noise();
      b.at(1, i) = 0.5 * level * noise();
    }
    m.Process(b.get(), 2, 64);
  }
}

// Two models fed the same noise give the same reductions and samples, bit for bit.
void ExpectSameRun(HmDsModel& a, HmDsModel& b, test::Noise& noise)
{
  for (int block = 0; block < 50; ++block)
  {
    Buffers x(2, 64);
    for (int i = 0; i < 64; ++i)
    {
      x.at(0, i) = noise();
      x.at(1, i) = 0.5 * noise();
    }
    // The copy is made before either model runs, because Process overwrites its buffer.
    Buffers y = x;
    ASSERT_EQ(a.Process(x.get(), 2, 64), b.Process(y.get(), 2, 64)) << block;
    ASSERT_EQ(x.data, y.data) << block;
  }
}

TEST(HmDsModel, ResetMatchesAFreshModel)
{
  const auto configured = []
  {
    HmDsModel m = PreparedModel(3, 2.7, 6.2, 7.5);
    m.mToggles.mDistortionOn = m.mToggles.mSaturationOn = m.mToggles.mWarmthOn = true;
    m.Reset();
    return m;
  };
  HmDsModel used = configured();
  test::Noise noise;
  RunNoise(used, noise, 50, 1.5);
  used.Reset();
  HmDsModel fresh = configured();
  ExpectSameRun(used, fresh, noise);
}

TEST(HmDsModel, CopyCarriesTheWholeState)
{
  HmDsModel a = PreparedModel(0, 3., 3.);
  a.mToggles.mSaturationOn = true;
  test::Noise noise;
  RunNoise(a, noise, 20, 1.);
  // The copy is taken mid-run, with filters and followers in motion. As the original runs first in
  // each block, any state still shared between the two would show as a difference.
  HmDsModel copy = a;
  ExpectSameRun(a, copy, noise);
}

HmDsHarmonics PreparedHarmonics(HmDsHarmonicsConfig config = MakeHmDsProfile().mHarmonics)
{
  HmDsHarmonics h(config);
  h.Prepare(kFs);
  return h;
}

TEST(HmDsHarmonics, FirstSampleMatchesTheClosedForm)
{
  HmDsHarmonicsConfig k = MakeHmDsProfile().mHarmonics;
  k.mPeakGainDb = 0.; // peaking filter off
  struct Case
  {
    double x, grDb, driveDb;
  } cases[] = {{0.2, 0., 0.}, {0.9, 12., 0.}, {-1.7, 25., 6.9}, {3., 4., -17.25}};
  // Each case needs a new stage, since the formula holds only for the first sample out of zeroed
  // filters. That sample passes each one-pole low-pass with gain 1 - lp, hence the square, and the
  // DC blocker with exp(-10 pi / fs). The input itself is added unfiltered.
  for (const Case& c : cases)
  {
    HmDsHarmonics h = PreparedHarmonics(k);
    EXPECT_FALSE(h.mPeakEnabled);
    h.SetDrive(c.driveDb);
    const double g = Db(4.9 - c.driveDb), lp = std::exp(-2. * M_PI * k.mLowpassHz / kFs);
    const double u = c.x * g, f = u * k.mDirectAmount + u * (1. - lp) * (1. - lp);
    const double p = ((k.mAbsSquareAmount + k.mAbsSquareAmountPerDb * c.grDb) * f * std::fabs(f) +
                      (k.mSquareAmount + k.mSquareAmountPerDb * c.grDb) * f * f + k.mCubeAmount * f * f * f) /
                     g;
    EXPECT_NEAR(h.Process(0, c.x, c.grDb), c.x + p * std::exp(-10. * M_PI / kFs), 1e-12) << c.x;
  }
}

TEST(HmDsHarmonics, SecondHarmonicGrowsWithTheReduction)
{
  // Only f^2 makes even harmonics: of f = F sin(wt) it leaves (weight) F^2/2 at 2w, divided by the
  // drive compensation g and passed by the DC blocker.
  HmDsHarmonicsConfig k = MakeHmDsProfile().mHarmonics;
  k.mPeakGainDb = 0.;
  const double hz = 1000., a = 0.3, w = 2. * M_PI * hz / kFs, g = Db(4.9);
  const double lp = std::exp(-2. * M_PI * k.mLowpassHz / kFs), dc = std::exp(-10. * M_PI / kFs);
  // z is the delay of one sample at the test frequency, z2 the same at its second harmonic. They
  // turn the filter recursions into steady-state gains.
  const std::complex<double> z = std::polar(1., -w), z2 = std::polar(1., -2. * w);
  const std::complex<double> lowpass = (1. - lp) / (1. - lp * z);
  const double big = a * g * std::abs(k.mDirectAmount + lowpass * lowpass);
  const double dcGain = std::abs(dc * (1. - z2) / (1. - dc * z2));
  for (double grDb : {0., 12., 30.})
  {
    HmDsHarmonics h = PreparedHarmonics(k);
    std::vector<double> y(48000);
    for (int n = 0; n < 48000; ++n)
      y[n] = h.Process(0, test::Sine(a, hz, kFs, n), grDb);
    // The first half second holds the filters' onset and is dropped. The rest spans 1000 whole
    // cycles of 2 kHz, so the measured component does not leak.
    const std::vector<double> tail(y.begin() + 24000, y.end());
    const double expected = (k.mSquareAmount + k.mSquareAmountPerDb * grDb) * big * big / 2. / g * dcGain;
    EXPECT_NEAR(test::ComponentAmplitude(tail, 2. * hz, kFs), expected, 1e-3 * expected) << grDb;
  }
}

TEST(HmDsHarmonics, PeakingFilterAtNamedFrequencies)
{
  // A tiny impulse keeps the shaped part negligible: what is left is the broad peaking lift.
  HmDsHarmonics h = PreparedHarmonics();
  // With an input of 1e-9 the square terms are smaller than the linear path by about that factor
  // again. Scaling back by 1e9 leaves the linear response.
  const auto step = [&](double x) { return h.Process(0, 1e-9 * x, 0.) * 1e9; };
  // The lift is 0 dB at DC but already 0.93 dB at 5 Hz, so its lower edge lies very low and decays
  // slowly. 2^20 samples, about 22 seconds, let it ring out.
  const std::vector<double> ir = test::ImpulseResponse(step, 1 << 20);
  struct Case
  {
    double hz, db, tolerance;
  } cases[] = {{0., 0., 0.01},      {5., 0.93, 0.03},     {100., 0.93, 0.02},
               {1000., 0.93, 0.02}, {10000., 0.36, 0.02}, {24000., 0., 0.005}};
  for (const Case& c : cases)
    EXPECT_NEAR(test::MagnitudeDbAt(ir, c.hz, kFs), c.db, c.tolerance) << c.hz;
}
} // namespace
} // namespace skelvane
