// The engine against the straightforward double-precision engine kept in reference/: for a table of
// settings timelines covering every model, the colour stages, both orders and the order crossfade,
// the mode and model crossfades, the bypass ramps, mix and auto gain, every output sample stays within
// 1e-9 of full scale of the reference and the readouts within 1e-9 dB. Each case runs on every
// kernel path this processor offers (the baseline path forced by SetKernelPath).

#include "CompressorEngine.h"
#include "FlushDenormals.h"
#include "KernelPath.h"
#include "Signals.h"
#include "reference/CompressorEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace skelvane
{
namespace
{
// An absolute bound on the difference between samples: 1e-9 of full scale is 180 dB below it.
constexpr double kOutputTolerance = 1e-9;
constexpr double kReadoutToleranceDb = 1e-9;

// The reference's settings record has the same fields in the same order.
skelvane_reference::EngineSettings ToReference(const EngineSettings& s)
{
  // The name is an alias of skelvane::EngineSettings in reference/EngineSettings.h, so this copies
  // one record into another field by field. A field added to the record must be added here too, or
  // the reference run keeps its default and a case that changes it compares two different
  // settings.
  skelvane_reference::EngineSettings r;
  r.inputDb = s.inputDb;
  r.driveDb = s.driveDb;
  r.ratio = s.ratio;
  r.attack = s.attack;
  r.release = s.release;
  r.leftEnabled = s.leftEnabled;
  r.peakReduction = s.peakReduction;
  r.hm3aEnabled = s.hm3aEnabled;
  r.limitMode = s.limitMode;
  r.hm3aFirst = s.hm3aFirst;
  r.outputDb = s.outputDb;
  r.active = s.active;
  r.autoGain = s.autoGain;
  r.leftIsHmDs = s.leftIsHmDs;
  r.hmDsRatio = s.hmDsRatio;
  r.hmDsDrive = s.hmDsDrive;
  r.hmDsAttack = s.hmDsAttack;
  r.hmDsRelease = s.hmDsRelease;
  r.distortion = s.distortion;
  r.saturation = s.saturation;
  r.warmth = s.warmth;
  r.mix = s.mix;
  return r;
}

// Stereo noise in bursts: loud and quiet passages, a silent gap (flat curve starts, settled followers,
// exact zeros) and a slow swell, so attacks, releases and both ends of every curve are met.
std::vector<std::vector<double>> MakeSignal(int frames, double fs)
{
  std::vector<std::vector<double>> s(2, std::vector<double>(frames));
  // The generator starts from a fixed state, so the same length and rate give the same signal on
  // every run and kernel path.
  test::Noise noise;
  for (int n = 0; n < frames; ++n)
  {
    const double t = n / fs;
    // Sections last 0.15 s and repeat after 0.9 s. At t = 0.65 the quotient is 4.33, so section 4,
    // the silent one, runs from about 0.60 to 0.75 s; a case of 0.6 s ends before it.
    const int section = static_cast<int>(t / 0.15) % 6;
    const double level = section == 4 ? 0. : (section % 2 == 0 ? 0.9 : 0.06);
    const double swell = 0.7 + 0.3 * std::sin(2. * std::numbers::pi * 1.3 * t);
    // Drawn in its own statement, because the generator's order of calls shapes the signal.
    // Sharing it makes the channels partly alike, while the second draw in each channel keeps them
    // different.
    const double common = noise();
    s[0][n] = level * swell * (0.7 * common + 0.3 * noise());
    // The 70 Hz tone follows the section level but not the swell. The right channel can therefore
    // reach 0.9 + 0.18 = 1.08, slightly over full scale, while the left stays within 0.9.
    s[1][n] = level * swell * (0.5 * common - 0.5 * noise()) +
              0.2 * level * std::sin(2. * std::numbers::pi * 70. * t);
  }
  return s;
}

// An edit to the running settings, taking hold at the first block that starts at or after its
// time. With blocks of 64 at 48 kHz, 0.61 s is frame 29280 and the edit lands at frame 29312.
// Fields it does not touch keep their values.
struct Change
{
  double atSeconds;
  std::function<void(EngineSettings&)> apply;
};

// One row of the table, filled by position, so the order of the fields matters. Starting from
// default settings, base is applied once before the first block. The changes must be in ascending
// time, because Render walks them with a single index.
struct Case
{
  std::string name;
  std::function<void(EngineSettings&)> base;
  std::vector<Change> changes;
  double fs = 48000.;
  int block = 64;
  double seconds = 1.2;
  // Goes into the right channel, and must be below seconds * fs to fall inside the signal.
  int nanAtFrame = -1; // one input sample made NaN there
  int channels = 2;
};

void Compress(EngineSettings& s)
{
  s.driveDb = 12.;
  s.peakReduction = 6.;
}

// Keeps the driveDb set by Compress, so a case that later clears leftIsHmDs goes on with 12 dB of
// it.
void RaDe(EngineSettings& s)
{
  Compress(s);
  s.leftIsHmDs = true;
  s.hmDsDrive = 7.;
}

std::vector<Case> Cases()
{
  // The pairs at 0.5 and 0.51 s or 0.6 and 0.61 s flip a setting back after only 10 ms, to test a
  // reversal soon after a switch. The blocks of 37 do not divide the signal evenly: 52920 frames
  // leave a last block of 10.
  std::vector<Case> cases = {
      {"Defaults", [](EngineSettings&) {}, {}},
      {"Compressing", Compress, {}},
      {"ZI-3R limit", [](EngineSettings& s) { Compress(s), s.limitMode = true, s.peakReduction = 8.5; }, {}},
      {"Mode crossfades",
       Compress,
       {{0.2, [](EngineSettings& s) { s.limitMode = true; }},
        {0.6, [](EngineSettings& s) { s.limitMode = false; }},
        {0.61, [](EngineSettings& s) { s.limitMode = true; }}}},
      {"Model crossfades",
       Compress,
       {{0.2, [](EngineSettings& s) { s.leftIsHmDs = true; }},
        {0.7, [](EngineSettings& s) { s.leftIsHmDs = false; }}}},
      {"Order swapped", [](EngineSettings& s) { Compress(s), s.hm3aFirst = true; }, {}},
      {"Order crossfades",
       Compress,
       {{0.1, [](EngineSettings& s) { s.hm3aFirst = true; }},
        {0.5, [](EngineSettings& s) { s.hm3aFirst = false; }},
        {0.51, [](EngineSettings& s) { s.hm3aFirst = true; }},
        {0.9, [](EngineSettings& s) { s.hm3aFirst = false; }}}},
      {"RA-DE colours",
       [](EngineSettings& s) { RaDe(s), s.distortion = s.saturation = s.warmth = true; },
       {{0.3, [](EngineSettings& s) { s.saturation = false; }},
        {0.6, [](EngineSettings& s) { s.warmth = false; }},
        {0.8, [](EngineSettings& s) { s.distortion = false; }}}},
      {"RA-DE colours fading in",
       RaDe,
       {{0.1, [](EngineSettings& s) { s.distortion = true; }},
        {0.4, [](EngineSettings& s) { s.saturation = true; }},
        {0.7, [](EngineSettings& s) { s.warmth = true; }}}},
      {"Bypass ramps",
       Compress,
       {{0.1, [](EngineSettings& s) { s.active = false; }},
        {0.4, [](EngineSettings& s) { s.active = true; }},
        {0.6, [](EngineSettings& s) { s.active = false; }},
        {0.61, [](EngineSettings& s) { s.active = true; }}}},
      {"Slot bypasses",
       Compress,
       {{0.1, [](EngineSettings& s) { s.leftEnabled = false; }},
        {0.3, [](EngineSettings& s) { s.hm3aEnabled = false; }},
        {0.5, [](EngineSettings& s) { s.leftEnabled = true; }},
        {0.8, [](EngineSettings& s) { s.hm3aEnabled = true; }}}},
      {"Mix, gains and auto gain",
       [](EngineSettings& s) { Compress(s), s.mix = 0.4, s.inputDb = 6., s.outputDb = -3.; },
       {{0.2, [](EngineSettings& s) { s.mix = 0.; }},
        {0.4, [](EngineSettings& s) { s.autoGain = false, s.mix = 0.8; }},
        {0.6, [](EngineSettings& s) { s.driveDb = 3., s.inputDb = -4.; }},
        {0.8, [](EngineSettings& s) { s.autoGain = true, s.mix = 1.; }}}},
      {"Knob moves",
       RaDe,
       {{0.2, [](EngineSettings& s) { s.hmDsDrive = 10., s.hmDsAttack = 0., s.hmDsRelease = 9.; }},
        {0.4, [](EngineSettings& s) { s.peakReduction = 10., s.attack = 1., s.release = 7.; }},
        {0.6, [](EngineSettings& s) { s.leftIsHmDs = false, s.ratio = 4; }}}},
      {"Levels beyond the curves' last points",
       [](EngineSettings& s) { RaDe(s), s.inputDb = 30., s.driveDb = 24., s.hmDsDrive = 10.; },
       {{0.4, [](EngineSettings& s) { s.leftIsHmDs = false; }},
        {0.8, [](EngineSettings& s) { s.limitMode = true; }}}},
      {"44.1 kHz in blocks of 37",
       Compress,
       {{0.3, [](EngineSettings& s) { s.hm3aFirst = true; }}},
       44100.,
       37},
      {"Blocks of 200 with a NaN", RaDe, {}, 48000., 200, 0.6, 20000},
      {"Mono",
       [](EngineSettings& s) { RaDe(s), s.distortion = s.warmth = true; },
       {{0.3, [](EngineSettings& s) { s.leftIsHmDs = false, s.limitMode = true; }}},
       48000.,
       64,
       0.8,
       -1,
       1},
  };
  // Steps through ratio settings 0 to 4 while moving a time knob as well: attack takes 1, 2.5, 4,
  // 5.5 and 7, and hmDsRelease 0, 2, 4, 6 and 8. The lambdas capture ratio by value because they
  // run after the loop has ended.
  for (int ratio = 0; ratio < 5; ++ratio)
  {
    cases.push_back({"DI-76 ratio " + std::to_string(ratio),
                     [ratio](EngineSettings& s)
                     { Compress(s), s.ratio = ratio, s.attack = 1. + ratio * 1.5; },
                     {},
                     48000.,
                     64,
                     0.6});
    cases.push_back({"RA-DE ratio " + std::to_string(ratio),
                     [ratio](EngineSettings& s) { RaDe(s), s.hmDsRatio = ratio, s.hmDsRelease = 2. * ratio; },
                     {},
                     48000.,
                     64,
                     0.6});
  }
  return cases;
}

// Output samples for both channels, and readouts with one value per block, taken after the block
// is processed.
struct Result
{
  std::vector<std::vector<double>> out;
  std::vector<double> grLeft, grHm3a, makeup;
};

// Runs one case through either engine. Both follow the same timeline, block sizes and input; the
// settings are edited in the engine's own record and converted just before use, so the type of
// engine is what differs.
template <class Engine, class Settings, class Convert>
Result Render(const Case& c, const std::vector<std::vector<double>>& signal, Convert convert)
{
  // Held until the function returns, so preparation and all blocks of both engines run under the
  // same setting.
  test::ScopedFlushDenormals ftz;
  // A new engine for each call, so no filter or envelope state carries over from one case to the
  // next.
  auto e = std::make_unique<Engine>();
  e->Prepare(c.fs);
  const int frames = static_cast<int>(signal[0].size());
  Result r;
  // Zero-filled for two channels even in the mono case, where a right channel that neither engine
  // writes compares as equal.
  r.out.assign(2, std::vector<double>(frames));
  EngineSettings s;
  c.base(s);
  std::size_t next = 0;
  for (int start = 0; start < frames; start += c.block)
  {
    // A loop rather than a single test, so that several changes falling due within one block are
    // all applied, in their listed order.
    while (next < c.changes.size() && c.changes[next].atSeconds * c.fs <= start)
      c.changes[next++].apply(s);
    const int len = std::min(c.block, frames - start);
    const double* in[2] = {signal[0].data() + start, signal[1].data() + start};
    double* out[2] = {r.out[0].data() + start, r.out[1].data() + start};
    const Settings settings = convert(s);
    // Called for every block, changed or not, and before Process, so an edit affects the block at
    // whose start it falls due.
    e->ApplySettings(settings);
    e->Process(in, out, c.channels, len);
    r.grLeft.push_back(e->mGrLeftDb);
    r.grHm3a.push_back(e->mGrHm3aDb);
    r.makeup.push_back(e->mMakeupDb);
  }
  return r;
}

// Expects vectors of equal length, as two renders of one case give. A NaN on either side, or on
// both, counts as an infinite difference: NaN is unequal even to itself, and plain std::max would
// otherwise drop it.
double LargestDifference(const std::vector<double>& a, const std::vector<double>& b)
{
  double d = 0.;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) // equal infinities and equal zeros count as no difference
      d = std::max(d, std::isnan(a[i] - b[i]) ? std::numeric_limits<double>::infinity()
                                              : std::fabs(a[i] - b[i]));
  return d;
}

// Runs the test body on one kernel path. The selection outlasts a test, so it is saved before the
// switch and put back afterwards.
class ReferenceComparison : public testing::TestWithParam<KernelPath>
{
protected:
  void SetUp() override
  {
    if (!KernelPathAvailable(GetParam()))
      GTEST_SKIP() << "this processor lacks the instructions of the path";
    mPrevious = ActiveKernelPath();
    SetKernelPath(GetParam());
  }
  void TearDown() override { SetKernelPath(mPrevious); }

private:
  // The initial value is used when SetUp skips: GoogleTest still calls TearDown, which then
  // selects Baseline.
  KernelPath mPrevious = KernelPath::Baseline;
};

TEST_P(ReferenceComparison, EveryCaseStaysWithinTheBoundOfTheReference)
{
  // Stops here if the path did not take effect, since the comparison would then measure other
  // kernels.
  ASSERT_EQ(ActiveKernelPath(), GetParam());
  double largest = 0.;
  for (const Case& c : Cases())
  {
    auto signal = MakeSignal(static_cast<int>(c.seconds * c.fs), c.fs);
    // Frame 20000 is the first sample of block 100, with 8800 frames after it. Since a NaN in the
    // output counts as infinite, the case passes only if neither engine lets one through.
    if (c.nanAtFrame >= 0)
      signal[1][c.nanAtFrame] = std::numeric_limits<double>::quiet_NaN();
    const Result got =
        Render<CompressorEngine, EngineSettings>(c, signal, [](const EngineSettings& s) { return s; });
    const Result want = Render<skelvane_reference::CompressorEngine, skelvane_reference::EngineSettings>(
        c, signal, ToReference);
    for (int ch = 0; ch < 2; ++ch)
      largest = std::max(largest, LargestDifference(got.out[ch], want.out[ch]));
    // EXPECT rather than ASSERT, so one case out of bounds does not hide the results of those
    // after it.
    for (int ch = 0; ch < 2; ++ch)
      EXPECT_LE(LargestDifference(got.out[ch], want.out[ch]), kOutputTolerance)
          << c.name << ", channel " << ch;
    EXPECT_LE(LargestDifference(got.grLeft, want.grLeft), kReadoutToleranceDb) << c.name;
    EXPECT_LE(LargestDifference(got.grHm3a, want.grHm3a), kReadoutToleranceDb) << c.name;
    EXPECT_LE(LargestDifference(got.makeup, want.makeup), kReadoutToleranceDb) << c.name;
  }
  RecordProperty("largest_output_difference", std::to_string(largest));
  std::printf("largest output difference: %.3g of full scale\n", largest);
}

TEST(KernelPath, TheBaselineIsAlwaysThereAndCanBeForced)
{
  // Read before anything is forced. The check for Avx2Fma below relies on earlier tests having
  // restored the path they found.
  const KernelPath chosen = ActiveKernelPath();
  EXPECT_TRUE(KernelPathAvailable(KernelPath::Baseline));
  EXPECT_TRUE(KernelPathAvailable(chosen));
  if (KernelPathAvailable(KernelPath::Avx2Fma))
  {
    EXPECT_EQ(chosen, KernelPath::Avx2Fma); // the wider path wins where it runs
  }
  SetKernelPath(KernelPath::Baseline);
  EXPECT_EQ(ActiveKernelPath(), KernelPath::Baseline);
  // Puts the first choice back for later tests and shows that switching away from the baseline
  // works too.
  SetKernelPath(chosen);
  EXPECT_EQ(ActiveKernelPath(), chosen);
}

// GoogleTest needs unique names of letters, digits and underscores. A further path needs its own
// name here, because anything but Baseline is called Avx2Fma.
INSTANTIATE_TEST_SUITE_P(Paths, ReferenceComparison,
                         testing::Values(KernelPath::Baseline, KernelPath::Avx2Fma),
                         [](const testing::TestParamInfo<KernelPath>& p)
                         { return std::string(p.param == KernelPath::Baseline ? "Baseline" : "Avx2Fma"); });
} // namespace
} // namespace skelvane
