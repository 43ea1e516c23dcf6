#pragma once
// A plug-in instance for fuzz targets, made by the module's factory and initialised as a host does.
#include "FuzzSupport.h"
#include "Skelvane.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace fuzz
{
// One initialised instance for the whole run (never released: the process ends with it).
struct PluginInstance
{
  Steinberg::Vst::IComponent* component = nullptr;
  Steinberg::Vst::IEditController* controller = nullptr;
};

inline const PluginInstance& Plugin()
{
  static const PluginInstance instance = []
  {
    DataHome();
    PluginInstance p;
    Steinberg::FUnknown* unknown = skelvane::CreatePluginInstance(nullptr);
    Check(unknown != nullptr, "CreatePluginInstance");
    Check(unknown->queryInterface(Steinberg::Vst::IComponent::iid, reinterpret_cast<void**>(&p.component)) ==
              Steinberg::kResultOk,
          "IComponent");
    Check(unknown->queryInterface(Steinberg::Vst::IEditController::iid,
                                  reinterpret_cast<void**>(&p.controller)) == Steinberg::kResultOk,
          "IEditController");
    Check(p.component->initialize(nullptr) == Steinberg::kResultOk, "initialize");
    return p;
  }();
  return instance;
}
} // namespace fuzz
