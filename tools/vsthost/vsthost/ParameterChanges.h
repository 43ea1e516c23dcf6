// Parameter queues and event lists of fixed capacity: filled by the host between process calls,
// read by the plug-in inside them; nothing allocates after construction.
#pragma once

#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <vector>

namespace vsthost {

// The host's objects live as members of a Plugin: their reference counts are not ownership.
class ParamValueQueue final : public Steinberg::Vst::IParamValueQueue {
 public:
  explicit ParamValueQueue(int capacity);

  Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id_; }
  Steinberg::int32 PLUGIN_API getPointCount() override { return count_; }
  Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                         Steinberg::Vst::ParamValue& value) override;
  // Keeps the points ordered by offset; a point at an offset already present replaces it.
  Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                         Steinberg::int32& index) override;
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

  void reset(Steinberg::Vst::ParamID id) {
    id_ = id;
    count_ = 0;
  }

 private:
  struct Point {
    Steinberg::int32 offset;
    Steinberg::Vst::ParamValue value;
  };
  Steinberg::Vst::ParamID id_ = 0;
  Steinberg::int32 count_ = 0;
  std::vector<Point> points_;
};

class ParameterChanges final : public Steinberg::Vst::IParameterChanges {
 public:
  ParameterChanges(int maxQueues, int maxPointsPerQueue);

  Steinberg::int32 PLUGIN_API getParameterCount() override { return count_; }
  Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
  Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                Steinberg::int32& index) override;
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

  // Host side: adds a point to the parameter's queue; false when a queue or the point does not fit.
  bool add(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value);
  void clear() { count_ = 0; }

 private:
  Steinberg::int32 count_ = 0;
  std::vector<ParamValueQueue> queues_;
};

class EventList : public Steinberg::Vst::IEventList {
 public:
  explicit EventList(int capacity) : events_(static_cast<size_t>(capacity)) {}

  Steinberg::int32 PLUGIN_API getEventCount() override { return count_; }
  Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override;
  Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

  void clear() { count_ = 0; }

 private:
  Steinberg::int32 count_ = 0;
  std::vector<Steinberg::Vst::Event> events_;
};

}  // namespace vsthost
