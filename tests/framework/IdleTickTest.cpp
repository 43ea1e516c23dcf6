/*
 * Checks when the plug-in's idle tick runs: on host calls, from an attached view's timer, and not
 * at all once stopped. A counting plug-in records the ticks and the parameter changes reported to
 * its editor side, and the fixture initializes it before each test and terminates it afterwards.
 * The tests use the real clock, so the upper limit on ticks comes from the measured time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "IPlugVST3.h"
#include "public.sdk/source/common/memorystream.h"
#include "vsthost/ParameterChanges.h"

using namespace Steinberg;

namespace
{
iplug::Config OneParamConfig()
{
  iplug::Config config;
  config.nParams = 1;
  config.channelIOStr = "2-2";
  return config;
}

// A plug-in that counts its ticks and the parameter changes its editor side sees.
class TickPlugin final : public iplug::IPlugVST3
{
public:
  TickPlugin() : iplug::IPlugVST3(OneParamConfig(), {})
  {
    GetParam(0)->InitDouble("Gain", 0., -1., 1., 0.01);
  }
  void OnIdle() override { ++idles; }
  void OnParamChangeUI(int paramIdx, iplug::EParamSource source) override
  {
    changes.emplace_back(paramIdx, source);
  }
  int idles = 0;
  std::vector<std::pair<int, iplug::EParamSource>> changes;
};

// The plug-in is reference counted, so the owning pointer gives back its reference instead of
// deleting the object.
struct Release
{
  void operator()(TickPlugin* p) const { p->release(); }
};
} // namespace

class IdleTick : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_EQ(mPlugin->initialize(nullptr), kResultOk); }
  void TearDown() override { mPlugin->terminate(); }
  std::unique_ptr<TickPlugin, Release> mPlugin{new TickPlugin};
};

TEST_F(IdleTick, EveryGetStateRunsATickFirst)
{
  for (int i = 1; i <= 3; ++i)
  {
    MemoryStream stream;
    ASSERT_EQ(mPlugin->getState(&stream), kResultOk);
    EXPECT_EQ(mPlugin->idles, i);
  }
}

TEST_F(IdleTick, HostCallsTickAtMostEvery20Ms)
{
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20000; ++i)
    mPlugin->getParamNormalized(0);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(mPlugin->idles, 1);
  // One tick at once plus one for each full interval: at 20 ms, a loop of 50 ms may give 1 + 2 =
  // 3.
  EXPECT_LE(mPlugin->idles, 1 + elapsed / std::chrono::milliseconds(iplug::kIdleTimerMs));
  const int before = mPlugin->idles;
  // Sleeping past the interval makes a tick due, so the next host call runs exactly one.
  std::this_thread::sleep_for(std::chrono::milliseconds(iplug::kIdleTimerMs + 5));
  mPlugin->setParamNormalized(0, 0.5);
  EXPECT_EQ(mPlugin->idles, before + 1);
}

TEST_F(IdleTick, AnAttachedViewDrivesTheTickItself)
{
  mPlugin->SetViewAttached(true);
  MemoryStream stream;
  // With a view attached, neither getState nor a late host call ticks; only the timer call below
  // does.
  mPlugin->getState(&stream);
  std::this_thread::sleep_for(std::chrono::milliseconds(iplug::kIdleTimerMs + 5));
  mPlugin->getParamNormalized(0);
  EXPECT_EQ(mPlugin->idles, 0);
  mPlugin->OnIdleTimer();
  EXPECT_EQ(mPlugin->idles, 1);
  mPlugin->SetViewAttached(false);
  mPlugin->StopIdleTick();
  mPlugin->OnIdleTimer();
  mPlugin->getState(&stream);
  EXPECT_EQ(mPlugin->idles, 1) << "no tick after StopIdleTick";
}

TEST_F(IdleTick, AudioThreadChangesReachTheEditorSideAtTheNextTick)
{
  Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 64, 48000.};
  ASSERT_EQ(mPlugin->setupProcessing(setup), kResultOk);
  ASSERT_EQ(mPlugin->setActive(true), kResultOk);
  vsthost::ParameterChanges changes(4, 4);
  changes.add(0, 10, 0.75);
  Vst::ProcessData data;
  data.numSamples = 64;
  data.inputParameterChanges = &changes;
  std::thread audio([&] { EXPECT_EQ(mPlugin->process(data), kResultOk); });
  // Joining first makes the audio thread's writes visible to the checks that follow.
  audio.join();
  EXPECT_TRUE(mPlugin->changes.empty()) << "not on the audio thread";
  // Normalized 0.75 on the range -1 to 1 is -1 + 0.75 * 2 = 0.5.
  EXPECT_DOUBLE_EQ(mPlugin->GetParam(0)->Value(), 0.5);
  mPlugin->OnIdleTimer();
  ASSERT_EQ(mPlugin->changes.size(), 1u);
  EXPECT_EQ(mPlugin->changes[0], std::make_pair(0, iplug::kHost));
  // The change was handed over by the tick before, so a second tick must not report it again.
  mPlugin->OnIdleTimer();
  EXPECT_EQ(mPlugin->changes.size(), 1u);
  mPlugin->setActive(false);
}
