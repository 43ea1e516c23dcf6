/*
 * Runs a plug-in's file descriptor handlers and timers from a single poll call, behind the VST3
 * IRunLoop interface. runOnce waits no longer than the nearest timer allows, calls the handlers of
 * ready descriptors and then fires the due timers; runFor repeats that until its time is up.
 * Callbacks may register and unregister while they run, so both dispatchers work from a snapshot
 * of ids. Nothing here locks, so registration and running belong on one thread.
 */
#include "vsthost/RunLoop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace vsthost {

using namespace Steinberg;
using namespace Steinberg::Linux;

tresult PLUGIN_API RunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd) {
  if (!handler || fd < 0) return kInvalidArgument;
  // Registering the same pair twice succeeds without a second entry, which would double each
  // callback. One handler may still watch several descriptors.
  for (const Handler& h : handlers_)
    if (h.handler.get() == handler && h.fd == fd) return kResultOk;
  handlers_.push_back({IPtr<IEventHandler>(handler), fd, nextId_++});
  return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterEventHandler(IEventHandler* handler) {
  const auto removed = std::erase_if(handlers_, [handler](const Handler& h) { return h.handler.get() == handler; });
  return removed > 0 ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API RunLoop::registerTimer(ITimerHandler* handler, TimerInterval milliseconds) {
  if (!handler) return kInvalidArgument;
  // An interval of 0 would leave the timer permanently due and reduce the wait in runOnce to
  // nothing.
  const auto interval = std::chrono::milliseconds(std::max<TimerInterval>(milliseconds, 1));
  timers_.push_back({IPtr<ITimerHandler>(handler), interval, Clock::now() + interval, nextId_++});
  return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterTimer(ITimerHandler* handler) {
  const auto removed = std::erase_if(timers_, [handler](const Timer& t) { return t.handler.get() == handler; });
  return removed > 0 ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API RunLoop::queryInterface(const TUID iid, void** obj) {
  if (AnswerQuery(iid, IRunLoop_iid, this, obj)) return kResultOk;
  *obj = nullptr;
  return kNoInterface;
}

int RunLoop::msUntilNextTimer(int limitMs) const {
  const auto now = Clock::now();
  int wait = limitMs;
  for (const Timer& t : timers_) {
    // Rounded up: with 0.4 ms left the wait is 1 ms, where rounding down would give 0 and spin
    // until the timer is due.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(t.due - now).count();
    wait = std::min<int>(wait, static_cast<int>(std::max<decltype(ms)>(ms, 0)));
  }
  return std::max(wait, 0);
}

int RunLoop::pollDescriptors(int timeoutMs) {
  std::vector<pollfd> fds;
  std::vector<uint64> ids;
  for (const Handler& h : handlers_) {
    fds.push_back({h.fd, POLLIN, 0});
    ids.push_back(h.id);
  }
  const int ready = poll(fds.data(), fds.size(), timeoutMs);
  // A timeout and a failed poll, such as one interrupted by a signal, both count as no callbacks;
  // the timers still get their turn in runOnce.
  if (ready <= 0) return 0;
  int calls = 0;
  for (size_t i = 0; i < fds.size(); ++i) {
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    // A callback may unregister handlers: look each one up again and hold it while calling.
    const auto it = std::find_if(handlers_.begin(), handlers_.end(), [&](const Handler& h) { return h.id == ids[i]; });
    if (it == handlers_.end()) continue;
    IPtr<IEventHandler> handler = it->handler;
    handler->onFDIsSet(fds[i].fd);
    ++eventCallbacks_;
    ++calls;
  }
  return calls;
}

int RunLoop::fireTimers() {
  const auto now = Clock::now();
  std::vector<uint64> due;
  for (const Timer& t : timers_)
    if (t.due <= now) due.push_back(t.id);
  int calls = 0;
  for (uint64 id : due) {
    const auto it = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
    if (it == timers_.end()) continue;
    // Rescheduled before the callback, since onTimer may change timers_ and invalidate the
    // iterator. With an interval of 10 and a due time of 100, firing at 104 keeps the rhythm with
    // 110, while firing at 135 moves on to 145.
    it->due += it->interval;
    if (it->due <= now) it->due = now + it->interval;  // a late timer fires once, not in a burst
    // This reference keeps the handler alive if it unregisters itself inside onTimer.
    IPtr<ITimerHandler> handler = it->handler;
    handler->onTimer();
    ++timerCallbacks_;
    ++calls;
  }
  return calls;
}

int RunLoop::runOnce(int timeoutMs) {
  const int wait = msUntilNextTimer(std::max(timeoutMs, 0));
  int calls = 0;
  if (!handlers_.empty()) {
    calls += pollDescriptors(wait);
  } else if (wait > 0) {
    poll(nullptr, 0, wait);
  }
  return calls + fireTimers();
}

void RunLoop::runFor(int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  for (auto now = Clock::now(); now < end; now = Clock::now())
    runOnce(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(end - now).count()));
}

}  // namespace vsthost
