// One plug-in instance as a host drives it: component and controller (one object or two), buses,
// processing set-up and state, process calls, state streams and parameters.
//
//   std::string error;
//   auto module = vsthost::Module::Open("/usr/lib/vst3/X.vst3", error);
//   auto plugin = vsthost::Plugin::Create(*module, nullptr, error);  // first audio effect class
//   plugin->setupProcessing(48000, 512, Steinberg::Vst::kSample32);
//   plugin->setActive(true);
//   plugin->setProcessing(true);
//   plugin->inputChanges().add(id, 0, 0.5);
//   plugin->buffers().setInput(0, 0, samples, 512);
//   plugin->process(512);
//
// A Plugin must be destroyed before its Module.
#pragma once

#include "vsthost/HostObjects.h"
#include "vsthost/Module.h"
#include "vsthost/OutputFeed.h"
#include "vsthost/ParameterChanges.h"
#include "vsthost/ProcessBuffers.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vsthost {

struct BusInfo {
  std::string name;
  Steinberg::Vst::MediaType mediaType = 0;
  Steinberg::Vst::BusDirection direction = 0;
  Steinberg::int32 channelCount = 0;
  Steinberg::Vst::BusType busType = 0;
  Steinberg::uint32 flags = 0;
};

struct ParameterInfo {
  Steinberg::Vst::ParamID id = 0;
  std::string title, shortTitle, units;
  Steinberg::int32 stepCount = 0;
  Steinberg::Vst::ParamValue defaultNormalized = 0;
  Steinberg::Vst::UnitID unitId = 0;
  Steinberg::int32 flags = 0;
};

class Plugin {
 public:
  // Creates and initializes the class (null: the module's first audio effect class) and its controller.
  static std::unique_ptr<Plugin> Create(Module& module, const ClassInfo* cls, std::string& error);
  ~Plugin();  // stops processing, deactivates, disconnects and terminates
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  Steinberg::Vst::IComponent* component() const { return component_.get(); }
  Steinberg::Vst::IAudioProcessor* processor() const { return processor_.get(); }
  Steinberg::Vst::IEditController* controller() const { return controller_.get(); }  // may be null
  bool separateController() const { return separate_; }
  ComponentHandler& handler() const { return *handler_; }
  HostApplication& host() const { return *host_; }

  // Buses.
  Steinberg::int32 busCount(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) const;
  std::optional<BusInfo> busInfo(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                 Steinberg::int32 index) const;
  Steinberg::tresult setBusArrangements(std::vector<Steinberg::Vst::SpeakerArrangement> inputs,
                                        std::vector<Steinberg::Vst::SpeakerArrangement> outputs);
  std::optional<Steinberg::Vst::SpeakerArrangement> busArrangement(Steinberg::Vst::BusDirection dir,
                                                                   Steinberg::int32 index) const;
  Steinberg::tresult activateBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                 Steinberg::int32 index, bool state);

  // Set-up and state; setActive(true) sizes the buffers for the current arrangements.
  bool canProcessSampleSize(Steinberg::int32 symbolicSampleSize) const;
  Steinberg::tresult setupProcessing(double sampleRate, Steinberg::int32 maxBlock, Steinberg::int32 sampleSize,
                                     Steinberg::int32 mode = Steinberg::Vst::kRealtime);
  Steinberg::tresult setActive(bool state);
  Steinberg::tresult setProcessing(bool state);
  bool active() const { return active_; }
  bool processing() const { return processing_; }
  const Steinberg::Vst::ProcessSetup& setup() const { return setup_; }
  Steinberg::uint32 latencySamples() const { return processor_->getLatencySamples(); }
  Steinberg::uint32 tailSamples() const { return processor_->getTailSamples(); }

  // Processing [audio thread]: nothing here allocates. The input changes and events are cleared after
  // each call; the output ones before it.
  ProcessBuffers& buffers() { return buffers_; }
  ParameterChanges& inputChanges() { return inChanges_; }
  ParameterChanges& outputChanges() { return outChanges_; }
  EventList& inputEvents() { return inEvents_; }
  Steinberg::tresult process(Steinberg::int32 frames);
  // A call with no audio buffers at all (only parameter changes).
  Steinberg::tresult processWithoutAudio(Steinberg::int32 frames);
  // The record handed to process, for calls a test wants to shape itself.
  Steinberg::Vst::ProcessData& processData() { return data_; }
  // The output parameter values of each process call are kept for the controller once this is on (set
  // it before processing starts); forwardOutputChanges [UI thread] hands on those kept since its last
  // call, as a host does, and returns how many.
  void carryOutputChanges(bool on) { carryOutput_ = on; }
  int forwardOutputChanges() { return controller_ ? outFeed_.forward(*controller_) : 0; }
  uint64_t droppedOutputChanges() const { return outFeed_.dropped(); }

  // State through memory streams. loadComponentState also hands the state to the controller.
  std::optional<std::vector<char>> saveComponentState() const;
  Steinberg::tresult loadComponentState(const void* data, size_t size);
  std::optional<std::vector<char>> saveControllerState() const;
  Steinberg::tresult loadControllerState(const void* data, size_t size);

  // Parameters (through the controller; empty without one).
  Steinberg::int32 parameterCount() const;
  std::optional<ParameterInfo> parameterInfo(Steinberg::int32 index) const;
  std::vector<ParameterInfo> parameters() const;
  // By title, then short title; exact first, then ignoring ASCII case.
  std::optional<ParameterInfo> findParameter(std::string_view title) const;
  std::optional<std::string> displayText(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalized) const;
  std::optional<Steinberg::Vst::ParamValue> valueFromText(Steinberg::Vst::ParamID id, std::string_view text) const;
  Steinberg::Vst::ParamValue normalized(Steinberg::Vst::ParamID id) const;
  Steinberg::tresult setNormalized(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value);

  // Other interfaces of the component or the controller; null when the plug-in answers no.
  template <class I>
  Steinberg::IPtr<I> queryComponent(const Steinberg::TUID iid) const {
    return Query<I>(component_.get(), iid);
  }
  template <class I>
  Steinberg::IPtr<I> queryController(const Steinberg::TUID iid) const {
    return Query<I>(controller_.get(), iid);
  }
  template <class I>
  static Steinberg::IPtr<I> Query(Steinberg::FUnknown* object, const Steinberg::TUID iid) {
    void* obj = nullptr;
    if (!object || object->queryInterface(iid, &obj) != Steinberg::kResultOk || !obj) return nullptr;
    return Steinberg::owned(static_cast<I*>(obj));
  }

 private:
  explicit Plugin(Module& module);
  bool createController(Module& module, const ClassInfo& cls, std::string& error);
  void connect();
  void prepareBuffers();
  Steinberg::tresult run(Steinberg::int32 frames, Steinberg::int32 numInputs, Steinberg::int32 numOutputs);
  std::vector<int> channelCounts(Steinberg::Vst::BusDirection dir) const;

  Steinberg::IPtr<HostApplication> host_;
  Steinberg::IPtr<ComponentHandler> handler_;
  Steinberg::IPtr<Steinberg::Vst::IComponent> component_;
  Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor_;
  Steinberg::IPtr<Steinberg::Vst::IEditController> controller_;
  Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> componentPoint_, controllerPoint_;
  bool separate_ = false, controllerInitialized_ = false;
  bool active_ = false, processing_ = false, carryOutput_ = false;

  Steinberg::Vst::ProcessSetup setup_{};
  ProcessBuffers buffers_;
  ParameterChanges inChanges_, outChanges_;
  OutputFeed outFeed_;
  EventList inEvents_, outEvents_;
  Steinberg::Vst::ProcessContext context_{};
  Steinberg::Vst::ProcessData data_{};
};

}  // namespace vsthost
