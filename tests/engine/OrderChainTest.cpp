/*
 * Runs the chain's two slots and checks them against copies of the models they hold, fed the same
 * signal outside the chain. MakeChain builds a settled chain, a test copies the models it needs
 * before the block under comparison, and Fill then drives both sides block by block, so filters
 * and followers advance together. The left slot crossfades between two models, each wrapped in a
 * drive gain per frame; the other slot runs a Comp and a Limit instance. Results are compared
 * within a tolerance where the slot's kernels meet the models' scalar processing, and bit for bit
 * in tests that expect identical arithmetic.
 */
#include "OrderChain.h"
#include "KernelPath.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace skelvane
{
namespace
{
using test::Buffers;
constexpr double kFs = 48000.;
// A full fade takes 960 frames. Expectations such as 64/960 and the landing in block 14 also rest
// on kSubBlock being 64, so changing either constant means reworking them.
constexpr double kStep = 1. / 960.;

struct Profiles
{
  Hm76Profile hm76 = MakeHm76Profile();
  Hm3aProfile comp = MakeHm3aCompProfile();
  Hm3aProfile limit = MakeHm3aLimitProfile();
  HmDsProfile hmDs = MakeHmDsProfile();
};

const Profiles& SharedProfiles()
{
  // Built on first use and kept until the program ends, so a chain may hold references to the
  // profiles or copy them.
  static const Profiles p;
  return p;
}

EngineSettings Compressing()
{
  EngineSettings s;
  s.driveDb = 0.;
  s.peakReduction = 8.;
  // Knob 6 is 3.45 dB, a gain of about 1.49, while the DI-76 drive stays at 1. Swapping the two
  // gain arrays would therefore show.
  s.hmDsDrive = 6.;
  return s;
}

// A chain prepared at 48 kHz with the settings applied and every ramp settled.
std::unique_ptr<OrderChain> MakeChain(const EngineSettings& s)
{
  const Profiles& p = SharedProfiles();
  auto chain = std::make_unique<OrderChain>(p.hm76, p.comp, p.limit, p.hmDs);
  chain->Prepare(kFs);
  // A null pointer means there are no earlier settings to compare with. SnapRamps has to come
  // after this call, which sets the ramps' targets; otherwise the first 960 frames would still be
  // fading.
  chain->ApplySettings(s, nullptr, kStep);
  chain->SnapRamps();
  return chain;
}

struct Drives
{
  std::array<double, kSubBlock> hm76, hmDs;
  explicit Drives(const OrderChain& chain, const EngineSettings& s)
  {
    hm76.fill(std::pow(10., s.driveDb / 20.));
    // The RA-DE gain is read from the chain's own model, so the chain must already have taken its
    // settings.
    hmDs.fill(std::pow(10., chain.mHmDs.DriveDb() / 20.));
  }
};

// The chains run the slots' block kernels, whose log10, powers of ten and expm1 are not the C library's
// own: against the models' scalar processing they agree to 1e-12, relative to the value (or to full
// scale, for values below it).
constexpr double kKernelTolerance = 1e-12;

::testing::AssertionResult Close(double a, double b)
{
  // For b = 0.01 the bound is 1e-12, for b = 20 it is 2e-11. A NaN on either side fails, because
  // the comparison is then false.
  if (std::fabs(a - b) <= kKernelTolerance * std::max(std::fabs(b), 1.))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " and " << b << " differ by " << a - b;
}

::testing::AssertionResult Close(const Buffers& a, const Buffers& b)
{
  for (std::size_t c = 0; c < a.data.size(); ++c)
    for (std::size_t i = 0; i < a.data[c].size(); ++i)
      if (!Close(a.data[c][i], b.data[c][i]))
        return Close(a.data[c][i], b.data[c][i]) << " at channel " << c << ", frame " << i;
  return ::testing::AssertionSuccess();
}

void Fill(Buffers& b, long block)
{
  for (int i = 0; i < kSubBlock; ++i)
  {
    // Counting frames from the block number keeps the sines continuous from block to block, so no
    // jump excites the detectors.
    const long n = block * kSubBlock + i;
    b.at(0, i) = test::Sine(0.8, 220., kFs, n) + test::Sine(0.1, 3100., kFs, n);
    b.at(1, i) = test::Sine(0.6, 330., kFs, n);
  }
}

TEST(OrderChain, SettledLeftSlotIsDi76WithItsDriveAround)
{
  const EngineSettings s = Compressing();
  auto chain = MakeChain(s);
  // The reference is a copy taken before the first block, so it starts with the same mapping and
  // the same state as the model inside the chain.
  Hm76Model reference = chain->mHm76;
  const Drives d(*chain, s);
  for (long block = 0; block < 40; ++block)
  {
    Buffers b(2, kSubBlock);
    Fill(b, block);
    Buffers r = b;
    const double gr = chain->ProcessLeftSlot(b.get(), 2, kSubBlock, d.hm76.data(), d.hmDs.data());
    EXPECT_TRUE(Close(gr, ProcessHm76WithDrive(r.get(), 2, kSubBlock, d.hm76.data(), reference)));
    ASSERT_TRUE(Close(b, r)) << block;
  }
}

TEST(OrderChain, DriveWrapsEachLeftModelWithItsStages)
{
  // x * g[i], then the model with its harmonic (and colour) stages, then / g[i], with g per frame.
  EngineSettings s = Compressing();
  s.distortion = s.warmth = true;
  auto chain = MakeChain(s);
  std::array<double, kSubBlock> g;
  for (int i = 0; i < kSubBlock; ++i)
    g[i] = 0.5 + i / 32.;
  Hm76Model hm76 = chain->mHm76;
  auto hmDs = std::make_unique<HmDsModel>(chain->mHmDs);
  for (long block = 0; block < 20; ++block)
  {
    Buffers a(2, kSubBlock);
    Fill(a, block);
    Buffers b = a, ra = a, rb = a;
    const double grA = ProcessHm76WithDrive(a.get(), 2, kSubBlock, g.data(), chain->mHm76);
    const double grB = ProcessHmDsWithDrive(b.get(), 2, kSubBlock, g.data(), chain->mHmDs);
    for (Buffers* r : {&ra, &rb})
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kSubBlock; ++i)
          r->at(c, i) *= g[i];
    // The DI-76 compresses the whole block first and then shapes it as a separate step, whereas
    // Process of the RA-DE model does both.
    EXPECT_EQ(grA, hm76.Compress(ra.get(), 2, kSubBlock));
    hm76.mHarmonics.Process(ra.get(), 2, kSubBlock);
    EXPECT_EQ(grB, hmDs->Process(rb.get(), 2, kSubBlock));
    for (Buffers* r : {&ra, &rb})
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kSubBlock; ++i)
          r->at(c, i) /= g[i];
    // The samples must match exactly, so the drive has to be undone by division; multiplying by 1
    // / g would round differently.
    ASSERT_EQ(a.data, ra.data) << block;
    ASSERT_EQ(b.data, rb.data) << block;
  }
}

// No drive stands for a drive of exactly 1 at every frame: in the slot on both kernel paths, with both
// left models heard (mid-switch), and in the models' own processing.
TEST(OrderChain, NoDriveIsAUnityDrive)
{
  // The kernel path is shared by the whole program, so it is put back after the loop for whatever
  // runs next.
  const KernelPath previous = ActiveKernelPath();
  EngineSettings s = Compressing();
  s.distortion = true;
  std::array<double, kSubBlock> ones;
  ones.fill(1.);
  for (const KernelPath path : {KernelPath::Baseline, KernelPath::Avx2Fma})
    for (const int channels : {1, 2})
    {
      if (!KernelPathAvailable(path))
        continue;
      SetKernelPath(path);
      auto withOnes = MakeChain(s), withNone = MakeChain(s);
      // Both chains are built settled on the DI-76 and then sent towards RA-DE. The flag goes back
      // to false so that the next pass builds its chains on the DI-76 again.
      s.leftIsHmDs = true;
      withOnes->ApplySettings(s, nullptr, kStep);
      withNone->ApplySettings(s, nullptr, kStep);
      s.leftIsHmDs = false;
      // 8 blocks are 512 of the 960 fade frames, so both models are heard throughout and each of
      // the two null gains is put to use.
      for (long block = 0; block < 8; ++block)
      {
        Buffers a(2, kSubBlock);
        Fill(a, block);
        Buffers b = a;
        const double grA = withOnes->ProcessLeftSlot(a.get(), channels, kSubBlock, ones.data(), ones.data());
        const double grB = withNone->ProcessLeftSlot(b.get(), channels, kSubBlock, nullptr, nullptr);
        EXPECT_EQ(grA, grB) << channels << " channels, block " << block;
        ASSERT_EQ(a.data, b.data) << channels << " channels, block " << block;
      }
    }
  SetKernelPath(previous);
  auto withOnes = MakeChain(s), withNone = MakeChain(s);
  Buffers a(2, kSubBlock);
  Fill(a, 0);
  Buffers b = a, c = a, d = a;
  EXPECT_EQ(ProcessHm76WithDrive(a.get(), 2, kSubBlock, ones.data(), withOnes->mHm76),
            ProcessHm76WithDrive(b.get(), 2, kSubBlock, nullptr, withNone->mHm76));
  EXPECT_EQ(ProcessHmDsWithDrive(c.get(), 2, kSubBlock, ones.data(), withOnes->mHmDs),
            ProcessHmDsWithDrive(d.get(), 2, kSubBlock, nullptr, withNone->mHmDs));
  EXPECT_EQ(a.data, b.data);
  EXPECT_EQ(c.data, d.data);
}

TEST(OrderChain, ModelSwitchCrossfadesLinearlyOver20Ms)
{
  EngineSettings s = Compressing();
  auto chain = MakeChain(s);
  Hm76Model hm76 = chain->mHm76;
  HmDsModel hmDs = chain->mHmDs;
  const Drives d(*chain, s);
  s.leftIsHmDs = true;
  // Passing s as its own predecessor marks the knobs as unchanged, so only the fade target moves.
  chain->ApplySettings(s, &s, kStep);
  LinearRamp expectedRamp{0., 1., kStep};
  for (long block = 0; block < 16; ++block)
  {
    Buffers b(2, kSubBlock);
    Fill(b, block);
    Buffers a = b, alt = b;
    const double gr = chain->ProcessLeftSlot(b.get(), 2, kSubBlock, d.hm76.data(), d.hmDs.data());
    const double grA = ProcessHm76WithDrive(a.get(), 2, kSubBlock, d.hm76.data(), hm76);
    const double grB = ProcessHmDsWithDrive(alt.get(), 2, kSubBlock, d.hmDs.data(), hmDs);
    // v outlives the frame loop because the slot's reduction is blended with the fade value of the
    // block's last frame: 64/960 after the first block, so the result is still close to grA.
    double v = 0.;
    for (int i = 0; i < kSubBlock; ++i)
    {
      v = expectedRamp.Advance();
      for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(Close(b.at(c, i), a.at(c, i) + (alt.at(c, i) - a.at(c, i)) * v)) << block << " " << i;
    }
    EXPECT_TRUE(Close(gr, grA + v * (grB - grA)));
    if (block == 14) // 960 frames: the fade has landed
    {
      EXPECT_EQ(v, 1.);
    }
    if (block == 15) // and the slot is RA-DE's
    {
      EXPECT_TRUE(Close(b, alt));
    }
  }
}

TEST(OrderChain, SlotOffPassesItsInputAndFadesBackIn)
{
  EngineSettings s = Compressing();
  s.leftEnabled = false;
  s.hm3aEnabled = false;
  auto chain = MakeChain(s);
  const Drives d(*chain, s);
  Buffers b(2, kSubBlock);
  Fill(b, 0);
  const Buffers in = b;
  // With the fade settled at 0 the reduction must be exactly 0 and the samples bit-identical, not
  // merely close.
  EXPECT_EQ(chain->ProcessLeftSlot(b.get(), 2, kSubBlock, d.hm76.data(), d.hmDs.data()), 0.);
  EXPECT_EQ(chain->ProcessHm3aSlot(b.get(), 2, kSubBlock), 0.);
  EXPECT_EQ(b.data, in.data);

  s.leftEnabled = true;
  chain->ApplySettings(s, &s, kStep);
  // Copied after the off block and the new settings, so the reference enters the fade in the same
  // state as the chain's model.
  Hm76Model reference = chain->mHm76;
  Fill(b, 1);
  Buffers wet = b;
  const Buffers dry = b;
  const double gr = chain->ProcessLeftSlot(b.get(), 2, kSubBlock, d.hm76.data(), d.hmDs.data());
  const double grA = ProcessHm76WithDrive(wet.get(), 2, kSubBlock, d.hm76.data(), reference);
  EXPECT_NEAR(gr, grA * 64. / 960., 1e-12); // scaled by the largest fade value of the block
  // The ramp advances before it is used, so the first frame already has weight 1/960 and the last
  // 64/960.
  for (int i = 0; i < kSubBlock; ++i)
    EXPECT_NEAR(b.at(0, i), dry.at(0, i) + (wet.at(0, i) - dry.at(0, i)) * (i + 1) / 960., 1e-15);

  // Off again: the fade falls from 63/960 to 0 within the block, and the readout takes its largest value.
  s.leftEnabled = false;
  chain->ApplySettings(s, &s, kStep);
  Fill(b, 2);
  wet = b;
  const Buffers input = b;
  const double grOff = chain->ProcessLeftSlot(b.get(), 2, kSubBlock, d.hm76.data(), d.hmDs.data());
  // The reference has run the previous block too, so its envelope is in step. The model hears the
  // full input during the fade; only the mix is scaled.
  const double grWet = ProcessHm76WithDrive(wet.get(), 2, kSubBlock, d.hm76.data(), reference);
  EXPECT_NEAR(grOff, grWet * 63. / 960., 1e-12);
  EXPECT_EQ(b.at(0, kSubBlock - 1), input.at(0, kSubBlock - 1));
}

TEST(OrderChain, LimitModeSettledIsTheLimitInstance)
{
  EngineSettings s = Compressing();
  s.limitMode = true;
  auto chain = MakeChain(s);
  Hm3aModel limit = chain->mHm3aLimit;
  // The Comp instance is not heard in this mode, so its copy is run on the same input only to
  // compare the followers at the end. Keeping it running means a later mode change meets an
  // envelope that is up to date.
  Hm3aModel comp = chain->mHm3aComp;
  for (long block = 0; block < 20; ++block)
  {
    Buffers b(2, kSubBlock);
    Fill(b, block);
    Buffers r = b, c = b;
    const double gr = chain->ProcessHm3aSlot(b.get(), 2, kSubBlock);
    EXPECT_TRUE(Close(gr, limit.Process(r.get(), 2, kSubBlock)));
    comp.Process(c.get(), 2, kSubBlock);
    ASSERT_TRUE(Close(b, r)) << block;
  }
  EXPECT_TRUE(Close(chain->mHm3aComp.mEnvelope.mFollower1, comp.mEnvelope.mFollower1)); // Comp kept running
}

TEST(OrderChain, ZiShelvesThatDifferKeepTwoDetections)
{
  // Only shelves with the same coefficients and states share one detection: with the Limit shelf's
  // corner moved, each instance detects through its own shelf, as its own Process does.
  const EngineSettings s = Compressing();
  auto chain = MakeChain(s);
  // Only the Limit instance is altered. The Comp output must stay that of its own shelf, and since
  // Limit is not heard here, its follower and filter memory are checked instead.
  chain->mHm3aLimit.mSidechainShelf.SetHighShelf(kFs, 2000., 0.5, 6.);
  EXPECT_FALSE(chain->mHm3aComp.SameDetector(chain->mHm3aLimit));
  Hm3aModel comp = chain->mHm3aComp, limit = chain->mHm3aLimit;
  for (long block = 0; block < 10; ++block)
  {
    Buffers b(2, kSubBlock);
    Fill(b, block);
    Buffers c = b, l = b;
    chain->ProcessHm3aSlot(b.get(), 2, kSubBlock);
    comp.Process(c.get(), 2, kSubBlock);
    limit.Process(l.get(), 2, kSubBlock);
    ASSERT_EQ(b.data, c.data) << block;
  }
  EXPECT_EQ(chain->mHm3aLimit.mEnvelope.mFollower1, limit.mEnvelope.mFollower1);
  EXPECT_EQ(chain->mHm3aLimit.mSidechainShelf.mSections[0].z1, limit.mSidechainShelf.mSections[0].z1);
}

void ExpectSameSettings(const EnvelopeSettings& a, const EnvelopeSettings& b)
{
  EXPECT_EQ(a.mAttack1Ms, b.mAttack1Ms);
  EXPECT_EQ(a.mAttack2Ms, b.mAttack2Ms);
  EXPECT_EQ(a.mFollowerWeight, b.mFollowerWeight);
  EXPECT_EQ(a.mReleaseRange1, b.mReleaseRange1);
  EXPECT_EQ(a.mRelease1Ms, b.mRelease1Ms);
  EXPECT_EQ(a.mRelease2Ms, b.mRelease2Ms);
}

// Every model of the chain holds what its mapping gives for the knobs it stores.
void ExpectMapped(const OrderChain& chain)
{
  // The mapping is run again on a copy, from the knobs the chain has stored. If ApplySettings
  // stored a new knob but skipped its mapping, the two would differ.
  Hm76Model hm76 = chain.mHm76;
  hm76.ApplyKnobs();
  ExpectSameSettings(chain.mHm76.mEnvelope.mSettings, hm76.mEnvelope.mSettings);
  for (const Hm3aModel* m : {&chain.mHm3aComp, &chain.mHm3aLimit})
  {
    Hm3aModel hm3a = *m;
    hm3a.ApplyKnob();
    EXPECT_EQ(m->mPeakReductionOffsetDb, hm3a.mPeakReductionOffsetDb);
    ExpectSameSettings(m->mEnvelope.mSettings, hm3a.mEnvelope.mSettings);
  }
  auto hmDs = std::make_unique<HmDsModel>(chain.mHmDs);
  hmDs->ApplyKnobs();
  hmDs->ApplyDrive();
  ExpectSameSettings(chain.mHmDs.mEnvelope.mSettings, hmDs->mEnvelope.mSettings);
  EXPECT_EQ(chain.mHmDs.mHarmonics.mDriveGain, hmDs->mHarmonics.mDriveGain);
  EXPECT_EQ(chain.mHmDs.mToggles.mDriveGain, hmDs->mToggles.mDriveGain);
}

TEST(OrderChain, MappingsRunOnlyOnChangeAndClampTheirKnobs)
{
  EngineSettings s = Compressing();
  auto chain = MakeChain(s);
  chain->mHm76.mEnvelope.mSettings.mAttack1Ms = -1.; // a marker that a re-mapping would overwrite
  chain->mHm3aComp.mEnvelope.mSettings.mAttack1Ms = -1.;
  // Identical settings skip the mappings, but the ramp step must still be taken over.
  chain->ApplySettings(s, &s, 0.25);
  EXPECT_EQ(chain->mHm76.mEnvelope.mSettings.mAttack1Ms, -1.);
  EXPECT_EQ(chain->mHm3aComp.mEnvelope.mSettings.mAttack1Ms, -1.);
  EXPECT_EQ(chain->mModelRamp.mStep, 0.25);

  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // The DI-76 attack and release are held to 1 to 7, the other knobs to 0 to 10 and both ratios to
  // 0 to 4: 9.3 becomes 7 and -3 becomes 0. NaN goes to the lower limit, and so does a release of
  // +inf, which becomes 1 rather than 7.
  struct Case
  {
    double attack, release, peak, hmDsAttack, hmDsRelease, hmDsDrive;
    int ratio, hmDsRatio;
    double expAttack, expRelease, expPeak, expHmDsAttack, expHmDsRelease, expHmDsDrive;
    int expRatio, expHmDsRatio;
  } cases[] = {
      {9.3, 0., 11., -2., 12., -1., 7, -3, 7., 1., 10., 0., 10., 0., 4, 0},
      {kNaN, std::numeric_limits<double>::infinity(), kNaN, kNaN, kNaN, kNaN, 2, 3, 1., 1., 0., 0., 0., 0., 2,
       3},
      {2.5, 6.5, 4.25, 7.5, 1.5, 3., 4, 4, 2.5, 6.5, 4.25, 7.5, 1.5, 3., 4, 4},
      {3.5, 4., 8., 5., 5., 6., 0, 3, 3.5, 4., 8., 5., 5., 6., 0, 3}, // only the DI-76 attack, RA-DE ratio
  };
  for (const Case& c : cases)
  {
    // A new chain for each case makes s the true predecessor, so the change detection sees exactly
    // the difference between s and t.
    chain = MakeChain(s);
    EngineSettings t = s;
    t.attack = c.attack;
    t.release = c.release;
    t.peakReduction = c.peak;
    t.hmDsAttack = c.hmDsAttack;
    t.hmDsRelease = c.hmDsRelease;
    t.hmDsDrive = c.hmDsDrive;
    t.ratio = c.ratio;
    t.hmDsRatio = c.hmDsRatio;
    chain->ApplySettings(t, &s, kStep);
    EXPECT_EQ(chain->mHm76.mAttack, c.expAttack);
    EXPECT_EQ(chain->mHm76.mRelease, c.expRelease);
    EXPECT_EQ(chain->mHm3aComp.mPeakReduction, c.expPeak);
    EXPECT_EQ(chain->mHm3aLimit.mPeakReduction, c.expPeak);
    EXPECT_EQ(chain->mHmDs.mAttack, c.expHmDsAttack);
    EXPECT_EQ(chain->mHmDs.mRelease, c.expHmDsRelease);
    EXPECT_EQ(chain->mHmDs.mDrive, c.expHmDsDrive);
    EXPECT_EQ(chain->mHm76.mRatio, c.expRatio);
    EXPECT_EQ(chain->mHmDs.mRatio, c.expHmDsRatio);
    EXPECT_TRUE(std::isfinite(chain->mHm76.mEnvelope.mAttack1Coef));
    ExpectMapped(*chain);
  }
}

TEST(OrderChain, ResetMatchesAFreshChain)
{
  EngineSettings s = Compressing();
  s.leftIsHmDs = true;
  s.distortion = s.warmth = true;
  auto used = MakeChain(s);
  const Drives d(*used, s);
  for (long block = 0; block < 30; ++block)
  {
    Buffers b(2, kSubBlock);
    Fill(b, block);
    used->ProcessLeftSlot(b.get(), 2, kSubBlock, d.hm76.data(), d.hmDs.data());
    used->ProcessHm3aSlot(b.get(), 2, kSubBlock);
  }
  used->Reset();
  // MakeChain ends with the same call, so both chains start with settled ramps and only leftover
  // state could tell them apart.
  used->SnapRamps();
  auto fresh = MakeChain(s);
  for (long block = 0; block < 30; ++block)
  {
    Buffers a(2, kSubBlock);
    Fill(a, block + 7);
    Buffers b = a;
    EXPECT_EQ(used->ProcessLeftSlot(a.get(), 2, kSubBlock, d.hm76.data(), d.hmDs.data()),
              fresh->ProcessLeftSlot(b.get(), 2, kSubBlock, d.hm76.data(), d.hmDs.data()));
    // The second slot works on what the left slot left in each buffer, so the comparison covers
    // the two in series.
    EXPECT_EQ(used->ProcessHm3aSlot(a.get(), 2, kSubBlock), fresh->ProcessHm3aSlot(b.get(), 2, kSubBlock));
    ASSERT_EQ(a.data, b.data);
  }
}
} // namespace
} // namespace skelvane
