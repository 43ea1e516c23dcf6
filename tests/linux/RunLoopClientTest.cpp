// What an editor keeps on a host's run loop, against a loop of the test's own that can refuse.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "HeldRunLoop.h"
#include "RunLoopClient.h"

namespace
{
using namespace Steinberg;

// Refuses timers after `timersAccepted`.
class ScriptedLoop : public HeldRunLoop
{
public:
  int timersAccepted = 2;

protected:
  bool Accepts(Linux::TimerInterval) override { return static_cast<int>(timers.size()) < timersAccepted; }
};

struct Calls
{
  int descriptor = 0, idle = 0, frame = 0;
  std::function<void()> duringFrame; // what the frame callback does besides counting
  iplug::RunLoopClient::Callbacks Make()
  {
    return {[this] { ++descriptor; }, [this] { ++idle; },
            [this] {
              ++frame;
              if (duringFrame)
                duringFrame();
            }};
  }
};

TEST(RunLoopClient, RegistersTheDescriptorAndTheIdleTimerAndTheFrameClockOnlyWhenAsked)
{
  ScriptedLoop loop;
  loop.timersAccepted = 10;
  Calls calls;
  iplug::RunLoopClient client;
  ASSERT_TRUE(client.Start(&loop, 7, calls.Make()));
  ASSERT_EQ(loop.handlers.size(), 1u);
  EXPECT_EQ(loop.intervals, (std::vector<Linux::TimerInterval>{20}));
  EXPECT_FALSE(client.IsFrameClockRunning());
  ASSERT_TRUE(client.StartFrameClock());
  ASSERT_TRUE(client.StartFrameClock()); // once only
  ASSERT_EQ(loop.timers.size(), 2u);
  EXPECT_EQ(loop.intervals, (std::vector<Linux::TimerInterval>{20, 16}));
  loop.handlers[0]->onFDIsSet(7);
  loop.timers[0]->onTimer();
  loop.timers[1]->onTimer();
  loop.timers[1]->onTimer();
  EXPECT_EQ(calls.descriptor, 1);
  EXPECT_EQ(calls.idle, 1);
  EXPECT_EQ(calls.frame, 2);

  IPtr<Linux::ITimerHandler> frameClock = loop.timers[1];
  client.StopFrameClock();
  EXPECT_FALSE(client.IsFrameClockRunning());
  ASSERT_EQ(loop.timers.size(), 1u);
  frameClock->onTimer(); // a host that fires it once more
  EXPECT_EQ(calls.frame, 2);
  ASSERT_TRUE(client.StartFrameClock()); // and again, the same handler
  ASSERT_EQ(loop.timers.size(), 2u);
  EXPECT_EQ(loop.timers[1].get(), frameClock.get());
  frameClock->onTimer();
  EXPECT_EQ(calls.frame, 3);
}

TEST(RunLoopClient, TheFrameClockMayStopInsideItsOwnCallback)
{
  // The loop drops its reference at once, and calls through a plain pointer, as a careless host might.
  ScriptedLoop loop;
  loop.timersAccepted = 10;
  Calls calls;
  iplug::RunLoopClient client;
  calls.duringFrame = [&] { client.StopFrameClock(); };
  ASSERT_TRUE(client.Start(&loop, 7, calls.Make()));
  ASSERT_TRUE(client.StartFrameClock());
  Linux::ITimerHandler* frameClock = loop.timers[1].get();
  frameClock->onTimer();
  EXPECT_EQ(loop.timers.size(), 1u);
  EXPECT_FALSE(client.IsFrameClockRunning());
  frameClock->onTimer(); // still alive, and calls nothing
  EXPECT_EQ(calls.frame, 1);
  calls.duringFrame = [&] { client.StartFrameClock(); }; // registering from inside is fine as well
  ASSERT_TRUE(client.StartFrameClock());
  frameClock->onTimer();
  EXPECT_EQ(loop.timers.size(), 2u);
}

TEST(RunLoopClient, StopUnregistersAllAndAHandlerAHostStillHoldsCallsNothing)
{
  ScriptedLoop loop;
  loop.timersAccepted = 10;
  Calls calls;
  iplug::RunLoopClient client;
  ASSERT_TRUE(client.Start(&loop, 7, calls.Make()));
  ASSERT_TRUE(client.StartFrameClock());
  IPtr<Linux::ITimerHandler> kept = loop.timers[1]; // a host that holds on to a timer
  IPtr<Linux::ITimerHandler> keptIdle = loop.timers[0];
  IPtr<Linux::IEventHandler> keptFd = loop.handlers[0];
  client.Stop();
  EXPECT_TRUE(loop.handlers.empty());
  EXPECT_TRUE(loop.timers.empty());
  kept->onTimer();
  keptIdle->onTimer();
  keptFd->onFDIsSet(7);
  EXPECT_EQ(calls.frame + calls.idle + calls.descriptor, 0);
  EXPECT_FALSE(client.IsRunning());
  EXPECT_FALSE(client.IsFrameClockRunning());
  EXPECT_FALSE(client.StartFrameClock());
}

TEST(RunLoopClient, ALoopThatRefusesKeepsNothingRegistered)
{
  ScriptedLoop loop;
  loop.timersAccepted = 0;
  Calls calls;
  iplug::RunLoopClient client;
  EXPECT_FALSE(client.Start(&loop, 7, calls.Make()));
  EXPECT_TRUE(loop.handlers.empty());
  EXPECT_TRUE(loop.timers.empty());
  EXPECT_FALSE(client.IsRunning());
  iplug::RunLoopClient none;
  EXPECT_FALSE(none.Start(nullptr, 7, {}));
}

TEST(RunLoopClient, AFrameClockTheLoopRefusesIsNotAskedForAgainUntilTheNextStart)
{
  ScriptedLoop loop;
  loop.timersAccepted = 1; // the idle timer only
  Calls calls;
  iplug::RunLoopClient client;
  ASSERT_TRUE(client.Start(&loop, 7, calls.Make()));
  EXPECT_FALSE(client.StartFrameClock());
  loop.timersAccepted = 10;
  EXPECT_FALSE(client.StartFrameClock());
  EXPECT_EQ(loop.timers.size(), 1u);
  ASSERT_TRUE(client.Start(&loop, 7, calls.Make()));
  EXPECT_TRUE(client.StartFrameClock());
  EXPECT_EQ(loop.timers.size(), 2u);
}
} // namespace
