/*
 * Records the handlers and timers a view registers, so that a test can look them up and call them
 * itself. Registering a timer first asks Accepts, which a subclass overrides to refuse some
 * intervals; unregistering removes the entries again. The lists are public, and `timers` and
 * `intervals` must change together.
 */
#pragma once
// A host's run loop for tests: it keeps what is registered (with references, as hosts do), fires
// nothing by itself, and refuses the timers that `Accepts` turns down.
#include <vector>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

class HeldRunLoop : public Steinberg::Linux::IRunLoop
{
public:
  virtual ~HeldRunLoop() = default;
  std::vector<Steinberg::IPtr<Steinberg::Linux::IEventHandler>> handlers;
  std::vector<Steinberg::IPtr<Steinberg::Linux::ITimerHandler>> timers;
  std::vector<Steinberg::Linux::TimerInterval> intervals; // of `timers`, in the same order

  // The descriptor is not kept, so a test passes its own value to onFDIsSet.
  Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                     Steinberg::Linux::FileDescriptor) override
  {
    handlers.emplace_back(handler);
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override
  {
    std::erase_if(handlers, [&](const auto& h) { return h.get() == handler; });
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                              Steinberg::Linux::TimerInterval ms) override
  {
    // Asked before anything is stored, so a refused timer leaves both lists untouched.
    if (!Accepts(ms))
      return Steinberg::kResultFalse;
    timers.emplace_back(handler);
    intervals.push_back(ms);
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override
  {
    // Runs backwards because erasing shifts only the later entries, which have been checked
    // already. A handler registered at two intervals loses both; an unknown one still gets
    // kResultOk.
    for (size_t i = timers.size(); i-- > 0;)
      if (timers[i].get() == handler)
      {
        timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(i));
        intervals.erase(intervals.begin() + static_cast<std::ptrdiff_t>(i));
      }
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void**) override
  {
    return Steinberg::kNoInterface;
  }
  // Not counted: whoever creates the loop owns it and must outlive its users.
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

protected:
  virtual bool Accepts(Steinberg::Linux::TimerInterval) { return true; }
};
