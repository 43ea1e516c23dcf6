/*
 * Takes one plug-in instance through its life: creation, setup, activation, block processing and
 * teardown, with access to its state and parameters. The controller may be the component itself, a
 * separate object or absent, and the parameter methods cope with all three. Bus arrangements and
 * setupProcessing have to come before setActive(true), which sizes the buffers from them. Both
 * kinds of processing go through run, which hands over the queued changes and events and empties
 * the input lists afterwards.
 */
#include "vsthost/Plugin.h"

#include "vsthost/Strings.h"

#include <public.sdk/source/common/memorystream.h>

#include <cstring>

namespace vsthost {

using namespace Steinberg;

namespace {

// These sizes are reserved once in the constructor; what exceeds them within a block is refused by
// the lists.
constexpr int kMaxQueues = 256;
constexpr size_t kOutputFeedCapacity = 8192;  // values; the UI thread drains it at least ten times a second
constexpr int kMaxPointsPerQueue = 64;
constexpr int kMaxEvents = 256;

std::optional<std::vector<char>> StreamBytes(MemoryStream& stream) {
  const char* data = stream.getData();
  const auto size = static_cast<size_t>(stream.getSize());
  // An empty stream may have no data pointer; the range is then empty, and the caller gets an
  // empty state, which differs from the nullopt of a failed save.
  return std::vector<char>(data, data + (data ? size : 0));
}

// Folds only the ASCII letters, independent of the locale. Other UTF-8 bytes must match exactly,
// so "Ä" and "ä" differ.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

Plugin::Plugin(Module& module)
    : host_(&module.host()),
      handler_(owned(new ComponentHandler)),
      inChanges_(kMaxQueues, kMaxPointsPerQueue),
      outChanges_(kMaxQueues, kMaxPointsPerQueue),
      outFeed_(kOutputFeedCapacity),
      inEvents_(kMaxEvents),
      outEvents_(kMaxEvents) {}

// Without a class the first audio effect of the module is taken. If a later step fails, the
// half-built plug-in is destroyed on return, and its destructor undoes only what its members show
// as done.
std::unique_ptr<Plugin> Plugin::Create(Module& module, const ClassInfo* cls, std::string& error) {
  // Has to live to the end of the method, since cls may point into it.
  const std::vector<ClassInfo> classes = module.classes();
  if (!cls) cls = FindClass(classes, kAudioEffectCategory);
  if (!cls) {
    error = "the module has no audio effect class";
    return nullptr;
  }
  std::unique_ptr<Plugin> plugin(new Plugin(module));
  void* obj = nullptr;
  if (module.factory()->createInstance(cls->cid, Vst::IComponent_iid, &obj) != kResultOk || !obj) {
    error = "the factory cannot create " + cls->name;
    return nullptr;
  }
  // createInstance already handed over a reference, so owned adds none.
  plugin->component_ = owned(static_cast<Vst::IComponent*>(obj));
  if (plugin->component_->initialize(static_cast<Vst::IHostApplication*>(plugin->host_.get())) != kResultOk) {
    plugin->component_ = nullptr;  // never initialized: nothing to terminate
    error = cls->name + ": initialize failed";
    return nullptr;
  }
  // A further interface of the component's own object, not a second instance.
  plugin->processor_ = Query<Vst::IAudioProcessor>(plugin->component_.get(), Vst::IAudioProcessor_iid);
  if (!plugin->processor_) {
    error = cls->name + " is no audio processor";
    return nullptr;
  }
  if (!plugin->createController(module, *cls, error)) return nullptr;
  return plugin;
}

// Looks for the controller in the component first and then asks for a separate class. False means
// that a controller was announced but could not be created or initialized; having none is a
// success.
bool Plugin::createController(Module& module, const ClassInfo& cls, std::string& error) {
  // If the component answers, both are one object that is already initialized, so separate_ stays
  // false and it is neither initialized nor terminated a second time.
  controller_ = Query<Vst::IEditController>(component_.get(), Vst::IEditController_iid);
  if (!controller_) {
    TUID controllerId{};
    if (component_->getControllerClassId(controllerId) != kResultOk) return true;  // none: allowed
    void* obj = nullptr;
    if (module.factory()->createInstance(controllerId, Vst::IEditController_iid, &obj) != kResultOk || !obj) {
      error = cls.name + ": cannot create its controller " + UidText(controllerId);
      return false;
    }
    controller_ = owned(static_cast<Vst::IEditController*>(obj));
    if (controller_->initialize(static_cast<Vst::IHostApplication*>(host_.get())) != kResultOk) {
      // Dropped at once, so the destructor makes no calls on a controller that never got
      // initialized.
      controller_ = nullptr;
      error = cls.name + ": its controller failed to initialize";
      return false;
    }
    // controllerInitialized_ is what makes the destructor terminate a separate controller.
    separate_ = controllerInitialized_ = true;
  }
  controller_->setComponentHandler(handler_.get());
  if (separate_) {
    connect();
    // A separate controller starts with its own defaults; the component's state brings its values
    // in line with the processor. A component that cannot save its state leaves the controller as
    // it is.
    if (auto state = saveComponentState()) {
      MemoryStream stream(state->data(), static_cast<TSize>(state->size()));
      controller_->setComponentState(&stream);
    }
  }
  return true;
}

// Lets the two halves send each other messages. If either lacks a connection point both are
// dropped, so the destructor finds two or none.
void Plugin::connect() {
  componentPoint_ = Query<Vst::IConnectionPoint>(component_.get(), Vst::IConnectionPoint_iid);
  controllerPoint_ = Query<Vst::IConnectionPoint>(controller_.get(), Vst::IConnectionPoint_iid);
  if (!componentPoint_ || !controllerPoint_) {
    componentPoint_ = controllerPoint_ = nullptr;
    return;
  }
  componentPoint_->connect(controllerPoint_.get());
  controllerPoint_->connect(componentPoint_.get());
}

// Undoes the setup in reverse: processing stops before deactivation, the halves are disconnected
// while both still live, and the controller loses its handler before it is terminated. The
// component comes last.
Plugin::~Plugin() {
  if (processing_) setProcessing(false);
  if (active_) setActive(false);
  if (componentPoint_ && controllerPoint_) {
    componentPoint_->disconnect(controllerPoint_.get());
    controllerPoint_->disconnect(componentPoint_.get());
  }
  componentPoint_ = controllerPoint_ = nullptr;
  if (controller_) controller_->setComponentHandler(nullptr);
  if (controllerInitialized_) controller_->terminate();
  controller_ = nullptr;
  processor_ = nullptr;
  // For a controller that is the component itself, this single terminate serves both.
  if (component_) component_->terminate();
  component_ = nullptr;
}

int32 Plugin::busCount(Vst::MediaType type, Vst::BusDirection dir) const {
  return component_->getBusCount(type, dir);
}

std::optional<BusInfo> Plugin::busInfo(Vst::MediaType type, Vst::BusDirection dir, int32 index) const {
  Vst::BusInfo info{};
  if (component_->getBusInfo(type, dir, index, info) != kResultOk) return std::nullopt;
  return BusInfo{ToUtf8(info.name), info.mediaType, info.direction, info.channelCount, info.busType, info.flags};
}

// Passes a null pointer with count 0 for a side without buses.
tresult Plugin::setBusArrangements(std::vector<Vst::SpeakerArrangement> inputs,
                                   std::vector<Vst::SpeakerArrangement> outputs) {
  return processor_->setBusArrangements(inputs.empty() ? nullptr : inputs.data(),
                                        static_cast<int32>(inputs.size()),
                                        outputs.empty() ? nullptr : outputs.data(),
                                        static_cast<int32>(outputs.size()));
}

// No value when the plug-in does not tell; channelCounts then falls back on the bus info.
std::optional<Vst::SpeakerArrangement> Plugin::busArrangement(Vst::BusDirection dir, int32 index) const {
  Vst::SpeakerArrangement arrangement = 0;
  if (processor_->getBusArrangement(dir, index, arrangement) != kResultOk) return std::nullopt;
  return arrangement;
}

tresult Plugin::activateBus(Vst::MediaType type, Vst::BusDirection dir, int32 index, bool state) {
  return component_->activateBus(type, dir, index, state);
}

bool Plugin::canProcessSampleSize(int32 symbolicSampleSize) const {
  return processor_->canProcessSampleSize(symbolicSampleSize) == kResultTrue;
}

// setup_ changes only when the plug-in accepts, so the buffers are later built for the setup it
// really has. VST3 wants this call while the component is inactive.
tresult Plugin::setupProcessing(double sampleRate, int32 maxBlock, int32 sampleSize, int32 mode) {
  Vst::ProcessSetup setup{mode, sampleSize, maxBlock, sampleRate};
  const tresult result = processor_->setupProcessing(setup);
  if (result == kResultOk) setup_ = setup;
  return result;
}

// Prefers the current arrangement, then the channel count of the bus info, then 0. Every bus gets
// an entry, so position i stays bus i.
std::vector<int> Plugin::channelCounts(Vst::BusDirection dir) const {
  std::vector<int> counts;
  for (int32 i = 0; i < busCount(Vst::kAudio, dir); ++i) {
    const auto arrangement = busArrangement(dir, i);
    const auto info = busInfo(Vst::kAudio, dir, i);
    counts.push_back(arrangement ? Vst::SpeakerArr::getChannelCount(*arrangement) : info ? info->channelCount : 0);
  }
  return counts;
}

// Builds the audio buffers and starts a fresh process context at position 0, playing at 120 BPM in
// 4/4. The bus and event pointers in data_ are left to run, which sets them for each call.
void Plugin::prepareBuffers() {
  buffers_.prepare(channelCounts(Vst::kInput), channelCounts(Vst::kOutput), setup_.maxSamplesPerBlock,
                   setup_.symbolicSampleSize);
  context_ = {};
  context_.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid |
                   Vst::ProcessContext::kTimeSigValid;
  context_.sampleRate = setup_.sampleRate;
  context_.tempo = 120.0;
  context_.timeSigNumerator = context_.timeSigDenominator = 4;
  data_ = {};
  data_.processMode = setup_.processMode;
  data_.symbolicSampleSize = setup_.symbolicSampleSize;
  data_.processContext = &context_;
}

tresult Plugin::setActive(bool state) {
  // Comes first so that the buffers are ready once the plug-in is active. Each activation
  // therefore also sets the transport back to 0.
  if (state) prepareBuffers();
  const tresult result = component_->setActive(state);
  // A refused change leaves active_ as it was, so the destructor deactivates only what was
  // activated.
  if (result == kResultOk) active_ = state;
  return result;
}

// The plug-in's answer is returned as it is, so a caller has to accept kNotImplemented as well as
// kResultOk.
tresult Plugin::setProcessing(bool state) {
  const tresult result = processor_->setProcessing(state);
  // Many plug-ins answer kNotImplemented here; the call still took place.
  if (result == kResultOk || result == kNotImplemented) processing_ = state;
  return result;
}

// Refuses blocks longer than the prepared buffers, which the plug-in would otherwise read and
// write past their end. Before the first setActive(true) no buffers have been prepared for it.
tresult Plugin::process(int32 frames) {
  if (frames < 0 || frames > buffers_.maxFrames()) return kInvalidArgument;
  buffers_.clearOutputSilence();
  return run(frames, buffers_.numInputs(), buffers_.numOutputs());
}

// Runs the plug-in without any bus, which delivers queued parameter changes and events without
// touching audio. With 0 frames the transport does not move either.
tresult Plugin::processWithoutAudio(int32 frames) { return run(frames, 0, 0); }

// The output lists are emptied before the call and the input lists after it. So results can be
// read until the next run, and whatever was queued between two runs reaches exactly one block.
tresult Plugin::run(int32 frames, int32 numInputs, int32 numOutputs) {
  data_.numSamples = frames;
  data_.numInputs = numInputs;
  data_.numOutputs = numOutputs;
  // Set anew on each call, because a run without audio leaves null pointers behind.
  data_.inputs = numInputs > 0 ? buffers_.inputs() : nullptr;
  data_.outputs = numOutputs > 0 ? buffers_.outputs() : nullptr;
  data_.inputParameterChanges = &inChanges_;
  data_.outputParameterChanges = &outChanges_;
  data_.inputEvents = &inEvents_;
  data_.outputEvents = &outEvents_;
  outChanges_.clear();
  outEvents_.clear();
  const tresult result = processor_->process(data_);
  // Has to happen before the next run clears outChanges_.
  if (carryOutput_) outFeed_.collect(outChanges_);
  inChanges_.clear();
  inEvents_.clear();
  // Moved on after the call, so the plug-in sees the position of the block's first sample: 0, 512,
  // 1024 for blocks of 512. The position advances even if process reports an error.
  context_.projectTimeSamples += frames;
  context_.continousTimeSamples += frames;
  return result;
}

// No value means that the component failed to write its state.
std::optional<std::vector<char>> Plugin::saveComponentState() const {
  MemoryStream stream;
  if (component_->getState(&stream) != kResultOk) return std::nullopt;
  return StreamBytes(stream);
}

// Gives the state to the component and, if it accepts, to the controller too, so that both show
// the same values.
tresult Plugin::loadComponentState(const void* data, size_t size) {
  MemoryStream stream(const_cast<void*>(data), static_cast<TSize>(size));
  const tresult result = component_->setState(&stream);
  if (result == kResultOk && controller_) {
    // A second stream, because the component's reading has moved the position in the first.
    MemoryStream again(const_cast<void*>(data), static_cast<TSize>(size));
    controller_->setComponentState(&again);
  }
  return result;
}

std::optional<std::vector<char>> Plugin::saveControllerState() const {
  MemoryStream stream;
  if (!controller_ || controller_->getState(&stream) != kResultOk) return std::nullopt;
  return StreamBytes(stream);
}

// This is the controller's own state, apart from the component state that loadComponentState
// passes to it.
tresult Plugin::loadControllerState(const void* data, size_t size) {
  if (!controller_) return kNotImplemented;
  MemoryStream stream(const_cast<void*>(data), static_cast<TSize>(size));
  return controller_->setState(&stream);
}

// Without a controller there are 0 parameters, so parameters and findParameter come back empty.
int32 Plugin::parameterCount() const { return controller_ ? controller_->getParameterCount() : 0; }

std::optional<ParameterInfo> Plugin::parameterInfo(int32 index) const {
  Vst::ParameterInfo info{};
  if (!controller_ || controller_->getParameterInfo(index, info) != kResultOk) return std::nullopt;
  return ParameterInfo{info.id,        ToUtf8(info.title),          ToUtf8(info.shortTitle),
                       ToUtf8(info.units), info.stepCount, info.defaultNormalizedValue,
                       info.unitId,    info.flags};
}

// Unreadable entries are left out, so identify a parameter by its id and not by its position here.
std::vector<ParameterInfo> Plugin::parameters() const {
  std::vector<ParameterInfo> out;
  for (int32 i = 0; i < parameterCount(); ++i)
    if (auto info = parameterInfo(i)) out.push_back(*info);
  return out;
}

// Tries exact titles, exact short titles, then both again ignoring case. With "Mix" and "MIX"
// present, "MIX" finds the second, while "mix" finds whichever comes first. Of equal titles the
// first one wins.
std::optional<ParameterInfo> Plugin::findParameter(std::string_view title) const {
  const std::vector<ParameterInfo> all = parameters();
  // The plus turns the lambda into a function pointer, so both entries of the list have the same
  // type.
  for (auto same : {+[](std::string_view a, std::string_view b) { return a == b; }, &EqualsIgnoringCase}) {
    for (const ParameterInfo& p : all)
      if (same(p.title, title)) return p;
    for (const ParameterInfo& p : all)
      if (same(p.shortTitle, title)) return p;
  }
  return std::nullopt;
}

// The plug-in formats the value itself; no value comes back without a controller or when it
// declines.
std::optional<std::string> Plugin::displayText(Vst::ParamID id, Vst::ParamValue normalized) const {
  Vst::String128 text{};
  if (!controller_ || controller_->getParamStringByValue(id, normalized, text) != kResultOk) return std::nullopt;
  return ToUtf8(text);
}

std::optional<Vst::ParamValue> Plugin::valueFromText(Vst::ParamID id, std::string_view text) const {
  // A local copy, since the SDK call takes a pointer to non-const, zero-terminated UTF-16 text.
  std::u16string wide = ToUtf16(text);
  Vst::ParamValue value = 0;
  if (!controller_ || controller_->getParamValueByString(id, reinterpret_cast<Vst::TChar*>(wide.data()), value) !=
                          kResultOk)
    return std::nullopt;
  return value;
}

// Without a controller the answer is 0.0, which cannot be told from a parameter that stands at 0.
Vst::ParamValue Plugin::normalized(Vst::ParamID id) const {
  return controller_ ? controller_->getParamNormalized(id) : 0.0;
}

// Changes the controller only. The processor gets new values through the input changes of the next
// run, so a full change needs both.
tresult Plugin::setNormalized(Vst::ParamID id, Vst::ParamValue value) {
  return controller_ ? controller_->setParamNormalized(id, value) : kNotImplemented;
}

}  // namespace vsthost
