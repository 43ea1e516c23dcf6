/*
 * Takes parameter values from the processing side to the controller through a lock-free ring for
 * one producer and one consumer. collect pushes and moves only head_, forward drains and moves
 * only tail_.
 */
#include "vsthost/OutputFeed.h"

namespace vsthost {

using namespace Steinberg;

void OutputFeed::collect(Vst::IParameterChanges& changes) {
  const int32 queues = changes.getParameterCount();
  for (int32 q = 0; q < queues; ++q) {
    Vst::IParamValueQueue* queue = changes.getParameterData(q);
    const int32 points = queue ? queue->getPointCount() : 0;
    int32 offset = 0;
    Vst::ParamValue value = 0;
    // Only the last point of a queue is passed on, the value at the end of the block. Values that
    // find the ring full are counted as dropped.
    if (points > 0 && queue->getPoint(points - 1, offset, value) == kResultOk)
      if (!push({queue->getParameterId(), value})) dropped_.fetch_add(1, std::memory_order_relaxed);
  }
}

bool OutputFeed::push(Change c) {
  const size_t head = head_.load(std::memory_order_relaxed);
  const size_t next = (head + 1) % ring_.size();
  // One slot stays empty to tell full from empty: a ring of 4 holds 3 values.
  if (next == tail_.load(std::memory_order_acquire)) return false;
  ring_[head] = c;
  // Release makes the slot's content visible before the new head; it pairs with the acquire in
  // forward.
  head_.store(next, std::memory_order_release);
  return true;
}

int OutputFeed::forward(Vst::IEditController& controller) {
  int forwarded = 0;
  size_t tail = tail_.load(std::memory_order_relaxed);
  // head is read once, so values pushed meanwhile wait for the next call.
  for (const size_t head = head_.load(std::memory_order_acquire); tail != head; tail = (tail + 1) % ring_.size()) {
    controller.setParamNormalized(ring_[tail].id, ring_[tail].value);
    ++forwarded;
  }
  tail_.store(tail, std::memory_order_release);
  return forwarded;
}

}  // namespace vsthost
