#include "CompressorEngine.h"
#include "KernelPath.h"
#include "FlushDenormals.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace skelvane
{
namespace
{
using test::Buffers;
constexpr double kFs = 48000.;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::unique_ptr<CompressorEngine> MakeEngine(const EngineSettings& s = {}, double fs = kFs)
{
  auto e = std::make_unique<CompressorEngine>();
  e->Prepare(fs);
  e->ApplySettings(s);
  return e;
}

// Drives both slots into 6 to 10 dB of reduction with the test signal below.
EngineSettings Compressing()
{
  EngineSettings s;
  s.driveDb = -6.;
  s.ratio = 1;
  s.peakReduction = 3.4;
  s.autoGain = false;
  return s;
}

double Gain(double db)
{
  return std::pow(10., db / 20.);
}

double Signal(long n, int channel)
{
  return channel == 0 ? test::Sine(0.5, 220., kFs, n) + test::Sine(0.1, 2900., kFs, n)
                      : test::Sine(0.4, 330., kFs, n);
}

// Runs frames of the test signal (from frame `from`) through the engine in host blocks.
Buffers Render(CompressorEngine& e, const EngineSettings& s, long frames, int block = 64, long from = 0)
{
  Buffers in(2, static_cast<int>(frames)), out(2, static_cast<int>(frames));
  for (int c = 0; c < 2; ++c)
    for (long n = 0; n < frames; ++n)
      in.at(c, static_cast<int>(n)) = Signal(from + n, c);
  for (long start = 0; start < frames; start += block)
  {
    const int len = static_cast<int>(std::min<long>(block, frames - start));
    const double* ip[2] = {in.ptrs[0] + start, in.ptrs[1] + start};
    double* op[2] = {out.ptrs[0] + start, out.ptrs[1] + start};
    e.ApplySettings(s);
    e.Process(ip, op, 2, len);
  }
  return out;
}

// One sub-block of the test signal from frame `from`.
Buffers Input(long from)
{
  Buffers b(2, kSubBlock);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kSubBlock; ++i)
      b.at(c, i) = Signal(from + i, c);
  return b;
}

// A chain run on its own with the settled drive gains of the settings, in either order.
struct ReferenceChain
{
  std::unique_ptr<OrderChain> chain;
  std::array<double, kSubBlock> hm76Drive, hmDsDrive;

  ReferenceChain(const OrderChain& from, const EngineSettings& s) : chain(std::make_unique<OrderChain>(from))
  {
    hm76Drive.fill(Gain(s.driveDb));
    hmDsDrive.fill(Gain(from.mHmDs.DriveDb()));
  }
  // The left slot's and the ZI-3R slot's readings.
  std::pair<double, double> Run(Buffers& b, bool hm3aFirst)
  {
    const auto left = [&]
    { return chain->ProcessLeftSlot(b.get(), 2, kSubBlock, hm76Drive.data(), hmDsDrive.data()); };
    if (hm3aFirst)
    {
      const double hm3a = chain->ProcessHm3aSlot(b.get(), 2, kSubBlock);
      return {left(), hm3a};
    }
    const double l = left();
    return {l, chain->ProcessHm3aSlot(b.get(), 2, kSubBlock)};
  }
};

// Runs sub-blocks of the test signal from frame `from` through the engine; each must equal the
// reference chain's output exactly.
void ExpectRunsLike(CompressorEngine& e, const EngineSettings& s, ReferenceChain& ref, long from, int blocks,
                    bool hm3aFirst)
{
  for (int block = 0; block < blocks; ++block)
  {
    const long start = from + block * kSubBlock;
    const Buffers out = Render(e, s, kSubBlock, kSubBlock, start);
    Buffers expected = Input(start);
    ref.Run(expected, hm3aFirst);
    ASSERT_EQ(out.data, expected.data) << block;
  }
}

// Whether out runs from a to b along the ramp, frame by frame; leaves the ramp at its last value.
bool IsCrossfade(const Buffers& out, const Buffers& a, const Buffers& b, LinearRamp& ramp)
{
  bool along = true;
  for (int i = 0; i < kSubBlock; ++i)
  {
    const double v = ramp.Advance();
    for (int c = 0; c < 2; ++c)
      along = along && std::fabs(out.at(c, i) - (a.at(c, i) + (b.at(c, i) - a.at(c, i)) * v)) < 1e-14;
  }
  return along;
}

TEST(CompressorEngine, PrepareDerivesRampAndSmoothingCoefficients)
{
  struct Case
  {
    double fs, step, smooth10, smooth50;
  } cases[] = {{48000., 1. / 960., 0.0020812, 0.00041658}, {44100., 1. / 882., 0.0022650, 0.00045341}};
  for (const Case& c : cases)
  {
    auto e = MakeEngine({}, c.fs);
    EXPECT_DOUBLE_EQ(e->RampStep(), c.step);
    EXPECT_NEAR(e->Smooth10Coef(), c.smooth10, 5e-8);
    EXPECT_NEAR(e->Smooth50Coef(), c.smooth50, 5e-9);
  }
}

TEST(CompressorEngine, UnusableSampleRatesKeepThePreviousOne)
{
  auto fresh = std::make_unique<CompressorEngine>();
  fresh->Prepare(0.);
  EXPECT_EQ(fresh->SampleRate(), 48000.);
  EXPECT_DOUBLE_EQ(fresh->RampStep(), 1. / 960.);
  auto e = MakeEngine({}, 44100.);
  for (double bad : {0., -48000., kNaN, kInf, -kInf})
  {
    e->Prepare(bad);
    EXPECT_EQ(e->SampleRate(), 44100.) << bad;
    EXPECT_DOUBLE_EQ(e->RampStep(), 1. / 882.);
    EXPECT_TRUE(std::isfinite(e->ChainA().mHm3aComp.mEnvelope.mAttack1Coef));
  }
  const EngineSettings s = Compressing();
  const Buffers out = Render(*e, s, 4800);
  for (double v : out.data[0])
    ASSERT_TRUE(std::isfinite(v));
}

TEST(CompressorEngine, DefaultsOnSilenceGiveSilenceAndNoMakeup)
{
  auto e = MakeEngine();
  EXPECT_EQ(e->mMakeupDb, 0.);
  Buffers in(2, 256), out(2, 256, 1.);
  e->Process(in.get(), out.get(), 2, 256);
  for (const auto& ch : out.data)
    for (double v : ch)
      ASSERT_EQ(v, 0.);
  EXPECT_EQ(e->mGrLeftDb, 0.);
  EXPECT_EQ(e->mGrHm3aDb, 0.);
}

TEST(CompressorEngine, MakeupFollowsTheStaticCurvesInChainOrder)
{
  EngineSettings base;
  base.driveDb = 0.;
  base.peakReduction = 10.;
  base.hmDsDrive = 5.; // 0 dB
  const double colourDb = 1.8378 + 0.460627;
  const double raDeBelow = -colourDb; // RA-DE "6" far below its curve, distortion and saturation on
  // ZI-3R Comp after it, at -60 + 2.298427 + 17.6 dB, between its points at -41 and -40 dB.
  const double compAfter = 0.0738527 + (80. - 60. + colourDb + 17.6 - 39.) * (0.2805 - 0.0738527);
  struct Case
  {
    const char* name;
    void (*set)(EngineSettings&);
    double expected;
  } cases[] = {
      // DI-76 "4" reads -10 - 9 = -19 dB: 9.1225; ZI-3R Comp then reads -19.1225 + 17.6 = -1.5225 dB.
      {"DI-76 first", [](EngineSettings&) {}, 0.97 * (9.1225 + 27.6684 + 0.4775 * (29.1131 - 27.6684))},
      // ZI-3R Comp reads -10 + 17.6 = 7.6 dB; DI-76 then sits far below its curve.
      {"ZI-3R first", [](EngineSettings& s) { s.hm3aFirst = true; },
       0.97 * (33.057 + 0.6 * (33.6465 - 33.057))},
      {"DI-76 alone", [](EngineSettings& s) { s.hm3aEnabled = false; }, 0.97 * 9.1225},
      {"Limit alone", [](EngineSettings& s) { s.leftEnabled = false, s.limitMode = true; },
       0.97 * (33.9135 + 0.6 * (34.0965 - 33.9135))},
      {"both off, input +6", [](EngineSettings& s) { s.leftEnabled = s.hm3aEnabled = false, s.inputDb = 6.; },
       -6.},
      {"auto gain off", [](EngineSettings& s) { s.autoGain = false; }, 0.},
      {"RA-DE with colour",
       [](EngineSettings& s) { s.leftIsHmDs = s.distortion = s.saturation = true, s.hm3aEnabled = false; },
       0.97 * (9.8 - colourDb)},
      {"RA-DE below its curve lifts ZI-3R",
       [](EngineSettings& s) { s.leftIsHmDs = s.distortion = s.saturation = true, s.inputDb = -50.; },
       0.97 * (raDeBelow + compAfter) + 50.},
  };
  for (const Case& c : cases)
  {
    EngineSettings s = base;
    c.set(s);
    EXPECT_NEAR(MakeEngine(s)->mMakeupDb, c.expected, 1e-9) << c.name;
  }
}

TEST(CompressorEngine, SwitchingAutoGainGlidesOver50Ms)
{
  // Both slots off and Input +6 dB: the make-up is -6 dB; auto gain off glides it back to 0 dB.
  EngineSettings s;
  s.leftEnabled = s.hm3aEnabled = false;
  s.inputDb = 6.;
  auto e = MakeEngine(s);
  s.autoGain = false;
  e->ApplySettings(s);
  EXPECT_EQ(e->mMakeupDb, 0.);
  Buffers in(2, 64, 0.25), out(2, 64);
  const double k0 = std::pow(10., -6. / 20.), coef = e->Smooth50Coef(), x = 0.25 * std::pow(10., 6. / 20.);
  for (int block = 0; block < 75; ++block)
  {
    e->Process(in.get(), out.get(), 2, 64);
    const int n = block * 64 + 64;
    ASSERT_NEAR(out.at(0, 63) / x, 1. + (k0 - 1.) * std::pow(1. - coef, n), 1e-12) << n;
  }
}

TEST(CompressorEngine, BothSlotsOffIsBitExactAndInputMakeupCancels)
{
  EngineSettings s;
  s.leftEnabled = s.hm3aEnabled = false;
  auto e = MakeEngine(s);
  const Buffers out = Render(*e, s, 2000);
  for (int c = 0; c < 2; ++c)
    for (int n = 0; n < 2000; ++n)
      ASSERT_EQ(out.data[c][n], Signal(n, c)) << n;

  // Input +6 dB, make-up -6 dB, Mix 1: K * (x * g) exactly, with no dry term left over.
  s.inputDb = 6.;
  auto g = MakeEngine(s);
  const Buffers loud = Render(*g, s, 2000);
  const double k = std::pow(10., -6. / 20.), gain = std::pow(10., 6. / 20.);
  for (int n = 0; n < 2000; ++n)
    ASSERT_EQ(loud.data[0][n], k * (Signal(n, 0) * gain)) << n;
}

std::uint64_t Bits(double x)
{
  return std::bit_cast<std::uint64_t>(x);
}

TEST(CompressorEngine, MixZeroIsTheDryInputTimesTheOutputGainBitForBit)
{
  for (double mix : {0., -0.5, kNaN}) // a mix that is not finite reads as dry
  {
    EngineSettings s = Compressing();
    s.mix = mix;
    s.outputDb = -3.;
    auto e = MakeEngine(s);
    Render(*e, s, 4800);
    Buffers in(2, 64), out(2, 64);
    for (int c = 0; c < 2; ++c)
      for (int n = 0; n < 64; ++n)
        in.at(c, n) = n % 9 == 0 ? -0. : Signal(4800 + n, c);
    e->Process(in.get(), out.get(), 2, 64);
    const double w = std::pow(10., -3. / 20.);
    for (int c = 0; c < 2; ++c)
      for (int n = 0; n < 64; ++n)
        ASSERT_EQ(Bits(out.at(c, n)), Bits(in.at(c, n) * w)) << mix << " " << n;
    EXPECT_GT(e->mGrLeftDb, 1.); // the compressors still run and report
    EXPECT_GT(e->mGrHm3aDb, 1.);
  }
}

TEST(CompressorEngine, MixOneIsTheCompressedSignalExactly)
{
  const EngineSettings s = Compressing();
  auto e = MakeEngine(s);
  Render(*e, s, 4800);
  ReferenceChain chain(e->ChainA(), s);
  ExpectRunsLike(*e, s, chain, 4800, 20, false);
}

TEST(CompressorEngine, InputOutputAndMixGlideOver10Ms)
{
  // Both slots off and auto gain off: y = ((x * input - x) * mix + x) * output, each gain per frame
  // from its own 10-ms smoother.
  struct Case
  {
    const char* name;
    double input0, input1, output0, output1, mix0, mix1;
  } cases[] = {
      {"input", 0., 6., 0., 0., 1., 1.},
      {"output", 0., 0., 0., -9., 1., 1.},
      {"mix", 6., 6., 0., 0., 1., 0.},
  };
  for (const Case& c : cases)
  {
    EngineSettings s;
    s.leftEnabled = s.hm3aEnabled = s.autoGain = false;
    s.inputDb = c.input0, s.outputDb = c.output0, s.mix = c.mix0;
    auto e = MakeEngine(s);
    s.inputDb = c.input1, s.outputDb = c.output1, s.mix = c.mix1;
    ParamSmoother input{Gain(c.input0), Gain(c.input1)}, output{Gain(c.output0), Gain(c.output1)};
    ParamSmoother mix{c.mix0, c.mix1};
    const double coef = e->Smooth10Coef();
    const Buffers out = Render(*e, s, 1920);
    for (int n = 0; n < 1920; ++n)
    {
      const double x = Signal(n, 0), g = input.Advance(coef), w = output.Advance(coef), p = mix.Advance(coef);
      ASSERT_NEAR(out.data[0][n], ((x * g - x) * p + x) * w, 1e-15) << c.name << " " << n;
    }
  }
}

TEST(CompressorEngine, DriveGainsGlideOver10MsAroundTheirModels)
{
  // The left slot sees the DI-76 drive in dB and the RA-DE drive read from its table, each smoothed
  // per frame; with Mix 1 and no make-up the output is the chain's output exactly.
  for (bool raDe : {false, true})
  {
    EngineSettings s = Compressing();
    s.leftIsHmDs = raDe;
    auto e = MakeEngine(s);
    Render(*e, s, 4800);
    auto chain = std::make_unique<OrderChain>(e->ChainA());
    EngineSettings t = s;
    t.driveDb = 2.;
    t.hmDsDrive = 8.; // +10.35 dB
    chain->ApplySettings(t, &s, e->RampStep());
    ParamSmoother hm76{Gain(s.driveDb), Gain(t.driveDb)}, hmDs{Gain(-17.25), Gain(10.35)};
    std::array<double, kSubBlock> hm76Drive, hmDsDrive;
    for (long block = 0; block < 30; ++block)
    {
      const long from = 4800 + block * 64;
      const Buffers out = Render(*e, t, 64, 64, from);
      Buffers wet = Input(from);
      for (int i = 0; i < 64; ++i)
      {
        hm76Drive[i] = hm76.Advance(e->Smooth10Coef());
        hmDsDrive[i] = hmDs.Advance(e->Smooth10Coef());
      }
      chain->ProcessLeftSlot(wet.get(), 2, 64, hm76Drive.data(), hmDsDrive.data());
      chain->ProcessHm3aSlot(wet.get(), 2, 64);
      ASSERT_EQ(out.data, wet.data) << raDe << " " << block;
    }
  }
}

TEST(CompressorEngine, BypassReachesTheDryInputAfter20Ms)
{
  EngineSettings s = Compressing();
  auto e = MakeEngine(s);
  Render(*e, s, 9600);
  s.active = false;
  const Buffers fading = Render(*e, s, 960, 64, 9600);
  EXPECT_NE(fading.data[0][100], Signal(9600 + 100, 0));
  EXPECT_EQ(fading.data[0][959], Signal(9600 + 959, 0)); // the ramp lands on the last frame
  const Buffers out = Render(*e, s, 4800, 64, 10560);
  for (int c = 0; c < 2; ++c)
    for (int n = 0; n < 4800; ++n)
      ASSERT_EQ(out.data[c][n], Signal(10560 + n, c));
  EXPECT_EQ(e->mGrLeftDb, 0.);
  EXPECT_EQ(e->mGrHm3aDb, 0.);

  // Back on: the models start from cleared states and fade in over 20 ms.
  s.active = true;
  auto reference = MakeEngine(s);
  const Buffers fresh = Render(*reference, s, 960, 64, 15360);
  const Buffers back = Render(*e, s, 960, 64, 15360);
  for (int n = 0; n < 960; ++n)
  {
    const double dry = Signal(15360 + n, 0);
    ASSERT_NEAR(back.data[0][n], dry + (fresh.data[0][n] - dry) * (n + 1) / 960., 1e-12) << n;
  }
}

TEST(CompressorEngine, ReadoutsFadeOutWithTheBypass)
{
  // The models run on during the fade-out; the readouts are scaled by the fade's value at the end of
  // each sub-block.
  EngineSettings s = Compressing();
  auto e = MakeEngine(s);
  Render(*e, s, 4800);
  auto running = std::make_unique<CompressorEngine>(*e);
  EngineSettings off = s;
  off.active = false;
  for (int block = 0; block < 15; ++block)
  {
    const long from = 4800 + block * 64;
    Render(*e, off, 64, 64, from);
    Render(*running, s, 64, 64, from);
    const double fade = 1. - (block + 1) * 64. / 960.;
    EXPECT_NEAR(e->mGrLeftDb, fade * running->mGrLeftDb, 1e-12) << block;
    EXPECT_NEAR(e->mGrHm3aDb, fade * running->mGrHm3aDb, 1e-12) << block;
  }
  EXPECT_EQ(e->mGrLeftDb, 0.);
}

TEST(CompressorEngine, OrderSwapCrossfadesFromOneOrderToTheOther)
{
  EngineSettings s = Compressing();
  auto e = MakeEngine(s);
  Render(*e, s, 4800);
  // Both orders continue from the running chain A.
  ReferenceChain chainA(e->ChainA(), s), chainB(e->ChainA(), s);
  s.hm3aFirst = true;
  LinearRamp v{0., 1., 1. / 960.};
  for (long block = 0; block < 20; ++block)
  {
    if (block == 10)
    {
      s.hm3aFirst = false; // back again mid-way: the ramp turns around without a copy
      v.mTarget = 0.;
    }
    const long from = 4800 + block * 64;
    const Buffers out = Render(*e, s, 64, 64, from);
    Buffers a = Input(from), b = a;
    const auto [leftA, hm3aA] = chainA.Run(a, false);
    const auto [leftB, hm3aB] = chainB.Run(b, true);
    ASSERT_TRUE(IsCrossfade(out, a, b, v)) << block;
    // The readouts blend the two chains' by the ramp value of the sub-block's last frame.
    const double t = v.mValue;
    EXPECT_NEAR(e->mGrLeftDb, leftA + (leftB - leftA) * t, 1e-12) << block;
    EXPECT_NEAR(e->mGrHm3aDb, hm3aA + (hm3aB - hm3aA) * t, 1e-12) << block;
  }
  EXPECT_NEAR(e->OrderRamp().mValue, 0., 1e-12);
}

TEST(CompressorEngine, SettledSwapRunsChainBAndTheSwapBackStartsFromIt)
{
  EngineSettings s = Compressing();
  auto e = MakeEngine(s);
  Render(*e, s, 4800);
  s.hm3aFirst = true;
  Render(*e, s, 960, 64, 4800);
  ASSERT_EQ(e->OrderRamp().mValue, 1.);
  // Settled on chain B: the ZI-3R slot, then the left slot.
  ReferenceChain b(e->ChainB(), s);
  ExpectRunsLike(*e, s, b, 5760, 10, true);
  // Back to chain A: it starts from a copy of chain B, and the output runs from B's order to A's.
  ReferenceChain a(e->ChainB(), s);
  s.hm3aFirst = false;
  const Buffers out = Render(*e, s, 64, 64, 6400);
  Buffers ra = Input(6400), rb = ra;
  a.Run(ra, false);
  b.Run(rb, true);
  LinearRamp back{1., 0., 1. / 960.};
  EXPECT_TRUE(IsCrossfade(out, ra, rb, back));
}

TEST(CompressorEngine, NonFiniteInputRecoversAtTheNextSubBlock)
{
  for (double bad : {kNaN, kInf, -kInf})
  {
    const EngineSettings s = Compressing();
    auto e = MakeEngine(s);
    Render(*e, s, 4800);
    auto reference = std::make_unique<CompressorEngine>(*e);
    Buffers in(2, 128);
    for (int c = 0; c < 2; ++c)
      for (int n = 0; n < 128; ++n)
        in.at(c, n) = Signal(4800 + n, c);
    in.at(1, 10) = bad;
    Buffers out(2, 128);
    e->ApplySettings(s);
    e->Process(in.get(), out.get(), 2, 128);
    for (int n = 0; n < 64; ++n)
      ASSERT_EQ(out.at(1, n), n == 10 ? 0. : in.at(1, n)) << n;
    // The rest comes from cleared model states.
    reference->Reset();
    reference->ApplySettings(s);
    Buffers tail(2, 64);
    const double* ip[2] = {in.ptrs[0] + 64, in.ptrs[1] + 64};
    reference->Process(ip, tail.get(), 2, 64);
    for (int c = 0; c < 2; ++c)
      for (int n = 0; n < 64; ++n)
        ASSERT_EQ(out.at(c, 64 + n), tail.at(c, n)) << n;
    EXPECT_EQ(e->mGrLeftDb, reference->mGrLeftDb);
  }
}

TEST(CompressorEngine, GuardOffLetsNonFiniteOutputPass)
{
  const EngineSettings s = Compressing();
  auto e = MakeEngine(s);
  e->mGuardEnabled = false;
  Buffers in(2, 64), out(2, 64);
  in.at(0, 5) = kNaN;
  e->Process(in.get(), out.get(), 2, 64);
  EXPECT_TRUE(std::isnan(out.at(0, 5)));
}

TEST(CompressorEngine, HostBlocksAreProcessedInSubBlocks)
{
  const EngineSettings s = Compressing();
  auto whole = MakeEngine(s);
  auto parts = std::make_unique<CompressorEngine>(*whole);
  const Buffers a = Render(*whole, s, 200, 200, 0);
  double left = 0., hm3a = 0.;
  Buffers b(2, 200);
  for (int start : {0, 64, 128, 192})
  {
    const int len = std::min(64, 200 - start);
    Buffers in(2, len);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < len; ++i)
        in.at(c, i) = Signal(start + i, c);
    double* op[2] = {b.ptrs[0] + start, b.ptrs[1] + start};
    parts->Process(in.get(), op, 2, len);
    left = std::max(left, parts->mGrLeftDb);
    hm3a = std::max(hm3a, parts->mGrHm3aDb);
  }
  EXPECT_EQ(a.data, b.data);
  EXPECT_EQ(whole->mGrLeftDb, left);
  EXPECT_EQ(whole->mGrHm3aDb, hm3a);
  EXPECT_GT(left, 0.);
}

// The output stage reads the dry signal straight from the input unless an output shares its memory, and
// the work signal is formed in the outputs unless they share memory with the inputs or each other: in
// place, with each channel written over the other's input and with both channels written to one buffer,
// the output must equal the output of separate buffers, through an order swap, mix and bypass fades and
// a guard trip.
TEST(CompressorEngine, SharedInputAndOutputBuffersGiveTheSameOutput)
{
  struct Case
  {
    const char* name;
    int channels, block;
  };
  const Case cases[] = {{"stereo 64", 2, 64},   {"stereo 37", 2, 37}, {"stereo 1", 2, 1},
                        {"stereo 200", 2, 200}, {"mono 37", 1, 37},   {"mono 64", 1, 64}};
  constexpr int kFrames = 2400;
  for (const Case& c : cases)
  {
    auto separate = MakeEngine(Compressing());
    auto inPlace = std::make_unique<CompressorEngine>(*separate);
    auto crossed = std::make_unique<CompressorEngine>(*separate);
    auto oneOut = std::make_unique<CompressorEngine>(*separate);
    for (int start = 0, block = 0; start < kFrames; start += c.block, ++block)
    {
      EngineSettings s = Compressing();
      s.hm3aFirst = start >= 300 && start < 900;  // the order crossfades there and back
      s.mix = start < 600 ? 1. : 0.4;              // the mix glides
      s.active = !(start >= 1200 && start < 1500); // the bypass fades out and in again
      const int len = std::min(c.block, kFrames - start);
      Buffers in(2, len);
      for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < len; ++i)
          in.at(ch, i) = Signal(start + i, ch);
      if (start <= 1900 && 1900 < start + len)
        in.at(c.channels - 1, 1900 - start) = kNaN; // the engine's own guard restores the dry input
      Buffers out(2, len), shared = in, swapped = in;
      double* crossedOut[2] = {swapped.ptrs[1], swapped.ptrs[0]};
      Buffers single(1, len);
      double* bothOut[2] = {single.ptrs[0], single.ptrs[0]};
      for (CompressorEngine* e : {separate.get(), inPlace.get(), crossed.get(), oneOut.get()})
        e->ApplySettings(s);
      separate->Process(in.get(), out.get(), c.channels, len);
      inPlace->Process(shared.get(), shared.get(), c.channels, len);
      crossed->Process(swapped.get(), crossedOut, c.channels, len);
      oneOut->Process(in.get(), bothOut, c.channels, len);
      for (int i = 0; i < len; ++i) // the last channel written holds the buffer
        ASSERT_EQ(std::bit_cast<std::uint64_t>(single.at(0, i)),
                  std::bit_cast<std::uint64_t>(out.at(c.channels - 1, i)))
            << c.name << " one output buffer, frame " << start + i;
      for (int ch = 0; ch < c.channels; ++ch)
        for (int i = 0; i < len; ++i)
        {
          ASSERT_EQ(std::bit_cast<std::uint64_t>(shared.at(ch, i)),
                    std::bit_cast<std::uint64_t>(out.at(ch, i)))
              << c.name << " in place, frame " << start + i;
          ASSERT_EQ(std::bit_cast<std::uint64_t>(crossedOut[ch][i]),
                    std::bit_cast<std::uint64_t>(out.at(ch, i)))
              << c.name << " crossed, frame " << start + i;
        }
      ASSERT_EQ(inPlace->mGrLeftDb, separate->mGrLeftDb) << c.name;
    }
  }
}

TEST(CompressorEngine, ChannelsBeyondTwoAreCopied)
{
  const EngineSettings s = Compressing();
  auto e = MakeEngine(s);
  Buffers in(4, 100), out(4, 100);
  for (int c = 0; c < 4; ++c)
    for (int n = 0; n < 100; ++n)
      in.at(c, n) = 0.1 * (c + 1) + 0.001 * n;
  e->Process(in.get(), out.get(), 4, 100);
  EXPECT_EQ(out.data[2], in.data[2]);
  EXPECT_EQ(out.data[3], in.data[3]);
  EXPECT_NE(out.data[0], in.data[0]);
  Buffers inPlace = in;
  e->Process(inPlace.get(), inPlace.get(), 4, 100);
  EXPECT_EQ(inPlace.data[3], in.data[3]);

  for (int count : {0, -1})
  {
    e->Process(in.get(), out.get(), count, 100);
    EXPECT_EQ(e->mGrLeftDb, 0.);
  }
}

TEST(CompressorEngine, ReadoutsAreInTheRangeTheSettingsAskFor)
{
  const EngineSettings s = Compressing();
  auto e = MakeEngine(s);
  Render(*e, s, 24000);
  EXPECT_GT(e->mGrLeftDb, 6.);
  EXPECT_LT(e->mGrLeftDb, 10.);
  EXPECT_GT(e->mGrHm3aDb, 6.);
  EXPECT_LT(e->mGrHm3aDb, 10.);
}

// On both kernel paths: the kernels clear the filter states that fall below the floor once per sub-block.
TEST(CompressorEngine, SilenceDecaysToExactZeroWithFlushToZero)
{
  test::ScopedFlushDenormals ftz;
  EngineSettings raDe = Compressing();
  raDe.leftIsHmDs = true;
  raDe.distortion = raDe.saturation = raDe.warmth = true;
  struct RestorePath
  {
    KernelPath previous = ActiveKernelPath();
    ~RestorePath() { SetKernelPath(previous); }
  } restore;
  for (KernelPath path : {KernelPath::Baseline, KernelPath::Avx2Fma})
  {
    if (!KernelPathAvailable(path))
      continue;
    SetKernelPath(path);
    for (const EngineSettings& s : {EngineSettings{}, Compressing(), raDe})
    {
      auto e = MakeEngine(s);
      Render(*e, s, 9600);
      Buffers silence(2, 64), out(2, 64, 1.);
      for (long block = 0; block < 45 * 750; ++block)
        e->Process(silence.get(), out.get(), 2, 64);
      for (const auto& ch : out.data)
        for (double v : ch)
          ASSERT_EQ(v, 0.) << s.leftIsHmDs << " on path " << static_cast<int>(path);
    }
  }
}

TEST(CompressorEngine, ResetMatchesAFreshEngine)
{
  EngineSettings s = Compressing();
  auto used = MakeEngine(s);
  Render(*used, s, 9600);
  s.peakReduction = 3.;
  s.limitMode = true;
  used->Reset();
  auto fresh = MakeEngine(s);
  EXPECT_EQ(Render(*used, s, 4800).data, Render(*fresh, s, 4800).data);
}
} // namespace
} // namespace skelvane
