// The calibration records hold the numbers they were built from: counts, the levels where curves
// start, values at named levels, monotonic curves, tails and slopes, and a value of every table.
#include "Hm3aProfile.h"
#include "Hm76Profile.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace skelvane
{
namespace
{
// Curves hold one point per whole dB from -80 up, so -43 dB is index 37 and 40 dB is index 120,
// the last. The range is not checked, and a fraction would be cut off.
int Index(double levelDb)
{
  return static_cast<int>(levelDb - kCurveLowDb);
}

// Equal neighbours pass, since the curves have flat stretches: the zeros at the start and, in
// some, plateaus or a level tail.
void ExpectNonDecreasing(const GainReductionCurve& c, const char* name)
{
  for (int k = 1; k < kCurvePoints; ++k)
    EXPECT_GE(c[k], c[k - 1]) << name << " at " << k - 80 << " dB";
}

// The numbers expected of one ratio: the last level that still reads zero and the value one dB
// above it, the last listed point before the evenly stepped tail, the end of the curve at 40 dB,
// and samples of the time tables.
struct Hm76VariantCase
{
  const char* name;
  int lastZeroDb;
  double first, lastListedDb, lastListed, at40, attack1First, release2Last, memoryAmount, memoryMs;
};

// The rows stand in the order of the profile's variants, because one index reads both.
const Hm76VariantCase kHm76Variants[] = {
    {"4", -32, 0.0815, 8., 28.5546, 48.8586, 1.01564, 48.7747, 0.00045679, 11689.7},
    {"8", -30, 0.037875, 8., 29.9902, 52.9342, 0.705411, 466.475, 0.0277382, 2785.24},
    {"12", -28, 0.253, 8., 31.2075, 55.5915, 0.478766, 649.417, 0.0264161, 830.949},
    {"20", -26, 0.6895, 8., 31.2466, 56.6706, 0.324941, 904.106, 0.025157, 247.905},
    {"All", -32, 0.350375, 6., 32.8243, 32.8243, 0.324941, 1.75873, 0.025157, 247.905},
};

TEST(Hm76Calibration, CurvesAndTablesOfEveryRatio)
{
  const Hm76Profile p = MakeHm76Profile();
  EXPECT_EQ(p.mDetectorOffsetDb, -9.);
  for (int r = 0; r < kHm76RatioCount; ++r)
  {
    const Hm76VariantCase& e = kHm76Variants[r];
    const RatioVariant& v = p.mVariants[r];
    // For "4" this covers indices 0 to 48, which is -80 to -32 dB. The zeros are exact, so no
    // trace of reduction is allowed below the curve.
    for (int k = 0; k <= Index(e.lastZeroDb); ++k)
      EXPECT_EQ(v.mCurve[k], 0.) << e.name;
    EXPECT_EQ(v.mCurve[Index(e.lastZeroDb) + 1], e.first) << e.name;
    EXPECT_EQ(v.mCurve[Index(e.lastListedDb)], e.lastListed) << e.name;
    // The end is reached from the last listed point in even steps, for "4" 28.5546 + 32 * 0.6345 =
    // 48.8586, so rounding is allowed here, while listed values must match exactly.
    EXPECT_NEAR(v.mCurve[120], e.at40, 1e-9) << e.name;
    ExpectNonDecreasing(v.mCurve, e.name);
    EXPECT_EQ(v.mAttack1Ms[0], e.attack1First) << e.name;
    EXPECT_EQ(v.mRelease2Ms[6], e.release2Last) << e.name;
    EXPECT_EQ(v.mMemoryAmount, e.memoryAmount) << e.name;
    EXPECT_EQ(v.mMemoryMs, e.memoryMs) << e.name;
    for (int i = 1; i < 7; ++i)
    {
      // Position 7 is the fastest attack and release.
      EXPECT_LT(v.mAttack1Ms[i], v.mAttack1Ms[i - 1]) << e.name;
      EXPECT_LT(v.mAttack2Ms[i], v.mAttack2Ms[i - 1]) << e.name;
      EXPECT_LT(v.mRelease1Ms[i], v.mRelease1Ms[i - 1]) << e.name;
      EXPECT_LT(v.mRelease2Ms[i], v.mRelease2Ms[i - 1]) << e.name;
    }
    EXPECT_EQ(v.mReleaseRange1, v.mReleaseRange2) << e.name;
  }
}

TEST(Hm76Calibration, TailsContinueInEqualSteps)
{
  const Hm76Profile p = MakeHm76Profile();
  // The rise per dB of each ratio's tail, in variant order. The last one is level, so its value at
  // 9 dB is also its value at 40 dB.
  const double steps[] = {0.6345, 0.717, 0.762, 0.7945, 0.};
  const double at9[] = {29.1891, 30.7072, 31.9695, 32.0411, 32.8243};
  for (int r = 0; r < kHm76RatioCount; ++r)
  {
    const GainReductionCurve& c = p.mVariants[r].mCurve;
    EXPECT_NEAR(c[Index(9.)], at9[r], 1e-9) << r;
    // The point at 9 dB was pinned above, and each step from there is checked, so together they
    // fix the whole tail up to 40 dB.
    for (int k = Index(10.); k < kCurvePoints; ++k)
      EXPECT_NEAR(c[k] - c[k - 1], steps[r], 1e-9) << r << " at " << k - 80;
  }
  // Tables that the Part gives row by row: a sample of each, in its variant.
  EXPECT_EQ(p.mVariants[0].mFollowerWeight[4], 0.701567);
  EXPECT_EQ(p.mVariants[1].mReleaseRange1[6], 7.91918);
  EXPECT_EQ(p.mVariants[2].mRelease1Ms[3], 462.423);
  EXPECT_EQ(p.mVariants[3].mAttack2Ms[6], 0.862024);
  EXPECT_EQ(p.mVariants[4].mRelease1Ms[6], 0.580075);
}

TEST(Hm76Calibration, HarmonicSettings)
{
  const Hm76HarmonicsConfig h = MakeHm76Profile().mHarmonics;
  // Both arrays must list the settings in the same order, because they are compared by index and a
  // failure prints only that index.
  const double expected[] = {0.116335, 91.8021,  0.229472, 61.7891, -0.380405,
                             45.1286,  0.470226, 47163.8,  0.489427};
  const double actual[] = {h.mSquareAmount, h.mHighpassHz,      h.mAbsSquareAmount,
                           h.mLowpassHz,    h.mPeakGainDb,      h.mPeakHz,
                           h.mPeakQ,        h.mOutputLowpassHz, h.mOutputLowpassQ};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(actual[i], expected[i]) << i;
}

TEST(Hm3aCalibration, CurvesStartAt43BelowAndEndAsStated)
{
  const Hm3aProfile comp = MakeHm3aCompProfile(), limit = MakeHm3aLimitProfile();
  for (const Hm3aProfile* p : {&comp, &limit})
  {
    // Indices 0 to 36 are -80 to -44 dB, so the first reduction appears at -43 dB in both modes.
    for (int k = 0; k < 37; ++k)
      EXPECT_EQ(p->mCurve[k], 0.);
    EXPECT_EQ(p->mCurve[Index(-43.)], 0.0125);
    ExpectNonDecreasing(p->mCurve, p == &comp ? "Comp" : "Limit");
  }
  EXPECT_EQ(comp.mCurve[Index(-33.)], 4.41181);
  // Comp has two plateaus, from -5 to -4 dB and from -3 to -2 dB. They are part of the data, which
  // is why the curve is only required not to fall.
  EXPECT_EQ(comp.mCurve[Index(-5.)], 26.1912);
  EXPECT_EQ(comp.mCurve[Index(-4.)], 26.1912);
  EXPECT_EQ(comp.mCurve[Index(-3.)], 27.6684);
  EXPECT_EQ(comp.mCurve[Index(-2.)], 27.6684);
  EXPECT_EQ(comp.mCurve[Index(16.)], 35.963);
  EXPECT_EQ(comp.mCurve[120], 37.714);
  // Comp is still rising slightly at its upper end, unlike Limit.
  EXPECT_NEAR(comp.mCurve[120] - comp.mCurve[119], 0.0238, 1e-9);
  EXPECT_EQ(limit.mCurve[Index(-33.)], 5.02625);
  EXPECT_EQ(limit.mCurve[Index(7.)], 33.9135);
  // Equal values at 22, 39 and 40 dB, on a curve that never falls, mean that Limit stays level
  // over that whole stretch.
  EXPECT_EQ(limit.mCurve[Index(22.)], 36.243);
  EXPECT_EQ(limit.mCurve[120], 36.243);
  EXPECT_EQ(limit.mCurve[119], 36.243);
}

TEST(Hm3aCalibration, ModeValuesAndSharedTables)
{
  const Hm3aProfile comp = MakeHm3aCompProfile(), limit = MakeHm3aLimitProfile();
  // Pointers to members let one row check the same field in both profiles. Only the two memory
  // values differ between the modes.
  struct Case
  {
    const char* name;
    double Hm3aProfile::*field;
    double comp, limit;
  } singles[] = {
      {"offset", &Hm3aProfile::mDetectorOffsetDb, 17.6, 17.6},
      {"shelf dB", &Hm3aProfile::mSidechainShelfDb, 2.87148, 2.87148},
      {"shelf Hz", &Hm3aProfile::mSidechainShelfHz, 1182.4, 1182.4},
      {"shelf Q", &Hm3aProfile::mSidechainShelfQ, 0.419025, 0.419025},
      {"memory", &Hm3aProfile::mMemoryAmount, 0.000044171, 0.0000647404},
      {"memory ms", &Hm3aProfile::mMemoryMs, 0.0000616351, 0.000102327},
  };
  for (const Case& c : singles)
  {
    EXPECT_EQ(comp.*c.field, c.comp) << c.name;
    EXPECT_EQ(limit.*c.field, c.limit) << c.name;
  }
  // These tables have one entry per knob position, but each holds a single number throughout, so
  // one value per mode describes a whole table.
  struct TableCase
  {
    const char* name;
    KnobTable11 Hm3aProfile::*table;
    double comp, limit;
  } tables[] = {
      {"attack 1", &Hm3aProfile::mAttack1Ms, 5.86025, 6.78617},
      {"attack 2", &Hm3aProfile::mAttack2Ms, 88.8614, 96.8944},
      {"weight", &Hm3aProfile::mFollowerWeight, 0.857631, 0.787953},
      {"range 1", &Hm3aProfile::mReleaseRange1, 312621000., 1001860000.},
      {"release 1", &Hm3aProfile::mRelease1Ms, 80.5333, 61.0132},
      {"range 2", &Hm3aProfile::mReleaseRange2, 3116.69, 2909.77},
      {"release 2", &Hm3aProfile::mRelease2Ms, 2679.44, 981.957},
  };
  for (const TableCase& t : tables)
    for (int i = 0; i < 11; ++i)
    {
      EXPECT_EQ((comp.*t.table)[i], t.comp) << t.name;
      EXPECT_EQ((limit.*t.table)[i], t.limit) << t.name;
    }
  EXPECT_EQ(comp.mPeakReductionTable, limit.mPeakReductionTable);
  EXPECT_EQ(comp.mPeakReductionTable[0], -200.);
  EXPECT_EQ(comp.mPeakReductionTable[5], -20.1987);
  EXPECT_EQ(comp.mPeakReductionTable[10], 0.);
  // Turning the knob up must raise the level added to the detector at every step, from -200 dB to
  // 0.
  for (int i = 1; i < 11; ++i)
    EXPECT_GT(comp.mPeakReductionTable[i], comp.mPeakReductionTable[i - 1]);
  // Gathers the settings in an array, so that one comparison covers them all. The order must be
  // that of the expected values below.
  const auto fields = [](const Hm3aHarmonicsConfig& h)
  {
    return std::array{
        h.mLowpassHz,       h.mHighpassHz,     h.mHighpassAmount, h.mSquareAmount, h.mAbsSquareAmount,
        h.mReductionAmount, h.mInputLowpassHz, h.mPeakGainDb,     h.mPeakHz,       h.mPeakQ};
  };
  const std::array expected = {36.5593,  5278.2,  0.19397, 0.269886, 1.29856,
                               0.159715, 14.7198, 1.35566, 18420.,   0.440407};
  EXPECT_EQ(fields(comp.mHarmonics), expected);
  EXPECT_EQ(fields(limit.mHarmonics), expected);
}
} // namespace
} // namespace skelvane

namespace skelvane
{
namespace
{
// FlatStartPeak gives a peak below which the curve lookup can be skipped, as it would read exactly
// 0. The test checks both sides: nothing below the threshold reads above 0, and just over it the
// reduction begins.
TEST(FlatStartPeak, BelowItTheLookupReadsTheFlatStart)
{
  const Hm76Profile hm76 = MakeHm76Profile();
  const Hm3aProfile comp = MakeHm3aCompProfile();
  struct Case
  {
    const GainReductionCurve* curve;
    double offsetDb;
  };
  // The cases point into the two profiles above, which therefore have to outlive this list.
  std::vector<Case> cases;
  for (const RatioVariant& v : hm76.mVariants)
    cases.push_back({&v.mCurve, -9.});
  // The knob's value adds to the detector offset, so the comp curve is tried with offsets from
  // 17.6 - 200 = -182.4 dB up to 17.6 dB.
  for (double pr : comp.mPeakReductionTable)
    cases.push_back({&comp.mCurve, 17.6 + pr});
  cases.push_back({&comp.mCurve, 300.}); // even silence reads above the flat start
  for (const Case& c : cases)
  {
    // For ratio "4" the last zero is at -32 dB and the offset is -9 dB, so the threshold lies near
    // a peak of -23 dB.
    const double threshold = FlatStartPeak(*c.curve, c.offsetDb);
    // The uneven step makes the peaks fall between the curve's points as well as close to them.
    for (double db = -260.; db < 60.; db += 0.0137)
    {
      const double peak = std::pow(10., db / 20.);
      if (peak < threshold)
      {
        // Asserted rather than expected, so that a wrong threshold stops at the first of thousands
        // of levels.
        ASSERT_EQ(LookupGainReduction(*c.curve, PeakToLevelDb(peak) + c.offsetDb), 0.)
            << db << " " << c.offsetDb;
      }
    }
    // A peak 1 % higher is about 0.09 dB up, and 0.02 dB is added to that. Reduction must show by
    // then, so a threshold that is merely low enough does not pass.
    EXPECT_GT(LookupGainReduction(*c.curve, PeakToLevelDb(threshold * 1.01) + c.offsetDb + 0.02), 0.)
        << c.offsetDb;
  }
  // A threshold of 0 means that no peak lies below it, so the lookup is never skipped.
  EXPECT_EQ(FlatStartPeak(comp.mCurve, 300.), 0.);
}
} // namespace
} // namespace skelvane
