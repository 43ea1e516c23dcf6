/*
 * Sets the instance up for the host by adding buses and parameters on initialize, and passes
 * editor gestures on to the host, storing a new value in the IParam before the host hears of it.
 * The bypass parameter lives here beside the plug-in's own, so lookups by ID go through
 * ParamForID, which knows both. Channel details sent by the host are kept for the plug-in to read.
 */
#include "IPlugVST3.h"

#include <algorithm>
#include <cmath>

#include "IPlugVST3Parameter.h"
#include "Utf16.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/vstspeaker.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace iplug
{
IPlugVST3::IPlugVST3(const Config& config, const InstanceInfo& info) : IPlugBase(config, info)
{
  // Kept out of the plug-in's own list, so NParams() does not count it; with 10 parameters it gets
  // ID 10, after 0 to 9.
  mBypassParam.InitBool("Host Bypass", false);
  mMaxChannels = std::max(MaxNInputChannels(), MaxNOutputChannels());
}

IPlugVST3::~IPlugVST3() = default;

tresult PLUGIN_API IPlugVST3::initialize(FUnknown* context)
{
  return Guard(
      [&]() -> tresult
      {
        const tresult result = SingleComponentEffect::initialize(context);
        if (result != kResultOk)
          return result;
        // The host name is optional: without IHostApplication, or if the name can't be read or
        // converted, initialize still succeeds.
        if (FUnknownPtr<IHostApplication> host(context); host)
        {
          String128 name{};
          std::string utf8;
          if (host->getName(name) == kResultOk && Utf16ToUtf8(name, utf8, 128))
            SetHostName(utf8);
        }
        // Buses and parameters are added only to empty lists, so a repeated initialize does not
        // duplicate them; terminate clears both bus lists so that this test passes again.
        if (audioInputs.empty() && audioOutputs.empty())
          AddBuses();
        if (parameters.getParameterCount() == 0)
          AddParameters();
        return kResultOk;
      });
}

tresult PLUGIN_API IPlugVST3::terminate()
{
  audioInputs.clear();
  audioOutputs.clear();
  return SingleComponentEffect::terminate();
}

void IPlugVST3::AddBuses()
{
  const auto arrangementFor = [](int nChans) {
    return nChans == 1 ? SpeakerArr::kMono : nChans == 2 ? SpeakerArr::kStereo : SpeakerArr::kEmpty;
  };
  const std::vector<IOConfig>& configs = GetIOConfigs();
  // The last configuration is the fallback, and stereo wins wherever LegalIO accepts it; a plug-in
  // whose one legal layout is 1 in, 1 out gets mono buses.
  IOConfig io = configs.empty() ? IOConfig{2, 2} : configs.back();
  if (LegalIO(2, 2))
    io = {2, 2};
  // Main buses start active, as their default-active flag tells the host.
  if (io.nIn > 0)
    addAudioInput(STR16("Input"), arrangementFor(io.nIn))->setActive(true);
  if (io.nOut > 0)
    addAudioOutput(STR16("Output"), arrangementFor(io.nOut))->setActive(true);
}

void IPlugVST3::AddParameters()
{
  for (int i = 0; i < NParams(); ++i)
    parameters.addParameter(new IPlugVST3Parameter(*GetParam(i), static_cast<ParamID>(i)));
  parameters.addParameter(new IPlugVST3Parameter(mBypassParam, GetBypassParamID(), ParameterInfo::kIsBypass));
}

IParam* IPlugVST3::ParamForID(ParamID id)
{
  if (id == GetBypassParamID())
    return &mBypassParam;
  // ParamID is unsigned, so one comparison bounds the cast to int; with 10 parameters, ID 11 gives
  // null.
  return id < static_cast<ParamID>(NParams()) ? GetParam(static_cast<int>(id)) : nullptr;
}

void IPlugVST3::BeginInformHostOfParamChangeFromUI(int paramIdx)
{
  if (GetParam(paramIdx))
    beginEdit(static_cast<ParamID>(paramIdx));
}

void IPlugVST3::SendParameterValueFromUI(int paramIdx, double normalizedValue)
{
  IParam* param = GetParam(paramIdx);
  if (!param || !std::isfinite(normalizedValue))
    return;
  param->SetNormalized(normalizedValue);
  // Sends the value read back from the parameter, not the argument, so the host gets what
  // SetNormalized really stored.
  performEdit(static_cast<ParamID>(paramIdx), param->GetNormalized());
  OnParamChangeUI(paramIdx, kUI);
}

void IPlugVST3::EndInformHostOfParamChangeFromUI(int paramIdx)
{
  if (GetParam(paramIdx))
    endEdit(static_cast<ParamID>(paramIdx));
}

tresult PLUGIN_API IPlugVST3::getMidiControllerAssignment(int32, int16, CtrlNumber, ParamID& id)
{
  id = kNoParamId;
  return kResultFalse;
}

tresult PLUGIN_API IPlugVST3::setChannelContextInfos(IAttributeList* list)
{
  return Guard(
      [&]() -> tresult
      {
        if (!list)
          return kInvalidArgument;
        String128 name{};
        std::string utf8;
        // The size is in bytes, 256 for 128 UTF-16 units, and the last unit is zeroed below so
        // that a full buffer still ends. A missing attribute leaves the stored value as it was; a
        // name that fails to convert empties it.
        if (list->getString(ChannelContext::kChannelNameKey, name, sizeof(name)) == kResultTrue)
        {
          name[127] = 0;
          mChannelName = Utf16ToUtf8(name, utf8, 128) ? utf8 : std::string();
        }
        int64 index = 0;
        if (list->getInt(ChannelContext::kChannelIndexKey, index) == kResultTrue)
          mChannelIndex.store(static_cast<int>(index), std::memory_order_relaxed);
        int64 color = 0;
        if (list->getInt(ChannelContext::kChannelColorKey, color) == kResultTrue)
          mChannelColor.store(static_cast<uint32>(color), std::memory_order_relaxed);
        return kResultTrue;
      });
}

tresult PLUGIN_API IPlugVST3::queryInterface(const TUID iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  QUERY_INTERFACE(iid, obj, IMidiMapping::iid, IMidiMapping)
  QUERY_INTERFACE(iid, obj, ChannelContext::IInfoListener::iid, ChannelContext::IInfoListener)
  return SingleComponentEffect::queryInterface(iid, obj);
}
} // namespace iplug
