#pragma once
// The VST3 plug-in base: one object that is the component, the audio processor and the edit
// controller, driving IPlugBase from the host's calls.
//
// Threads: initialize, terminate, bus and set-up calls, state and controller calls come on the host's
// UI thread [ui-thread]; process on its audio thread [audio-thread]. While no view is attached the
// controller calls also run the idle tick (at most every kIdleTimerMs, and always before getState).
#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "IPlugBase.h"
#include "SingleComponentEffect.h"
#include "pluginterfaces/vst/ivstchannelcontextinfo.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace iplug
{
class X11EditorView;

class IPlugVST3 : public IPlugBase,
                  public SingleComponentEffect,
                  public Steinberg::Vst::IMidiMapping,
                  public Steinberg::Vst::ChannelContext::IInfoListener
{
public:
  // A state that declares more bytes than this (StateSize) is refused before it is read into memory.
  static constexpr int kMaxStateBytes = 64 * 1024;

  IPlugVST3(const Config& config, const InstanceInfo& info);
  ~IPlugVST3() override;

  // The ID of the framework's bypass parameter (after the plug-in's parameters).
  Steinberg::Vst::ParamID GetBypassParamID() const { return static_cast<Steinberg::Vst::ParamID>(NParams()); }

  // Channel context from the host (empty name, index 0, colour 0 until the host sends them). [ui-thread]
  const std::string& GetChannelName() const { return mChannelName; }
  int GetChannelIndex() const { return mChannelIndex.load(std::memory_order_relaxed); }
  Steinberg::uint32 GetChannelColor() const { return mChannelColor.load(std::memory_order_relaxed); }

  // IEditorDelegate: the editor changes a parameter and the host is told.
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override;
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChangeFromUI(int paramIdx) override;

  // IPluginBase
  tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
  tresult PLUGIN_API terminate() override;

  // IComponent
  tresult PLUGIN_API setActive(TBool state) override;
  tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
  tresult PLUGIN_API getState(Steinberg::IBStream* state) override;

  // IAudioProcessor
  tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, int32 numIns,
                                        Steinberg::Vst::SpeakerArrangement* outputs, int32 numOuts) override;
  tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
  uint32 PLUGIN_API getLatencySamples() override { return static_cast<uint32>(GetLatency()); }
  tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
  tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;

  // IEditController
  int32 PLUGIN_API getParameterCount() override;
  tresult PLUGIN_API getParameterInfo(int32 paramIndex, Steinberg::Vst::ParameterInfo& info) override;
  tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id,
                                           Steinberg::Vst::ParamValue valueNormalized,
                                           Steinberg::Vst::String128 string) override;
  tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* string,
                                           Steinberg::Vst::ParamValue& valueNormalized) override;
  Steinberg::Vst::ParamValue PLUGIN_API
  normalizedParamToPlain(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized) override;
  Steinberg::Vst::ParamValue PLUGIN_API
  plainParamToNormalized(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue plainValue) override;
  Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) override;
  tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                        Steinberg::Vst::ParamValue value) override;
  // The editor's view (kEditor only, while the plug-in has an editor).
  Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;
  // The host's context menu for a parameter, through the attached view (IComponentHandler3).
  bool PromptHostContextMenu(int paramIdx, float x, float y) override;

  // IMidiMapping: no MIDI controller is mapped.
  tresult PLUGIN_API getMidiControllerAssignment(int32 busIndex, Steinberg::int16 channel,
                                                 Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                 Steinberg::Vst::ParamID& id) override;

  // ChannelContext::IInfoListener
  tresult PLUGIN_API setChannelContextInfos(Steinberg::Vst::IAttributeList* list) override;

  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  REFCOUNT_METHODS(SingleComponentEffect)

protected:
  // Runs the body of a host entry point: an exception becomes a result code instead of reaching the host.
  template <typename Body> static tresult Guard(Body&& body) noexcept
  {
    try
    {
      return body();
    }
    catch (const std::bad_alloc&)
    {
      return Steinberg::kOutOfMemory;
    }
    catch (...)
    {
      return Steinberg::kInternalError;
    }
  }
  // The framework's parameter object for an ID (the bypass included), or null.
  IParam* ParamForID(Steinberg::Vst::ParamID id);

private:
  X11EditorView* mAttachedView = nullptr; // the view while it is attached (it says when)
  void AddBuses();
  void AddParameters();
  void SizeConversionBuffers();
  void ApplyParameterChanges(Steinberg::Vst::IParameterChanges* changes);
  void ProcessOrBypass(double** inputs, int nIn, double** outputs, int nOut, int nFrames);
  void Process32(Steinberg::Vst::ProcessData& data, int nIn, int nOut);
  void Process64(Steinberg::Vst::ProcessData& data, int nIn, int nOut);
  int ConnectedChannels(const Steinberg::Vst::AudioBusBuffers* buffers, int32 numBuses,
                        Steinberg::Vst::AudioBus* bus, bool is64) const;
  bool ReadStream(Steinberg::IBStream* stream, IByteChunk& chunk);

  IParam mBypassParam;
  int mMaxChannels = 0;
  int mConvFrames = 0;
  std::vector<double> mConvIn, mConvOut;
  std::vector<double*> mConvInPtrs, mConvOutPtrs;
  std::string mChannelName;
  std::atomic<int> mChannelIndex{0};
  std::atomic<Steinberg::uint32> mChannelColor{0};
};
} // namespace iplug
