// The RA-DE calibration holds the numbers it was built from: where each curve starts, values at named
// levels, monotonic curves with their equal-step tails, the knob tables of every ratio, the drive
// table, and every single value of the harmonic and colour stages.
#include "HmDsProfile.h"

#include <gtest/gtest.h>

namespace skelvane
{
namespace
{
// Curves hold one point per whole dB from -80 up, so -27 dB is index 53, 0 dB is 80 and +40 dB is
// 120, the last point. The cast drops fractions, so pass whole levels.
int Index(double levelDb)
{
  return static_cast<int>(levelDb - kCurveLowDb);
}

// One row of expected values per ratio: the level and value of the first point above zero, the
// curve at 0 and +40 dB, its last step, and both ends of the attack and release tables in
// milliseconds.
struct HmDsVariantCase
{
  const char* name;
  double firstDb, first, at0, at40, lastStep;
  double attackFirst, attackLast, releaseFirst, releaseLast;
};

// Rows follow the index of the profile's variants, so ratio "2" stands last, after "Nuke". Its
// curve starts 4 dB earlier than the others. A reordered profile needs the same order here.
const HmDsVariantCase kVariants[] = {
    {"4", -27., 0.018, 18.923, 51.6966, 0.8104, 0.136412, 8.09427, 16.8357, 578.227},
    {"6", -27., 0.018, 18.729, 54.2934, 0.8861, 0.0120996, 10.573, 13.3164, 792.671},
    {"10", -27., 0.018, 21.851, 59.4292, 0.9337, 0.00449641, 4.00368, 29.3382, 350.275},
    {"Nuke", -27., 0.018, 21.196, 59.7917, 0.9593, 0.011432, 7.23181, 25.1554, 673.813},
    {"2", -31., 0.044, 16.929, 48.2008, 0.8075, 0.233408, 10.5781, 16.3059, 453.269},
};

TEST(HmDsCalibration, CurvesOfEveryRatio)
{
  const HmDsProfile p = MakeHmDsProfile();
  for (int r = 0; r < kHmDsRatioCount; ++r)
  {
    const HmDsVariantCase& e = kVariants[r];
    const GainReductionCurve& c = p.mVariants[r].mCurve;
    // For a start at -27 dB this covers -80 to -28 dB, all of which must be exactly 0.
    for (int k = 0; k < Index(e.firstDb); ++k)
      ASSERT_EQ(c[k], 0.) << e.name << " at " << k - 80;
    EXPECT_EQ(c[Index(e.firstDb)], e.first) << e.name;
    EXPECT_EQ(c[Index(0.)], e.at0) << e.name;
    EXPECT_EQ(c[120], e.at40) << e.name;
    // Equal neighbours are allowed, because some curves repeat a value near their start.
    for (int k = 1; k < kCurvePoints; ++k)
      EXPECT_GE(c[k], c[k - 1]) << e.name << " at " << k - 80;
    // From +12 dB on the curve climbs in equal steps (to the calibration's last digit).
    for (int k = Index(12.); k < kCurvePoints; ++k)
      EXPECT_NEAR(c[k] - c[k - 1], e.lastStep, 2e-4) << e.name << " at " << k - 80;
    // The final step gets a far tighter tolerance than the rest of the tail.
    EXPECT_NEAR(c[120] - c[119], e.lastStep, 1e-9) << e.name;
  }
  // Repeated neighbours and irregular first steps are stored as they stand.
  EXPECT_EQ(p.mVariants[1].mCurve[Index(-26.)], 0.018);
  EXPECT_EQ(p.mVariants[3].mCurve[Index(-24.)], 0.05);
  EXPECT_EQ(p.mVariants[3].mCurve[Index(-25.)], 0.05);
  EXPECT_EQ(p.mVariants[2].mCurve[Index(-10.)], 12.375);
  EXPECT_EQ(p.mVariants[4].mCurve[Index(-1.)], 15.9485);
}

TEST(HmDsCalibration, KnobTablesOfEveryRatio)
{
  const HmDsProfile p = MakeHmDsProfile();
  for (int r = 0; r < kHmDsRatioCount; ++r)
  {
    const HmDsVariantCase& e = kVariants[r];
    const HmDsRatioVariant& v = p.mVariants[r];
    EXPECT_EQ(v.mAttack1Ms[0], e.attackFirst) << e.name;
    EXPECT_EQ(v.mAttack1Ms[10], e.attackLast) << e.name;
    EXPECT_EQ(v.mReleaseMs[0], e.releaseFirst) << e.name;
    EXPECT_EQ(v.mReleaseMs[10], e.releaseLast) << e.name;
    // Both attack followers share one table, and 0.999 of the weight goes to one of them at all
    // positions.
    EXPECT_EQ(v.mAttack1Ms, v.mAttack2Ms) << e.name;
    for (int i = 0; i < 11; ++i)
      EXPECT_EQ(v.mFollowerWeight[i], 0.999) << e.name;
    // Position 0 is the fastest attack and release, 10 the slowest.
    for (int i = 1; i < 11; ++i)
    {
      EXPECT_GT(v.mAttack1Ms[i], v.mAttack1Ms[i - 1]) << e.name << " at " << i;
      EXPECT_GT(v.mReleaseMs[i], v.mReleaseMs[i - 1]) << e.name << " at " << i;
    }
  }
  // The checks above cover only the ends and the order, so a wrong middle value that still rises
  // would pass them; one inner entry per ratio is compared as well.
  EXPECT_EQ(p.mVariants[0].mAttack1Ms[5], 2.33696);
  EXPECT_EQ(p.mVariants[1].mReleaseMs[4], 115.317);
  EXPECT_EQ(p.mVariants[2].mAttack2Ms[3], 0.09643);
  EXPECT_EQ(p.mVariants[3].mReleaseMs[7], 278.432);
  EXPECT_EQ(p.mVariants[4].mAttack1Ms[8], 8.38289);
}

TEST(HmDsCalibration, DriveTableAndSidechain)
{
  const HmDsProfile p = MakeHmDsProfile();
  // Position 5 is neutral and a position is worth 3.45 dB: 0 gives -17.25 dB, 7 gives 6.9 dB and
  // 10 gives +17.25 dB. The tolerance absorbs the rounding of the product, while the centre must
  // be exactly 0.
  for (int i = 0; i < 11; ++i)
    EXPECT_NEAR(p.mDriveTableDb[i], 3.45 * (i - 5), 1e-12) << i;
  EXPECT_EQ(p.mDriveTableDb[5], 0.);
  EXPECT_EQ(p.mSidechainHighpassHz, 53.8617);
  EXPECT_EQ(p.mSidechainHighpassQ, 0.791184);
}

TEST(HmDsCalibration, HarmonicAndColourSettings)
{
  const HmDsProfile p = MakeHmDsProfile();
  const HmDsHarmonicsConfig& h = p.mHarmonics;
  // This list and the expected one are matched by position alone, so a new setting has to go into
  // both at the same place and into the loop's count.
  const double harmonics[] = {
      h.mSquareAmount, h.mSquareAmountPerDb, h.mAbsSquareAmount, h.mAbsSquareAmountPerDb,
      h.mLowpassHz,    h.mDirectAmount,      h.mPeakGainDb,      h.mPeakHz,
      h.mPeakQ,        h.mOutputLowpassHz,   h.mOutputLowpassQ,  h.mReferenceDb,
      h.mCubeAmount};
  const double harmonicsExpected[] = {0.0278695, 0.0031378,  0.0800456, 0.023196, 73.9876, 0.480935, 0.944017,
                                      80.6657,   0.00871112, 24758.8,   35308.4,  4.9,     0.374193};
  for (int i = 0; i < 13; ++i)
    EXPECT_EQ(harmonics[i], harmonicsExpected[i]) << i;

  const HmDsToggleConfig& t = p.mToggles;
  // Distortion comes first here and in the expected rows; a failure prints 0 for distortion or 1
  // for saturation, then the setting's position.
  const ShaperConfig* shapers[] = {&t.mDistortion, &t.mSaturation};
  const double shaperExpected[2][7] = {
      {1.8378, 298.144, 1.99952, 0.000387391, 0.00391673, 0.00218102, 0.0178695},
      {0.460627, 161.96, 1.56933, 0.00043843, 0.0796413, 0.0447892, 0.265856},
  };
  for (int s = 0; s < 2; ++s)
  {
    const ShaperConfig& c = *shapers[s];
    const double actual[] = {c.mGainDb,          c.mLowpassHz,  c.mDirectAmount, c.mSquareAmount,
                             c.mAbsSquareAmount, c.mCubeAmount, c.mFourthAmount};
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(actual[i], shaperExpected[s][i]) << s << " " << i;
  }
  const double rest[] = {t.mWarmthGainDb,        t.mWarmthHz,           t.mWarmthQ, t.mReferenceDb,
                         t.mDistortionThreshold, t.mSaturationThreshold};
  const double restExpected[] = {-6.56804, 4702.73, 0.420781, 4.9, 1.5, 1.};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(rest[i], restExpected[i]) << i;
}
} // namespace
} // namespace skelvane
