// Process and ApplySettings never allocate, at any setting: every heap allocation of this test
// binary is counted while the engine runs.
#include "CompressorEngine.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>

// g++ 12 pairs the inlined malloc in operator new with the free in operator delete and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace
{
std::atomic<long> gAllocations{0};
std::atomic<bool> gCounting{false};
} // namespace

// AddressSanitizer brings its own allocator; under it the count is not taken.
#ifndef __SANITIZE_ADDRESS__
void* operator new(std::size_t size)
{
  if (gCounting.load(std::memory_order_relaxed))
    gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size))
    return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
  std::free(p);
}
#endif

namespace skelvane
{
namespace
{
TEST(CompressorEngine, ProcessAndApplySettingsNeverAllocate)
{
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
#endif
  auto e = std::make_unique<CompressorEngine>();
  e->Prepare(48000.);
  test::Buffers in(3, 200), out(3, 200);
  for (int c = 0; c < 3; ++c)
    for (int n = 0; n < 200; ++n)
      in.at(c, n) = test::Sine(0.9, 100. * (c + 1), 48000., n);
  in.at(0, 70) = std::numeric_limits<double>::quiet_NaN(); // one guard trip per block

  EngineSettings s;
  gAllocations = 0;
  gCounting = true;
  for (int step = 0; step < 400; ++step)
  {
    // Walk through the switches and knobs so that every crossfade, mapping and path runs.
    s.leftIsHmDs = step % 40 < 20;
    s.hm3aFirst = step % 30 < 15;
    s.limitMode = step % 14 < 7;
    s.leftEnabled = step % 50 < 45;
    s.hm3aEnabled = step % 60 < 50;
    s.active = step % 90 < 70;
    s.distortion = step % 16 < 8;
    s.saturation = step % 22 < 11;
    s.warmth = step % 26 < 13;
    s.autoGain = step % 10 < 5;
    s.ratio = step % 5;
    s.hmDsRatio = (step / 5) % 5;
    s.attack = 1. + (step % 7);
    s.hmDsDrive = step % 11;
    s.peakReduction = step % 11;
    s.mix = (step % 4) / 3.;
    e->ApplySettings(s);
    e->Process(in.get(), out.get(), 3, 200);
  }
  gCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
}
} // namespace
} // namespace skelvane
