// Host extensions: REAPER's API, the gain-reduction query and typed values.
#include <cmath>
#include <string>

#include "ParseTypedNumber.h"
#include "Skelvane.h"
#include "Utf16.h"

using namespace Steinberg;

// These define the storage of the interface IDs, so they belong in exactly one source file.
DEF_CLASS_IID(IGainReductionInfo)
DEF_CLASS_IID(IReaperHostApplication)

namespace skelvane
{
// The query succeeds only in hosts that offer the REAPER interface. Elsewhere the pointers stay as
// they were, and HostTrackTitle tests each one it needs before using the REAPER route.
tresult PLUGIN_API Skelvane::initialize(FUnknown* context)
{
  if (context)
  {
    IReaperHostApplication* reaper = nullptr;
    if (context->queryInterface(IReaperHostApplication::iid, reinterpret_cast<void**>(&reaper)) ==
            kResultOk &&
        reaper)
    {
      reaper->release(); // borrowed: the host keeps its context alive for the object's lifetime
      mReaperHost = reaper;
      mGetSetMediaTrackInfo_String = reinterpret_cast<GetSetMediaTrackInfo_StringFunc>(
          reaper->getReaperApi("GetSetMediaTrackInfo_String"));
      mGetMediaTrackInfo_Value =
          reinterpret_cast<GetMediaTrackInfo_ValueFunc>(reaper->getReaperApi("GetMediaTrackInfo_Value"));
      mColorFromNative = reinterpret_cast<ColorFromNativeFunc>(reaper->getReaperApi("ColorFromNative"));
    }
  }
  return IPlugVST3::initialize(context);
}

tresult PLUGIN_API Skelvane::queryInterface(const TUID iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  // The macro returns from this function on a match, so the base class sees only the other
  // interface IDs.
  QUERY_INTERFACE(iid, obj, IGainReductionInfo::iid, IGainReductionInfo)
  return IPlugVST3::queryInterface(iid, obj);
}

double PLUGIN_API Skelvane::getGainReductionValueInDb()
{
  // Either bypass counts, the host's or the plug-in's own parameter, and both report no reduction.
  if (GetBypassed() || GetParam(kBypass)->Value() >= 0.5)
    return 0.;
  // Reduction is stored as a positive amount and reported as a negative one: 6.5 becomes -6.5.
  // Plain negation would turn 0 into -0.
  return 0. - static_cast<double>(mGrTotalDb.load(std::memory_order_relaxed)); // never -0
}

tresult PLUGIN_API Skelvane::getParamValueByString(Vst::ParamID id, Vst::TChar* string,
                                                   Vst::ParamValue& valueNormalized)
{
  return Guard(
      [&]() -> tresult
      {
        // The unsigned ID is compared before the cast, so a huge one cannot turn into a negative
        // index.
        const iplug::IParam* param =
            id < static_cast<Vst::ParamID>(kNumParams) ? GetParam(static_cast<int>(id)) : nullptr;
        // Switches and lists keep the base class's text handling; only continuous parameters are
        // parsed here.
        if (!param || param->Type() != iplug::IParam::kTypeDouble)
          return IPlugVST3::getParamValueByString(id, string, valueNormalized);
        if (!string)
          return kInvalidArgument;
        std::string text;
        if (!iplug::Utf16ToUtf8(string, text))
          text.clear(); // no other encoding to fall back to on this platform
        const std::optional<double> number = ParseTypedNumber(text.data(), text.size());
        if (!number || !std::isfinite(*number)) // digits beyond any double are no number either
          return kResultFalse;
        // Values out of range are limited, not refused: 30 typed for Input, which ends at 18,
        // gives 18 and so a normalized 1.
        valueNormalized = param->ToNormalized(param->Constrain(*number));
        return kResultOk;
      });
}
} // namespace skelvane
