// The host's run loop for plug-in views on Linux: descriptors polled for reading and periodic timers,
// all on the thread that calls runOnce/runFor (the UI thread).
#pragma once

#include "vsthost/HostObjects.h"

#include <pluginterfaces/gui/iplugview.h>

#include <chrono>
#include <cstddef>
#include <vector>

namespace vsthost {

class RunLoop : public Steinberg::Linux::IRunLoop, public RefCount {
 public:
  // A handler may be registered for several descriptors; unregistering it drops all of them.
  Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                     Steinberg::Linux::FileDescriptor fd) override;
  Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
  Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                              Steinberg::Linux::TimerInterval milliseconds) override;
  Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return add(); }
  Steinberg::uint32 PLUGIN_API release() override { return drop(); }

  // Waits up to timeoutMs for a readable descriptor or a due timer, then calls what is ready.
  // Returns the number of callbacks made.
  int runOnce(int timeoutMs = 0);
  // Runs for about `ms` milliseconds.
  void runFor(int ms);

  // What is still registered, and what has been called so far.
  std::size_t eventHandlerCount() const { return handlers_.size(); }
  std::size_t timerCount() const { return timers_.size(); }
  std::size_t eventCallbacks() const { return eventCallbacks_; }
  std::size_t timerCallbacks() const { return timerCallbacks_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Handler {
    Steinberg::IPtr<Steinberg::Linux::IEventHandler> handler;
    int fd;
    Steinberg::uint64 id;
  };
  struct Timer {
    Steinberg::IPtr<Steinberg::Linux::ITimerHandler> handler;
    Clock::duration interval;
    Clock::time_point due;
    Steinberg::uint64 id;
  };
  int pollDescriptors(int timeoutMs);
  int fireTimers();
  int msUntilNextTimer(int limitMs) const;

  std::vector<Handler> handlers_;
  std::vector<Timer> timers_;
  Steinberg::uint64 nextId_ = 1;
  std::size_t eventCallbacks_ = 0, timerCallbacks_ = 0;
};

}  // namespace vsthost
