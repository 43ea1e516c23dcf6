#pragma once
// What one editor keeps on the host's run loop (Steinberg::Linux::IRunLoop): a handler for the X
// connection's descriptor, the 20 ms idle timer and the 60 fps frame clock. Everything is unregistered
// by Stop() (or the destructor), and the handlers forget their callbacks then, so that a host that keeps
// calling a handler it still holds reaches nothing of the editor. [ui-thread]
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
    std::function<void()> onFrame;      // every kFrameTimerMs
  };

  // Registers with the loop; false (and nothing left registered) when the loop refuses any of it.
  bool Start(Steinberg::Linux::IRunLoop* loop, int fd, Callbacks callbacks);
  void Stop();
  bool IsRunning() const { return mLoop != nullptr; }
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
};
} // namespace iplug
