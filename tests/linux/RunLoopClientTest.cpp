// What an editor keeps on a host's run loop, against a loop of the test's own that can refuse.
#include <gtest/gtest.h>

#include <vector>

#include "RunLoopClient.h"

namespace
{
using namespace Steinberg;

// Holds what is registered (with references, as hosts do); refuses timers after `timersAccepted`.
class ScriptedLoop : public Linux::IRunLoop
{
public:
  int timersAccepted = 2;
  std::vector<IPtr<Linux::IEventHandler>> handlers;
  std::vector<IPtr<Linux::ITimerHandler>> timers;
  std::vector<Linux::TimerInterval> intervals;

  tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor) override
  {
    handlers.emplace_back(handler);
    return kResultOk;
  }
  tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
  {
    std::erase_if(handlers, [&](const auto& h) { return h.get() == handler; });
    return kResultOk;
  }
  tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
  {
    if (static_cast<int>(timers.size()) >= timersAccepted)
      return kResultFalse;
    timers.emplace_back(handler);
    intervals.push_back(ms);
    return kResultOk;
  }
  tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
  {
    std::erase_if(timers, [&](const auto& t) { return t.get() == handler; });
    return kResultOk;
  }
  tresult PLUGIN_API queryInterface(const TUID, void**) override { return kNoInterface; }
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }
};

struct Calls
{
  int descriptor = 0, idle = 0, frame = 0;
  iplug::RunLoopClient::Callbacks Make()
  {
    return {[this] { ++descriptor; }, [this] { ++idle; }, [this] { ++frame; }};
  }
};

TEST(RunLoopClient, RegistersTheDescriptorTheIdleTimerAndTheFrameClock)
{
  ScriptedLoop loop;
  Calls calls;
  iplug::RunLoopClient client;
  ASSERT_TRUE(client.Start(&loop, 7, calls.Make()));
  ASSERT_EQ(loop.handlers.size(), 1u);
  ASSERT_EQ(loop.timers.size(), 2u);
  EXPECT_EQ(loop.intervals, (std::vector<Linux::TimerInterval>{20, 16}));
  loop.handlers[0]->onFDIsSet(7);
  loop.timers[0]->onTimer();
  loop.timers[1]->onTimer();
  loop.timers[1]->onTimer();
  EXPECT_EQ(calls.descriptor, 1);
  EXPECT_EQ(calls.idle, 1);
  EXPECT_EQ(calls.frame, 2);
}

TEST(RunLoopClient, StopUnregistersAllAndAHandlerAHostStillHoldsCallsNothing)
{
  ScriptedLoop loop;
  Calls calls;
  iplug::RunLoopClient client;
  ASSERT_TRUE(client.Start(&loop, 7, calls.Make()));
  IPtr<Linux::ITimerHandler> kept = loop.timers[1]; // a host that holds on to a timer
  IPtr<Linux::IEventHandler> keptFd = loop.handlers[0];
  client.Stop();
  EXPECT_TRUE(loop.handlers.empty());
  EXPECT_TRUE(loop.timers.empty());
  kept->onTimer();
  keptFd->onFDIsSet(7);
  EXPECT_EQ(calls.frame + calls.descriptor, 0);
  EXPECT_FALSE(client.IsRunning());
}

TEST(RunLoopClient, ALoopThatRefusesKeepsNothingRegistered)
{
  for (int accepted : {0, 1})
  {
    ScriptedLoop loop;
    loop.timersAccepted = accepted;
    Calls calls;
    iplug::RunLoopClient client;
    EXPECT_FALSE(client.Start(&loop, 7, calls.Make()));
    EXPECT_TRUE(loop.handlers.empty()) << accepted;
    EXPECT_TRUE(loop.timers.empty()) << accepted;
    EXPECT_FALSE(client.IsRunning());
  }
  iplug::RunLoopClient client;
  EXPECT_FALSE(client.Start(nullptr, 7, {}));
}
} // namespace
