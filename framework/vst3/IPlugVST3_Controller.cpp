// The edit controller side of IPlugVST3: parameter info, values and texts, and the view.
#include <cmath>
#include <cstring>

#include "IPlugVST3.h"
#include "X11EditorView.h"
#include "IPlugVST3Parameter.h"
#include "Utf16.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace iplug
{
int32 PLUGIN_API IPlugVST3::getParameterCount()
{
  IdleFromHostCall(false);
  return SingleComponentEffect::getParameterCount();
}

tresult PLUGIN_API IPlugVST3::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
  IdleFromHostCall(false);
  // The SDK's lookup by index would throw into the host for an index out of range.
  if (paramIndex < 0 || paramIndex >= SingleComponentEffect::getParameterCount())
    return kInvalidArgument;
  return SingleComponentEffect::getParameterInfo(paramIndex, info);
}

// Formats through the IParam directly, so the bypass works like the plug-in's own parameters; a
// refused call leaves string unwritten.
tresult PLUGIN_API IPlugVST3::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string)
{
  return Guard(
      [&]() -> tresult
      {
        IdleFromHostCall(false);
        const IParam* param = ParamForID(id);
        if (!param || !string || !std::isfinite(valueNormalized) || valueNormalized < 0. ||
            valueNormalized > 1.)
          return kInvalidArgument;
        WDL_String display;
        param->GetDisplay(valueNormalized, true, display);
        Utf8ToUtf16(display.Get(), string, 128);
        return kResultOk;
      });
}

tresult PLUGIN_API IPlugVST3::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized)
{
  return Guard(
      [&]() -> tresult
      {
        IdleFromHostCall(false);
        if (!string)
          return kInvalidArgument;
        return SingleComponentEffect::getParamValueByString(id, string, valueNormalized);
      });
}

// An unknown ID gets its value back unchanged.
ParamValue PLUGIN_API IPlugVST3::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
  const IParam* param = ParamForID(id);
  return param ? param->FromNormalized(valueNormalized) : valueNormalized;
}

ParamValue PLUGIN_API IPlugVST3::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
  const IParam* param = ParamForID(id);
  return param ? param->ToNormalized(plainValue) : plainValue;
}

ParamValue PLUGIN_API IPlugVST3::getParamNormalized(ParamID id)
{
  IdleFromHostCall(false);
  const IParam* param = ParamForID(id);
  // Read from the IParam because changes from process and setState go there and do not update the
  // SDK object's cached valueNormalized.
  return param ? param->GetNormalized() : 0.;
}

// Takes a value from the host, so performEdit is not called back. An unknown ID is an invalid
// argument, while a value that is not finite or lies outside 0 to 1 gives kResultFalse; neither
// touches a parameter.
tresult PLUGIN_API IPlugVST3::setParamNormalized(ParamID id, ParamValue value)
{
  return Guard(
      [&]() -> tresult
      {
        IdleFromHostCall(false);
        IParam* param = ParamForID(id);
        if (!param)
          return kInvalidArgument;
        if (!std::isfinite(value) || value < 0. || value > 1.)
          return kResultFalse;
        param->SetNormalized(value);
        // The bypass has no index in the plug-in's list, so it switches the processing state and
        // returns before the index-based notifications below.
        if (param == &mBypassParam)
        {
          SetBypassed(param->Bool());
          return kResultOk;
        }
        const int idx = static_cast<int>(id);
        // The read-back value is passed on, so the editor shows what the parameter holds rather
        // than what was asked for.
        SendParameterValueFromDelegate(idx, param->GetNormalized(), true);
        OnParamChangeUI(idx, kHost);
        return kResultOk;
      });
}

// Returns a new view, whose reference passes to the host, or null for another view type or a
// plug-in without UI. The callback captures this and records the view in mAttachedView, which
// PromptHostContextMenu needs.
IPlugView* PLUGIN_API IPlugVST3::createView(FIDString name)
{
  if (!name || std::strcmp(name, ViewType::kEditor) != 0 || !GetConfig().plugHasUI)
    return nullptr;
  return new X11EditorView(*this, static_cast<IEditController*>(this),
                           [this](X11EditorView* view) { mAttachedView = view; });
}

bool IPlugVST3::PromptHostContextMenu(int paramIdx, float x, float y)
{
  return mAttachedView && mAttachedView->PopupHostContextMenu(componentHandler, paramIdx, x, y);
}
} // namespace iplug
