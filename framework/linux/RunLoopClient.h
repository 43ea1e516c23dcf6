#pragma once
// What one editor keeps on the host's run loop (Steinberg::Linux::IRunLoop): a handler for the X
// connection's descriptor and the 20 ms idle timer while it runs, and the 60 fps frame clock only while
// the editor asks for it (StartFrameClock / StopFrameClock). Everything is unregistered by Stop() (or the
// destructor), and the handlers forget their callbacks then, so that a host that keeps calling a handler
// it still holds reaches nothing of the editor. [ui-thread]
#include <functional>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

namespace iplug
{
inline constexpr int kFrameTimerMs = 16; // 60 frames per second

class RunLoopClient
{
public:
  struct Callbacks
  {
    std::function<void()> onDescriptor; // the X connection has data
    std::function<void()> onIdle;       // every kIdleTimerMs
    std::function<void()> onFrame;      // every kFrameTimerMs while the frame clock runs
  };

  // Registers the descriptor and the idle timer; false (and nothing left registered) when the loop
  // refuses either. The frame clock does not run yet.
  bool Start(Steinberg::Linux::IRunLoop* loop, int fd, Callbacks callbacks);
  void Stop();
  bool IsRunning() const { return mLoop != nullptr; }

  // Registers the frame clock unless it runs already. False while not running, and once the loop has
  // refused it (it is not asked again until the next Start).
  bool StartFrameClock();
  // Unregisters the frame clock; may be called from inside its own callback (the handler stays alive,
  // and a call that a host still makes after this reaches nothing).
  void StopFrameClock();
  bool IsFrameClockRunning() const { return mFrameRunning; }
  RunLoopClient();
  ~RunLoopClient();
  RunLoopClient(const RunLoopClient&) = delete;
  RunLoopClient& operator=(const RunLoopClient&) = delete;

private:
  class FdHandler;
  class TimerHandler;

  Steinberg::IPtr<Steinberg::Linux::IRunLoop> mLoop;
  Steinberg::IPtr<FdHandler> mFd;
  Steinberg::IPtr<TimerHandler> mIdle;
  Steinberg::IPtr<TimerHandler> mFrame;
  std::function<void()> mOnFrame;
  bool mFrameRunning = false;
  bool mFrameRefused = false;
};
} // namespace iplug
