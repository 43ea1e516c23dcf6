// The processor's output parameter changes on their way to the controller, as a host carries them: the
// audio thread collects each queue's last value after a process call, the UI thread forwards them with
// setParamNormalized. One producer and one consumer; the ring's capacity is fixed, and values that find
// it full are dropped and counted.
#pragma once

#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vsthost {

class OutputFeed {
 public:
  explicit OutputFeed(size_t capacity) : ring_(capacity + 1) {}

  // [audio thread] Nothing allocates.
  void collect(Steinberg::Vst::IParameterChanges& changes);
  // [UI thread] Forwards what was collected, oldest first; returns how many values it forwarded.
  int forward(Steinberg::Vst::IEditController& controller);
  uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  struct Change {
    Steinberg::Vst::ParamID id;
    Steinberg::Vst::ParamValue value;
  };
  bool push(Change c);

  std::vector<Change> ring_;
  std::atomic<size_t> head_{0};  // next to write, owned by the audio thread
  std::atomic<size_t> tail_{0};  // next to read, owned by the UI thread
  std::atomic<uint64_t> dropped_{0};
};

}  // namespace vsthost
