/*
 * Lists of parameter changes and events that are handed to a plug-in with each block. Their
 * storage is sized in the constructors, and adding only fills slots, so nothing is allocated while
 * processing; a full list refuses the addition. count_ separates the slots in use from leftovers
 * that will be overwritten.
 */
#include "vsthost/ParameterChanges.h"

#include "vsthost/HostObjects.h"

namespace vsthost {

using namespace Steinberg;

ParamValueQueue::ParamValueQueue(int capacity) : points_(static_cast<size_t>(capacity)) {}

tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) {
  if (index < 0 || index >= count_) return kInvalidArgument;
  sampleOffset = points_[index].offset;
  value = points_[index].value;
  return kResultOk;
}

// Keeps the points sorted by offset, whatever order they come in. With points at 0 and 64, a new
// one at 32 stops at slot 1, moves 64 to slot 2 and reports index 1.
tresult PLUGIN_API ParamValueQueue::addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index) {
  int32 at = count_;
  while (at > 0 && points_[at - 1].offset > sampleOffset) --at;
  // The search stops behind the last point that is not later, so a point at the same offset can
  // only be right before it. Its value is replaced, which works in a full queue too.
  if (at > 0 && points_[at - 1].offset == sampleOffset) {
    points_[at - 1].value = value;
    index = at - 1;
    return kResultOk;
  }
  if (count_ == static_cast<int32>(points_.size())) return kResultFalse;
  // Goes from the back, so each point is moved before its slot is overwritten.
  for (int32 i = count_; i > at; --i) points_[i] = points_[i - 1];
  points_[at] = {sampleOffset, value};
  ++count_;
  index = at;
  return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::queryInterface(const TUID iid, void** obj) {
  if (AnswerQuery(iid, Vst::IParamValueQueue_iid, this, obj)) return kResultOk;
  *obj = nullptr;
  return kNoInterface;
}

ParameterChanges::ParameterChanges(int maxQueues, int maxPointsPerQueue)
    : queues_(static_cast<size_t>(maxQueues), ParamValueQueue(maxPointsPerQueue)) {}

// The pointer leads into queues_, so it stays owned by this list.
Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index) {
  return index >= 0 && index < count_ ? &queues_[index] : nullptr;
}

// Gives each parameter one queue: a known id gets its existing queue, a new one the next free
// slot. Null means that all queues are taken.
Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const Vst::ParamID& id, int32& index) {
  for (int32 i = 0; i < count_; ++i) {
    if (queues_[i].getParameterId() == id) {
      index = i;
      return &queues_[i];
    }
  }
  if (count_ == static_cast<int32>(queues_.size())) return nullptr;
  // The slot may have served another parameter in an earlier block.
  queues_[count_].reset(id);
  index = count_;
  return &queues_[count_++];
}

tresult PLUGIN_API ParameterChanges::queryInterface(const TUID iid, void** obj) {
  if (AnswerQuery(iid, Vst::IParameterChanges_iid, this, obj)) return kResultOk;
  *obj = nullptr;
  return kNoInterface;
}

// index receives the queue's position and then the point's; neither is needed here. False means
// that the queues or the points of this queue are used up.
bool ParameterChanges::add(Vst::ParamID id, int32 sampleOffset, Vst::ParamValue value) {
  int32 index = 0;
  Vst::IParamValueQueue* queue = addParameterData(id, index);
  return queue && queue->addPoint(sampleOffset, value, index) == kResultOk;
}

tresult PLUGIN_API EventList::getEvent(int32 index, Vst::Event& e) {
  if (index < 0 || index >= count_) return kInvalidArgument;
  e = events_[index];
  return kResultOk;
}

// Events stay in the order they were added; unlike points they are not sorted by offset.
tresult PLUGIN_API EventList::addEvent(Vst::Event& e) {
  if (count_ == static_cast<int32>(events_.size())) return kResultFalse;
  events_[count_++] = e;
  return kResultOk;
}

tresult PLUGIN_API EventList::queryInterface(const TUID iid, void** obj) {
  if (AnswerQuery(iid, Vst::IEventList_iid, this, obj)) return kResultOk;
  *obj = nullptr;
  return kNoInterface;
}

}  // namespace vsthost
