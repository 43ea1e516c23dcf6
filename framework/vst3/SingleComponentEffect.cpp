/*
 * Keeps the buses, the set-up and the activation flags of an effect, and hands controller work on
 * to the SDK base class. Bus queries and activation find their list through getBusList, while
 * arrangement calls go through getAudioInput and getAudioOutput; both paths read the two lists
 * that addAudioInput and addAudioOutput fill. A host's set-up is stored by setupProcessing before
 * setActive turns the effect on. Here process reports success without touching its data, and
 * setState and getState report kNotImplemented, so a derived class overrides them to do real work.
 */
#include "SingleComponentEffect.h"

#include "IPlugConstants.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace iplug
{
SingleComponentEffect::SingleComponentEffect() : audioInputs(kAudio, kInput), audioOutputs(kAudio, kOutput)
{
  // These defaults stand until the host calls setupProcessing, so getProcessSetup gives a
  // plausible rate and block size early on instead of zeros.
  processSetup.processMode = kRealtime;
  processSetup.symbolicSampleSize = kSample32;
  processSetup.maxSamplesPerBlock = 1024;
  processSetup.sampleRate = 44100.;
}

SingleComponentEffect::~SingleComponentEffect() = default;

// New buses go to the end of the list, so the order of the calls fixes the index by which the host
// addresses each bus.
AudioBus* SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType,
                                               int32 flags)
{
  auto* bus = new AudioBus(name, busType, flags, arr);
  // owned takes over the reference that new created without adding another. The list therefore
  // keeps the bus alive, and the returned pointer is borrowed: the caller must not release it.
  audioInputs.emplace_back(owned(bus));
  return bus;
}

AudioBus* SingleComponentEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType,
                                                int32 flags)
{
  auto* bus = new AudioBus(name, busType, flags, arr);
  audioOutputs.emplace_back(owned(bus));
  return bus;
}

// The audio bus lists hold only the AudioBus objects that addAudioInput and addAudioOutput made, so
// the element is one without a run-time type check (which compares class names, and process asks for
// the first bus of each list on every block).
IPLUG_AUDIO_PATH AudioBus* SingleComponentEffect::getAudioInput(int32 index) const
{
  // The test for a negative index comes before the cast to size_t, which would turn -1 into a huge
  // position.
  return index >= 0 && index < static_cast<int32>(audioInputs.size())
             ? static_cast<AudioBus*>(audioInputs[static_cast<size_t>(index)].get())
             : nullptr;
}

IPLUG_AUDIO_PATH AudioBus* SingleComponentEffect::getAudioOutput(int32 index) const
{
  return index >= 0 && index < static_cast<int32>(audioOutputs.size())
             ? static_cast<AudioBus*>(audioOutputs[static_cast<size_t>(index)].get())
             : nullptr;
}

BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection dir)
{
  // There are buses for audio only. For any other media type the null makes getBusCount answer 0
  // and getBusInfo and activateBus answer kInvalidArgument.
  if (type != kAudio)
    return nullptr;
  return dir == kInput ? &audioInputs : dir == kOutput ? &audioOutputs : nullptr;
}

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context)
{
  return EditControllerEx1::initialize(context);
}

tresult PLUGIN_API SingleComponentEffect::terminate()
{
  // Both flags drop before the base class shuts down, even when the host did not deactivate the
  // effect first.
  mProcessing = false;
  mActive = false;
  return EditControllerEx1::terminate();
}

tresult PLUGIN_API SingleComponentEffect::getControllerClassId(TUID)
{
  // There is no separate controller class to name, since this object is the controller itself.
  return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::setIoMode(IoMode)
{
  return kNotImplemented;
}

int32 PLUGIN_API SingleComponentEffect::getBusCount(MediaType type, BusDirection dir)
{
  BusList* list = getBusList(type, dir);
  return list ? static_cast<int32>(list->size()) : 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index,
                                                     BusInfo& info)
{
  BusList* list = getBusList(type, dir);
  if (!list || index < 0 || index >= static_cast<int32>(list->size()))
    return kInvalidArgument;
  // Media type and direction are taken from the arguments that chose the list; the bus's own
  // getInfo supplies the rest.
  info.mediaType = type;
  info.direction = dir;
  return list->at(static_cast<size_t>(index))->getInfo(info) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
  return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index,
                                                      TBool state)
{
  BusList* list = getBusList(type, dir);
  if (!list || index < 0 || index >= static_cast<int32>(list->size()))
    return kInvalidArgument;
  list->at(static_cast<size_t>(index))->setActive(state);
  return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::setActive(TBool state)
{
  mActive = state != 0;
  // An inactive effect cannot be left processing: setActive(1), setProcessing(1), setActive(0)
  // ends with both flags false. Activation alone does not start processing.
  if (!mActive)
    mProcessing = false;
  return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setState(IBStream*)
{
  return kNotImplemented;
}
tresult PLUGIN_API SingleComponentEffect::getState(IBStream*)
{
  return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                             SpeakerArrangement* outputs, int32 numOuts)
{
  // Everything is checked before the first bus changes, so a refused call leaves all arrangements
  // as they were. With one input and one output, numIns of 2 is refused; a null array is accepted
  // only where its count is 0.
  if (numIns < 0 || numOuts < 0 || numIns != static_cast<int32>(audioInputs.size()) ||
      numOuts != static_cast<int32>(audioOutputs.size()) || (numIns > 0 && !inputs) ||
      (numOuts > 0 && !outputs))
    return kResultFalse;
  // The counts match the lists, so the getters cannot return null in these loops.
  for (int32 i = 0; i < numIns; ++i)
    getAudioInput(i)->setArrangement(inputs[i]);
  for (int32 i = 0; i < numOuts; ++i)
    getAudioOutput(i)->setArrangement(outputs[i]);
  return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index,
                                                            SpeakerArrangement& arr)
{
  AudioBus* bus = dir == kInput ? getAudioInput(index) : dir == kOutput ? getAudioOutput(index) : nullptr;
  if (!bus)
    return kInvalidArgument;
  arr = bus->getArrangement();
  return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
  return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::setupProcessing(ProcessSetup& setup)
{
  // Refusing while active keeps the stored set-up steady from one activation to the next
  // deactivation.
  if (mActive)
    return kResultFalse;
  // This is a virtual call, so a derived class that accepts another sample size there also has it
  // accepted here.
  if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
    return kResultFalse;
  processSetup = setup;
  return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setProcessing(TBool state)
{
  mProcessing = state != 0;
  return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::process(ProcessData&)
{
  return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
  if (unitIndex < 0 || unitIndex >= getUnitCount())
    return kInvalidArgument;
  return EditControllerEx1::getUnitInfo(unitIndex, info);
}

tresult PLUGIN_API SingleComponentEffect::queryInterface(const TUID iid, void** obj)
{
  // Each macro returns from the function on a match, with a reference added and the pointer
  // converted to that base, whose address differs from the others. Whatever is left, FUnknown
  // included, goes to the controller base, so the object has one identity.
  QUERY_INTERFACE(iid, obj, IComponent::iid, IComponent)
  QUERY_INTERFACE(iid, obj, IAudioProcessor::iid, IAudioProcessor)
  QUERY_INTERFACE(iid, obj, IProcessContextRequirements::iid, IProcessContextRequirements)
  return EditControllerEx1::queryInterface(iid, obj);
}
} // namespace iplug
