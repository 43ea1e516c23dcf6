// The engine alone, as the plug-in core drives it: flush-to-zero and denormals-are-zero set, one
// settings snapshot and one Process call per 64-frame host block, stereo at 48 kHz. The counter
// ns_per_frame is the cost of one stereo frame. The Cold cases write a few MB between blocks, so that
// every block meets the engine's code and data out of the caches, as a real-time host's audio thread
// does when it wakes for each block; they time the blocks alone and report ns_per_block.

#include "CompressorEngine.h"
#include "KernelPath.h"

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
using skelvane::CompressorEngine;
using skelvane::EngineSettings;

constexpr double kFs = 48000.;
constexpr int kBlock = 64;
constexpr int kSignalFrames = 48000;

class ScopedFlushDenormals
{
public:
  ScopedFlushDenormals() : mSaved(_mm_getcsr()) { _mm_setcsr(mSaved | 0x8040u); }
  ~ScopedFlushDenormals() { _mm_setcsr(mSaved); }

private:
  unsigned mSaved;
};

// One second of a programme-like stereo signal: a few partials and a little noise, peaks near -4 dBFS.
std::vector<std::vector<double>> MakeSignal()
{
  std::vector<std::vector<double>> s(2, std::vector<double>(kSignalFrames));
  unsigned noise = 1u;
  for (int n = 0; n < kSignalFrames; ++n)
  {
    noise = noise * 1664525u + 1013904223u;
    const double r = static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1.;
    const double t = n / kFs;
    const double beat = 0.6 + 0.4 * std::sin(2. * std::numbers::pi * 2. * t);
    s[0][n] = beat * (0.4 * std::sin(2. * std::numbers::pi * 110. * t) +
                      0.1 * std::sin(2. * std::numbers::pi * 1870. * t)) +
              0.02 * r;
    s[1][n] = beat * (0.35 * std::sin(2. * std::numbers::pi * 165. * t) +
                      0.1 * std::sin(2. * std::numbers::pi * 2450. * t)) -
              0.02 * r;
  }
  return s;
}

// Both slots compress by 6 to 10 dB on the signal above (the counters report the readouts).
EngineSettings Compressing(bool hmDs)
{
  EngineSettings s;
  s.driveDb = -3.;
  s.ratio = 1;
  s.peakReduction = hmDs ? 3.5 : 4.;
  s.leftIsHmDs = hmDs;
  s.hmDsRatio = 1;
  s.hmDsDrive = hmDs ? 4.5 : 0.;
  s.distortion = s.saturation = s.warmth = hmDs;
  return s;
}

// Writes every cache line of a buffer larger than the caches near the core, pushing out what a block
// left there (code included: the second-level cache holds the first-level instruction cache's lines).
class CacheEvictor
{
public:
  void Run()
  {
    ++mRound;
    for (size_t i = 0; i < mBytes.size(); i += 64)
      mBytes[i] = mRound;
    benchmark::ClobberMemory();
  }

private:
  std::vector<unsigned char> mBytes = std::vector<unsigned char>(8u << 20);
  unsigned char mRound = 0;
};

enum class Scenario
{
  kDefaults,
  kCompressing,
  kHeavySwap, // RA-DE with every colour stage, order crossfade kept running
};

void Run(benchmark::State& state, Scenario scenario, skelvane::KernelPath path)
{
  const ScopedFlushDenormals ftz;
  if (!skelvane::KernelPathAvailable(path))
  {
    state.SkipWithError("this processor lacks the kernel path's instructions");
    return;
  }
  const skelvane::KernelPath previous = skelvane::ActiveKernelPath();
  skelvane::SetKernelPath(path);
  const auto signal = MakeSignal();
  std::vector<std::vector<double>> out(2, std::vector<double>(kBlock));
  auto engine = std::make_unique<CompressorEngine>();
  engine->Prepare(kFs);
  EngineSettings s =
      scenario == Scenario::kDefaults ? EngineSettings{} : Compressing(scenario == Scenario::kHeavySwap);
  engine->ApplySettings(s);
  int pos = 0;
  double grLeft = 0., grHm3a = 0., blocks = 0.;
  for (auto _ : state)
  {
    if (scenario == Scenario::kHeavySwap && engine->OrderRamp().Settled())
      s.hm3aFirst = !s.hm3aFirst;
    engine->ApplySettings(s);
    const double* in[2] = {signal[0].data() + pos, signal[1].data() + pos};
    double* o[2] = {out[0].data(), out[1].data()};
    engine->Process(in, o, 2, kBlock);
    benchmark::DoNotOptimize(out[0][kBlock - 1]);
    grLeft += engine->mGrLeftDb;
    grHm3a += engine->mGrHm3aDb;
    blocks += 1.;
    pos = pos + 2 * kBlock > kSignalFrames ? 0 : pos + kBlock;
  }
  const double frames = static_cast<double>(state.iterations()) * kBlock;
  state.counters["ns_per_frame"] =
      benchmark::Counter(frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["gr_left_db"] = grLeft / blocks;
  state.counters["gr_hm3a_db"] = grHm3a / blocks;
  skelvane::SetKernelPath(previous);
}

// One 64-frame block after the caches were cleared, timed alone.
void RunCold(benchmark::State& state, Scenario scenario)
{
  const ScopedFlushDenormals ftz;
  const auto signal = MakeSignal();
  std::vector<std::vector<double>> out(2, std::vector<double>(kBlock));
  auto engine = std::make_unique<CompressorEngine>();
  engine->Prepare(kFs);
  const EngineSettings s = scenario == Scenario::kDefaults ? EngineSettings{} : Compressing(false);
  engine->ApplySettings(s);
  CacheEvictor evictor;
  int pos = 0;
  for (auto _ : state)
  {
    evictor.Run();
    const double* in[2] = {signal[0].data() + pos, signal[1].data() + pos};
    double* o[2] = {out[0].data(), out[1].data()};
    const auto start = std::chrono::steady_clock::now();
    engine->ApplySettings(s);
    engine->Process(in, o, 2, kBlock);
    benchmark::DoNotOptimize(out[0][kBlock - 1]);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    pos = pos + 2 * kBlock > kSignalFrames ? 0 : pos + kBlock;
  }
  state.counters["ns_per_block"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

using skelvane::KernelPath;

// Each scenario on the AVX2+FMA kernels (where the processor has them) and on the baseline kernels.
void BM_EngineDefaults(benchmark::State& state)
{
  Run(state, Scenario::kDefaults, KernelPath::Avx2Fma);
}
void BM_EngineCompressing(benchmark::State& state)
{
  Run(state, Scenario::kCompressing, KernelPath::Avx2Fma);
}
void BM_EngineRaDeColoursOrderSwap(benchmark::State& state)
{
  Run(state, Scenario::kHeavySwap, KernelPath::Avx2Fma);
}
void BM_EngineDefaultsBaseline(benchmark::State& state)
{
  Run(state, Scenario::kDefaults, KernelPath::Baseline);
}
void BM_EngineCompressingBaseline(benchmark::State& state)
{
  Run(state, Scenario::kCompressing, KernelPath::Baseline);
}
void BM_EngineRaDeColoursOrderSwapBaseline(benchmark::State& state)
{
  Run(state, Scenario::kHeavySwap, KernelPath::Baseline);
}
void BM_EngineDefaultsCold(benchmark::State& state)
{
  RunCold(state, Scenario::kDefaults);
}
void BM_EngineCompressingCold(benchmark::State& state)
{
  RunCold(state, Scenario::kCompressing);
}
} // namespace

BENCHMARK(BM_EngineDefaults);
BENCHMARK(BM_EngineCompressing);
BENCHMARK(BM_EngineRaDeColoursOrderSwap);
BENCHMARK(BM_EngineDefaultsBaseline);
BENCHMARK(BM_EngineCompressingBaseline);
BENCHMARK(BM_EngineRaDeColoursOrderSwapBaseline);
BENCHMARK(BM_EngineDefaultsCold)->UseManualTime();
BENCHMARK(BM_EngineCompressingCold)->UseManualTime();
BENCHMARK_MAIN();
