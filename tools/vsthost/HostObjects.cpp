/*
 * The objects a plug-in sees of its host: an application context that tells the host's name and
 * creates messages and attribute lists, and a component handler that turns each call of the
 * plug-in into an EditEvent. Both answer interface queries through AnswerQuery. The event list is
 * guarded by a mutex, so it can be read on one thread while another records.
 */
#include "vsthost/HostObjects.h"

#include "vsthost/Strings.h"

#include <public.sdk/source/vst/hosting/hostclasses.h>
#include <public.sdk/source/vst/hosting/pluginterfacesupport.h>

namespace vsthost {

using namespace Steinberg;

// Matches the object's own interface or FUnknown and adds a reference for the caller. On false obj
// is left untouched, so callers go on to other interfaces or set it to null themselves.
bool AnswerQuery(const TUID asked, const TUID own, FUnknown* self, void** obj) {
  if (!FUnknownPrivate::iidEqual(asked, own) && !FUnknownPrivate::iidEqual(asked, FUnknown_iid)) return false;
  self->addRef();
  *obj = self;
  return true;
}

// support_ is a raw pointer that keeps the reference it was created with; the destructor gives it
// back.
HostApplication::HostApplication(const char* name) : name_(name), support_(new Vst::PlugInterfaceSupport) {}

HostApplication::~HostApplication() { support_->release(); }

tresult PLUGIN_API HostApplication::getName(Vst::String128 name) {
  CopyToString128(name_, name);
  return kResultOk;
}

tresult PLUGIN_API HostApplication::createInstance(TUID cid, TUID iid, void** obj) {
  *obj = nullptr;
  // Class and interface must both match. The new object leaves with its first reference, which the
  // caller has to release.
  if (SameUid(cid, Vst::IMessage_iid) && SameUid(iid, Vst::IMessage_iid)) {
    *obj = static_cast<Vst::IMessage*>(new Vst::HostMessage);
  } else if (SameUid(cid, Vst::IAttributeList_iid) && SameUid(iid, Vst::IAttributeList_iid)) {
    *obj = static_cast<Vst::IAttributeList*>(new Vst::HostAttributeList);
  }
  return *obj ? kResultOk : kResultFalse;
}

tresult PLUGIN_API HostApplication::queryInterface(const TUID iid, void** obj) {
  if (AnswerQuery(iid, Vst::IHostApplication_iid, this, obj)) return kResultOk;
  // Answered by the helper object, so the reference is counted there and not on this object.
  if (FUnknownPrivate::iidEqual(iid, Vst::IPlugInterfaceSupport_iid))
    return support_->queryInterface(iid, obj);
  *obj = nullptr;
  return kNoInterface;
}

tresult PLUGIN_API ComponentHandler::beginEdit(Vst::ParamID id) {
  record({EditEvent::kBegin, id});
  return kResultOk;
}

tresult PLUGIN_API ComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue value) {
  record({EditEvent::kPerform, id, value});
  return kResultOk;
}

tresult PLUGIN_API ComponentHandler::endEdit(Vst::ParamID id) {
  record({EditEvent::kEnd, id});
  return kResultOk;
}

tresult PLUGIN_API ComponentHandler::restartComponent(int32 flags) {
  // Id and value are unused for a restart; the flags take the fourth field.
  record({EditEvent::kRestart, 0, 0, flags});
  return kResultOk;
}

// Offers no menu but still records the request. A null id, a click on no particular parameter, is
// recorded as 0.
Vst::IContextMenu* PLUGIN_API ComponentHandler::createContextMenu(IPlugView*, const Vst::ParamID* id) {
  record({EditEvent::kContextMenu, id ? *id : 0});
  return nullptr;
}

tresult PLUGIN_API ComponentHandler::queryInterface(const TUID iid, void** obj) {
  if (AnswerQuery(iid, Vst::IComponentHandler_iid, static_cast<Vst::IComponentHandler*>(this), obj)) return kResultOk;
  // The second base class has a pointer of its own, hence the separate cast. FUnknown is answered
  // above through IComponentHandler, so it yields the same pointer each time.
  if (FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler3_iid)) {
    addRef();
    *obj = static_cast<Vst::IComponentHandler3*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

std::vector<EditEvent> ComponentHandler::events() const {
  std::lock_guard lock(mutex_);
  // The copy is made under the lock, so the caller can walk it while recording goes on.
  return events_;
}

void ComponentHandler::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

void ComponentHandler::record(const EditEvent& e) {
  std::lock_guard lock(mutex_);
  events_.push_back(e);
}

}  // namespace vsthost
