// The module's factory: one audio effect class, instances built one at a time.
#include <mutex>

#include "CPluginFactory.h"
#include "Skelvane.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

using namespace Steinberg;

namespace skelvane
{
namespace
{
// A function-local static is built on first use, so the mutex exists however early the host asks
// for an instance.
std::mutex& InstanceLock()
{
  static std::mutex lock;
  return lock;
}

const PClassInfo2& ClassInfo()
{
  // Hosts store this ID in their projects to find the class again, so changing it would cut
  // existing projects off from the plug-in.
  static const FUID cid(0xF2AEE70D, 0x00DE4F4E, 0x486D7265, 0x486D536B);
  static const PClassInfo2 info(cid.toTUID(), PClassInfo::kManyInstances, kVstAudioEffectClass, kPluginName,
                                Vst::kSimpleModeSupported, "Fx|Dynamics", "", kVersionText, "VST 3.8.1");
  return info;
}

void RegisterClasses(iplug::CPluginFactory& factory)
{
  factory.registerClass(ClassInfo(), CreatePluginInstance);
}
} // namespace

FUnknown* CreatePluginInstance(void*)
{
  try
  {
    // Held until the return, so that two threads never run the constructor at the same time.
    std::lock_guard lock(InstanceLock());
    auto* instance = new Skelvane(iplug::InstanceInfo{});
    // FUnknown is a base along several interface paths; going through IAudioProcessor picks one
    // and keeps the conversion unambiguous.
    return static_cast<Vst::IAudioProcessor*>(instance);
  }
  catch (...)
  {
    // No exception may cross the module's binary interface, so a failed construction becomes a
    // null pointer.
    return nullptr;
  }
}
} // namespace skelvane

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
  static const PFactoryInfo info(skelvane::kMfrName, skelvane::kMakerWebAddress, "", PFactoryInfo::kUnicode);
  return iplug::CPluginFactory::Acquire(info, skelvane::RegisterClasses);
}
