/*
 * Declares a base class through which one object answers a host's component, processor and
 * controller calls. A derived effect adds its buses, then overrides the state and process methods.
 * The host's calls change the bus lists' contents, the set-up and two atomic flags, which the
 * getters expose to the derived class and to other threads. Answers that are the same for every
 * instance, such as latency and tail, are given inline.
 */
#pragma once
// A VST3 effect whose component, audio processor and edit controller are one object: the SDK's
// edit controller with the component's buses and the processor's set-up around it. IComponent and
// IEditController share getState/setState, so the one state serves both sides.
#include <atomic>

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "public.sdk/source/vst/vstbus.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

namespace iplug
{
// Every interface base brings its own FUnknown methods, so the class has to override them once for
// all of its bases. A new object has no buses and is inactive.
class SingleComponentEffect : public Steinberg::Vst::EditControllerEx1,
                              public Steinberg::Vst::IComponent,
                              public Steinberg::Vst::IAudioProcessor,
                              public Steinberg::Vst::IProcessContextRequirements
{
public:
  using tresult = Steinberg::tresult;
  using int32 = Steinberg::int32;
  using uint32 = Steinberg::uint32;
  using TBool = Steinberg::TBool;

  SingleComponentEffect();
  ~SingleComponentEffect() override;

  // The default flag is what getBusInfo reports to the host as a wish; activateBus is what
  // switches a bus on or off.
  Steinberg::Vst::AudioBus* addAudioInput(const Steinberg::Vst::TChar* name,
                                          Steinberg::Vst::SpeakerArrangement arr,
                                          Steinberg::Vst::BusType busType = Steinberg::Vst::kMain,
                                          int32 flags = Steinberg::Vst::BusInfo::kDefaultActive);
  Steinberg::Vst::AudioBus* addAudioOutput(const Steinberg::Vst::TChar* name,
                                           Steinberg::Vst::SpeakerArrangement arr,
                                           Steinberg::Vst::BusType busType = Steinberg::Vst::kMain,
                                           int32 flags = Steinberg::Vst::BusInfo::kDefaultActive);
  // An index out of range gives null. The pointer is borrowed from the bus list and lasts as long
  // as the list holds the bus.
  Steinberg::Vst::AudioBus* getAudioInput(int32 index) const;
  Steinberg::Vst::AudioBus* getAudioOutput(int32 index) const;
  // The acquire load pairs with the store in setActive: a thread that reads true also sees the
  // set-up written before activation.
  bool isActive() const { return mActive.load(std::memory_order_acquire); }
  bool isProcessing() const { return mProcessing.load(std::memory_order_acquire); }
  // The reference is to the live member, not a copy, so a later setupProcessing changes what it
  // shows.
  const Steinberg::Vst::ProcessSetup& getProcessSetup() const { return processSetup; }

  // IPluginBase
  tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
  tresult PLUGIN_API terminate() override;

  // IComponent
  tresult PLUGIN_API getControllerClassId(Steinberg::TUID classID) override;
  tresult PLUGIN_API setIoMode(Steinberg::Vst::IoMode mode) override;
  int32 PLUGIN_API getBusCount(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) override;
  tresult PLUGIN_API getBusInfo(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir, int32 index,
                                Steinberg::Vst::BusInfo& bus) override;
  tresult PLUGIN_API getRoutingInfo(Steinberg::Vst::RoutingInfo& inInfo,
                                    Steinberg::Vst::RoutingInfo& outInfo) override;
  tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                 int32 index, TBool state) override;
  tresult PLUGIN_API setActive(TBool state) override;
  tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
  tresult PLUGIN_API getState(Steinberg::IBStream* state) override;

  // IAudioProcessor
  tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, int32 numIns,
                                        Steinberg::Vst::SpeakerArrangement* outputs, int32 numOuts) override;
  tresult PLUGIN_API getBusArrangement(Steinberg::Vst::BusDirection dir, int32 index,
                                       Steinberg::Vst::SpeakerArrangement& arr) override;
  // Accepts 32-bit samples only; setupProcessing asks this method before it stores a set-up.
  tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
  // Zero means the host has no delay to compensate, so an effect that delays its signal must
  // override this.
  uint32 PLUGIN_API getLatencySamples() override { return 0; }
  tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
  tresult PLUGIN_API setProcessing(TBool state) override;
  tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
  // With no tail a host may stop calling process once the input falls silent; an effect that rings
  // on must override this.
  uint32 PLUGIN_API getTailSamples() override { return Steinberg::Vst::kNoTail; }

  // IProcessContextRequirements: the host's process context (transport, tempo, time) is read by
  // nothing, so none of it is asked for.
  uint32 PLUGIN_API getProcessContextRequirements() override { return 0; }

  // IUnitInfo: an index out of range is refused (the SDK's lookup would throw into the host).
  tresult PLUGIN_API getUnitInfo(int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;

  // IEditController: the component's state is the controller's too.
  tresult PLUGIN_API setComponentState(Steinberg::IBStream*) override { return Steinberg::kResultOk; }

  // Gives the SDK's object system the class name and its parent, on which its run-time type checks
  // rest.
  OBJ_METHODS(SingleComponentEffect, Steinberg::Vst::EditControllerEx1)
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  // Sends addRef and release from every interface to the controller base, so one count governs the
  // object's life whichever interface a host holds.
  REFCOUNT_METHODS(Steinberg::Vst::EditControllerEx1)

protected:
  // Returns the live list, or null for a media type other than audio or an unknown direction;
  // callers must test for null.
  Steinberg::Vst::BusList* getBusList(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir);

  Steinberg::Vst::ProcessSetup processSetup{};
  // The lists own their buses. A derived class can reach them, but must put in nothing except
  // AudioBus objects, because the getters cast without checking.
  Steinberg::Vst::BusList audioInputs;
  Steinberg::Vst::BusList audioOutputs;
  std::atomic<bool> mActive{false};
  std::atomic<bool> mProcessing{false};
};
} // namespace iplug
