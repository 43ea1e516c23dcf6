// What the host hands to a plug-in: the application context and the component handler.
#pragma once

#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/vst/ivstcontextmenu.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace Steinberg::Vst {
class PlugInterfaceSupport;
}

namespace vsthost {

// Reference counting for the host's own objects; they delete themselves at the last release.
class RefCount {
 public:
  virtual ~RefCount() = default;
  Steinberg::uint32 add() { return ++count_; }
  Steinberg::uint32 drop() {
    const Steinberg::uint32 left = --count_;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<Steinberg::uint32> count_{1};
};

// Answers FUnknown/IHostApplication/IPlugInterfaceSupport; creates messages and attribute lists.
class HostApplication : public Steinberg::Vst::IHostApplication, public RefCount {
 public:
  explicit HostApplication(const char* name = "skelvane-host");
  ~HostApplication() override;

  Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
  Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return add(); }
  Steinberg::uint32 PLUGIN_API release() override { return drop(); }

 private:
  const char* name_;
  Steinberg::Vst::PlugInterfaceSupport* support_;
};

struct EditEvent {
  enum Kind { kBegin, kPerform, kEnd, kRestart, kContextMenu };
  Kind kind;
  Steinberg::Vst::ParamID id = 0;       // begin, perform, end, context menu (0: none given)
  Steinberg::Vst::ParamValue value = 0;  // perform
  Steinberg::int32 flags = 0;            // restart
  bool operator==(const EditEvent&) const = default;
};

// Records every call in order; safe to call from any thread. Offers no context menu of its own
// (createContextMenu is recorded and answers null).
class ComponentHandler : public Steinberg::Vst::IComponentHandler,
                         public Steinberg::Vst::IComponentHandler3,
                         public RefCount {
 public:
  Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
  Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;
  Steinberg::Vst::IContextMenu* PLUGIN_API createContextMenu(Steinberg::IPlugView* view,
                                                             const Steinberg::Vst::ParamID* id) override;
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return add(); }
  Steinberg::uint32 PLUGIN_API release() override { return drop(); }

  std::vector<EditEvent> events() const;
  void clear();

 private:
  void record(const EditEvent& e);
  mutable std::mutex mutex_;
  std::vector<EditEvent> events_;
};

// True for the FUnknown id and for the given one; sets *obj and adds a reference then.
bool AnswerQuery(const Steinberg::TUID asked, const Steinberg::TUID own, Steinberg::FUnknown* self, void** obj);

}  // namespace vsthost
