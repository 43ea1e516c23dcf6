// The bundle's process calls never allocate: every heap allocation made on the audio thread is
// counted (the bundle's operator new resolves to this binary's). Not under AddressSanitizer, which
// brings its own allocator.
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

#include "HostSupport.h"
#include "ReplacedNew.h"
#include "pluginterfaces/vst/vstspeaker.h"

namespace
{
// Written on the audio thread and read on the test's thread. Relaxed order is enough because join
// comes before the read.
std::atomic<long> gAllocations{0};
void CountAllocation()
{
  gAllocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

using namespace Steinberg;
using namespace Steinberg::Vst;

class HostNoAllocation : public HostTest
{
protected:
  void SetUp() override
  {
#ifdef __SANITIZE_ADDRESS__
    // The skip returns from SetUp, so the host fixture is not set up and the test body does not
    // run.
    GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
#endif
    HostTest::SetUp();
  }
  // Runs body on a thread of its own and returns the allocations it made.
  static long CountOnAudioThread(const std::function<void()>& body)
  {
    gAllocations = 0;
    std::thread audio(
        [&]
        {
          // Set inside the new thread, so what std::thread allocates to start it is not counted.
          // It is taken away again before the thread winds down.
          testsupport::tBeforeAllocation = CountAllocation;
          body();
          testsupport::tBeforeAllocation = nullptr;
        });
    audio.join();
    return gAllocations.load();
  }
  // Input for both channels, made before counting.
  void MakeSignal(int frames)
  {
    for (int c = 0; c < 2; ++c)
    {
      mSignal[c].resize(static_cast<size_t>(frames));
      for (int i = 0; i < frames; ++i)
        mSignal[c][static_cast<size_t>(i)] = 0.8 * std::sin(0.03 * i + c);
    }
    // The second signal is the first channel with a NaN at index 10, so a block must be longer
    // than 10 samples to contain it.
    mBad = mSignal[0];
    mBad[10] = std::nan("");
  }
  void Fill(int frames, bool bad)
  {
    for (int c = 0; c < P().buffers().channels(true, 0); ++c)
      P().buffers().setInput(0, c, (bad && c == 0 ? mBad : mSignal[c]).data(), frames);
  }
  std::vector<double> mSignal[2], mBad;
};

TEST_F(HostNoAllocation, TheCounterSeesTheBundlesAllocations)
{
  // The counter-check for the test below: saving the state allocates, so a count of 0 here would
  // mean that the hook does not reach the bundle.
  EXPECT_GT(CountOnAudioThread([this] { P().saveComponentState(); }), 0);
}

TEST_F(HostNoAllocation, ProcessCallsOfEveryKind)
{
  constexpr int32 kMax = 256;
  // Stereo comes first, in the arrangement the instance starts with; mono is then set while
  // inactive, as the end of each pass guarantees.
  for (const bool mono : {false, true})
  {
    for (const int32 size : {kSample32, kSample64})
    {
      if (mono)
      {
        ASSERT_EQ(P().setBusArrangements({SpeakerArr::kMono}, {SpeakerArr::kMono}), kResultTrue);
      }
      Start(size, kMax);
      MakeSignal(kMax);
      // The IDs and the signal are made before counting, so only the queueing of changes, the
      // filling of buffers and the process calls are measured.
      const ParamID drive = Id("Drive"), order = Id("Order"), model = Id("Left Model"), mix = Id("Mix"),
                    bypass = Id("Host Bypass"), output = Id("Output");
      const long allocations = CountOnAudioThread(
          [&]
          {
            for (int block = 0; block < 30; ++block)
            {
              // Block 5 has 1 frame, block 3 has 77 and block 7 has 256, so the NaN of block 7 is
              // within the block. With 1 frame all offsets below become 0.
              const int32 frames = block % 5 == 0 ? 1 : block % 3 == 0 ? 77 : kMax;
              Fill(frames, block == 7); // one guard trip
              P().inputChanges().add(drive, 0, 0.2 + 0.02 * block);
              P().inputChanges().add(drive, frames - 1, 0.6);
              P().inputChanges().add(order, frames / 2, block % 2);
              P().inputChanges().add(model, 0, block % 4 < 2 ? 0. : 1.);
              P().inputChanges().add(mix, 0, 0.5);
              P().inputChanges().add(bypass, 0, block == 12 ? 1. : 0.);
              ASSERT_EQ(P().process(frames), kResultOk);
            }
            // The last two calls cover the other shapes: samples without audio buffers, with a
            // change waiting, and no samples at all.
            P().inputChanges().add(output, 0, 0.7);
            ASSERT_EQ(P().processWithoutAudio(kMax), kResultOk);
            ASSERT_EQ(P().process(0), kResultOk);
          });
      EXPECT_EQ(allocations, 0) << (mono ? "mono " : "stereo ") << (size == kSample64 ? 64 : 32) << " bit";
      P().setProcessing(false);
      P().setActive(false);
    }
  }
}
