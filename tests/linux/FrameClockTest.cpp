// When the editor's frames are drawn, and when the frame clock is on the host's run loop: a plug-in of the
// test's own with one counting control, its view in a parent window on the X server, on a run loop whose
// timers the test fires itself, with a clock the test moves. Skipped without a display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "HeldRunLoop.h"
#include "IGraphics.h"
#include "IPlugVST3.h"
#include "X11EditorView.h"
#include "vsthost/X11Window.h"

namespace
{
using namespace Steinberg;
using iplug::igraphics::IControl;
using iplug::igraphics::IGraphics;
using iplug::igraphics::IRECT;

// Counts its draws. IsDirty also answers true once `outside` has moved, as a control that looks at
// something besides its redraw flag does; `again` asks for another redraw from inside Draw.
class Probe final : public IControl
{
public:
  // Tied to parameter 0, so a Gain change from the host marks it for redraw without the test
  // touching it.
  Probe() : IControl(IRECT(10.f, 10.f, 50.f, 30.f), 0) {}
  void Draw(IGraphics& g) override
  {
    ++draws;
    g.FillRect(iplug::igraphics::COLOR_WHITE, mRECT);
    // Each draw uses up one count: with again = 1 the first draw asks for a second, and the second
    // asks for nothing. Passing false raises the redraw flag without sending a parameter change.
    if (again > 0 && again--)
      SetDirty(false);
  }
  bool IsDirty() override
  {
    if (outside == seen)
      return IControl::IsDirty();
    // Stored before answering, so one step of `outside` gives a single true; the next call falls
    // back to the redraw flag.
    seen = outside;
    return true;
  }
  int draws = 0, outside = 0, seen = 0, again = 0;
};

// The 100 by 60 size is repeated in the IGraphics constructor call and in the test's parent
// window; change them together.
iplug::Config EditorConfig()
{
  iplug::Config config;
  config.nParams = 1;
  config.channelIOStr = "2-2";
  config.plugHasUI = true;
  config.plugWidth = 100;
  config.plugHeight = 60;
  return config;
}

class ProbePlugin final : public iplug::IPlugVST3
{
public:
  ProbePlugin() : iplug::IPlugVST3(EditorConfig(), {})
  {
    GetParam(0)->InitDouble("Gain", 0., -1., 1., 0.01);
    mMakeGraphicsFunc = [this] { return new IGraphics(*this, 100, 60); };
    mLayoutFunc = [this](IGraphics* g) {
      g->AttachPanelBackground(iplug::igraphics::COLOR_BLACK);
      // The graphics owns the control and the plug-in only borrows the pointer, which is null
      // until a view's layout has run.
      probe = static_cast<Probe*>(g->AttachControl(new Probe));
    };
  }
  // Stands for a change made by the plug-in itself during the idle tick, before that tick decides
  // whether to draw.
  void OnIdle() override
  {
    if (dirtyOnIdle && probe)
      probe->SetDirty(false);
  }
  Probe* probe = nullptr;
  bool dirtyOnIdle = false;
};

// Fires a timer only when the test says so; may refuse the frame clock.
class ManualLoop final : public HeldRunLoop
{
public:
  bool refuseFrameClock = false;
  // Counts requests, refused ones included.
  int frameClockRegistrations = 0;

  // Timers are told apart by their interval alone; gives null when none is registered with it.
  Linux::ITimerHandler* Timer(Linux::TimerInterval ms) const
  {
    for (size_t i = 0; i < timers.size(); ++i)
      if (intervals[i] == ms)
        return timers[i].get();
    return nullptr;
  }
  bool HasFrameClock() const { return Timer(iplug::kFrameTimerMs) != nullptr; }
  void Fire(Linux::TimerInterval ms)
  {
    // The reference keeps the handler alive if it unregisters itself inside onTimer, as the frame
    // clock does on a tick with nothing to draw.
    IPtr<Linux::ITimerHandler> handler = Timer(ms);
    ASSERT_TRUE(handler) << "no " << ms << " ms timer";
    handler->onTimer();
  }

protected:
  bool Accepts(Linux::TimerInterval ms) override
  {
    if (ms != iplug::kFrameTimerMs)
      return true;
    ++frameClockRegistrations;
    return !refuseFrameClock;
  }
};

// A host frame that offers the loop and keeps the window's size.
class LoopFrame final : public IPlugFrame
{
public:
  explicit LoopFrame(ManualLoop& loop) : mLoop(loop) {}
  tresult PLUGIN_API resizeView(IPlugView*, ViewRect*) override { return kResultFalse; }
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop_iid))
    {
      *obj = &mLoop;
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  // Constant counts: the fixture owns the frame and the loop, so references neither extend nor end
  // their lives.
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }

private:
  ManualLoop& mLoop;
};

// The plug-in is reference counted, so the unique_ptr gives up its reference instead of deleting.
struct Release
{
  void operator()(ProbePlugin* p) const { p->release(); }
};

class FrameClock : public testing::Test
{
protected:
  void SetUp() override
  {
    // A skip leaves SetUp here, but TearDown still runs, so it has to cope with a null view.
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "no X display (the test command starts Xvfb)";
    ASSERT_EQ(mPlugin->initialize(nullptr), kResultOk);
    std::string error;
    mParent = vsthost::ParentWindow::Create(100, 60, error, "frame-clock-test", vsthost::Placement::kFarCorner);
    ASSERT_TRUE(mParent) << error;
    mView = owned(mPlugin->createView(Vst::ViewType::kEditor));
    ASSERT_TRUE(mView);
    // Clock and frame are set before attached(): opening already registers timers on the frame's
    // loop, and frame times must come from mNow from the start.
    static_cast<iplug::X11EditorView*>(mView.get())->SetClock([this] { return mNow; });
    mView->setFrame(&mFrame);
    ASSERT_EQ(mView->attached(mParent->handle(), kPlatformTypeX11EmbedWindowID), kResultOk);
    ASSERT_TRUE(mPlugin->probe);
    Idle(20); // whatever opening left
    // Draws made while opening don't count; the tests start from zero.
    probe().draws = 0;
  }
  void TearDown() override
  {
    if (mView)
    {
      // Removed while the frame is still set, since the view unregisters from the loop that the
      // frame offers. The view is then dropped before the plug-in terminates.
      mView->removed();
      mView->setFrame(nullptr);
    }
    mView = nullptr;
    if (mPlugin)
      mPlugin->terminate();
  }
  Probe& probe() { return *mPlugin->probe; }
  // Time moves first, so the tick sees `ms` more than the previous one. Idle and FrameTick are the
  // only places that advance mNow.
  void Idle(int ms)
  {
    mNow += std::chrono::milliseconds(ms);
    mLoop.Fire(iplug::kIdleTimerMs);
  }
  void FrameTick(int ms)
  {
    mNow += std::chrono::milliseconds(ms);
    mLoop.Fire(iplug::kFrameTimerMs);
  }
  void HostSetsGain(double normalized) { mPlugin->setParamNormalized(0, normalized); }

  std::chrono::steady_clock::time_point mNow = std::chrono::steady_clock::time_point() + std::chrono::hours(1);
  // Order matters: the frame refers to the loop, and members are destroyed in reverse, so the view
  // goes first and the loop last.
  ManualLoop mLoop;
  LoopFrame mFrame{mLoop};
  std::unique_ptr<ProbePlugin, Release> mPlugin{new ProbePlugin};
  std::unique_ptr<vsthost::ParentWindow> mParent;
  IPtr<IPlugView> mView;
};

// Ticks 20 ms apart are longer than the 16 ms frame period, so each one may draw what OnIdle
// marked: five ticks, five draws, and no request for the frame clock.
TEST_F(FrameClock, IdleTicksDrawAtTheirEndWithoutTheFrameClock)
{
  mPlugin->dirtyOnIdle = true;
  for (int i = 1; i <= 5; ++i)
  {
    Idle(20);
    EXPECT_EQ(probe().draws, i);
    EXPECT_FALSE(mLoop.HasFrameClock()) << i;
  }
  EXPECT_EQ(mLoop.frameClockRegistrations, 0);
  mPlugin->dirtyOnIdle = false;
  Idle(20);
  EXPECT_EQ(probe().draws, 5);
}

// The host's call only registers the clock; drawing waits for its tick. The first tick draws, the
// second finds nothing and unregisters, so a later change needs a second registration.
TEST_F(FrameClock, AHostCallIsDrawnByTheFrameClockRegisteredOnlyForIt)
{
  Idle(20);
  EXPECT_FALSE(mLoop.HasFrameClock());
  HostSetsGain(0.8);
  ASSERT_TRUE(mLoop.HasFrameClock());
  EXPECT_EQ(probe().draws, 0);
  FrameTick(16);
  EXPECT_EQ(probe().draws, 1);
  EXPECT_TRUE(mLoop.HasFrameClock()) << "until a tick finds nothing to draw";
  FrameTick(16);
  EXPECT_EQ(probe().draws, 1);
  EXPECT_FALSE(mLoop.HasFrameClock());
  HostSetsGain(0.2); // and again
  EXPECT_TRUE(mLoop.HasFrameClock());
  EXPECT_EQ(mLoop.frameClockRegistrations, 2);
}

TEST_F(FrameClock, WhileTheHostKeepsChangingTheFrameClockDrawsEveryTick)
{
  for (int i = 1; i <= 6; ++i)
  {
    // Alternating values make each call a real change, starting from the default of 0.5
    // normalized.
    HostSetsGain(i % 2 ? 0.3 : 0.7);
    FrameTick(16);
    EXPECT_EQ(probe().draws, i);
    if (i % 3 == 0)
      Idle(4); // the idle tick leaves the drawing to the running clock
  }
  EXPECT_EQ(mLoop.frameClockRegistrations, 1);
}

// An idle tick draws only if at least 16 ms have passed since the last frame; otherwise it leaves
// the redraw to the frame clock. At 15 ms the clock is registered, at exactly 16 ms the tick
// draws.
TEST_F(FrameClock, NoFrameSoonerThanOneFramePeriodAfterThePrevious)
{
  mPlugin->dirtyOnIdle = true;
  Idle(20);
  ASSERT_EQ(probe().draws, 1);
  const struct
  {
    int ms; // since the last frame
    bool drawnAtTheTicksEnd;
  } cases[] = {{1, false}, {15, false}, {16, true}, {40, true}};
  for (const auto& c : cases)
  {
    // 20 ms is enough after any of the cases, so this always draws and sets the time that c.ms is
    // measured from.
    Idle(20); // a frame
    const int before = probe().draws;
    Idle(c.ms);
    EXPECT_EQ(probe().draws - before, c.drawnAtTheTicksEnd ? 1 : 0) << c.ms;
    EXPECT_EQ(mLoop.HasFrameClock(), !c.drawnAtTheTicksEnd) << c.ms;
    if (mLoop.HasFrameClock())
    {
      // Without this the following ticks could not show that the clock stops once the pending
      // redraw is done. In the 1 ms case that redraw comes 17 ms after the frame.
      mPlugin->dirtyOnIdle = false;
      FrameTick(16); // what was left is drawn by the clock
      EXPECT_EQ(probe().draws - before, 1) << c.ms;
      FrameTick(16);
      EXPECT_FALSE(mLoop.HasFrameClock()) << c.ms;
      mPlugin->dirtyOnIdle = true;
    }
  }
}

// The request made inside Draw must neither be lost when the flag is cleared nor drawn in the same
// frame: one draw at the idle tick, the second at the clock's next tick.
TEST_F(FrameClock, ARedrawAskedForWhileDrawingTakesTheNextFrame)
{
  mPlugin->dirtyOnIdle = true;
  probe().again = 1;
  Idle(20);
  EXPECT_EQ(probe().draws, 1);
  ASSERT_TRUE(mLoop.HasFrameClock());
  mPlugin->dirtyOnIdle = false;
  FrameTick(16);
  EXPECT_EQ(probe().draws, 2);
}

// Nothing calls SetDirty here, so no signal reaches the view; the change is found only because the
// idle tick asks IsDirty. Since Probe says true once, that answer must lead to the draw.
TEST_F(FrameClock, ControlsThatLookElsewhereAreAskedAtTheIdleTick)
{
  ++probe().outside;
  Idle(20);
  EXPECT_EQ(probe().draws, 1);
  EXPECT_FALSE(mLoop.HasFrameClock());
}

TEST_F(FrameClock, RemovedUnregistersEverythingAlsoWithTheFrameClockRunning)
{
  HostSetsGain(0.9);
  ASSERT_TRUE(mLoop.HasFrameClock());
  // These references keep the handlers alive after the loop lets go of them, so the late calls
  // below land on real objects.
  IPtr<Linux::ITimerHandler> frameClock = mLoop.Timer(iplug::kFrameTimerMs);
  IPtr<Linux::ITimerHandler> idle = mLoop.Timer(iplug::kIdleTimerMs);
  IPtr<Linux::IEventHandler> descriptor = mLoop.handlers.at(0);
  ASSERT_EQ(mView->removed(), kResultOk);
  EXPECT_TRUE(mLoop.timers.empty());
  EXPECT_TRUE(mLoop.handlers.empty());
  frameClock->onTimer(); // a host that calls what it still holds reaches nothing
  idle->onTimer();
  descriptor->onFDIsSet(0);
  mView->setFrame(nullptr);
  // Lets TearDown skip the view, which is already removed.
  mView = nullptr;
}

// With the clock refused, each change waits for the next idle tick. The second change must not ask
// again, so the count stays at one.
TEST_F(FrameClock, AHostThatRefusesTheFrameClockGetsEverythingDrawnByTheIdleTick)
{
  mLoop.refuseFrameClock = true;
  HostSetsGain(0.6);
  EXPECT_FALSE(mLoop.HasFrameClock());
  Idle(20);
  EXPECT_EQ(probe().draws, 1);
  HostSetsGain(0.4);
  Idle(20);
  EXPECT_EQ(probe().draws, 2);
  EXPECT_EQ(mLoop.frameClockRegistrations, 1) << "asked once";
}
} // namespace
