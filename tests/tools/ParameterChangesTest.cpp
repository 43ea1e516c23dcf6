/*
 * Checks the fixed-capacity containers that carry parameter changes and events into and out of a
 * processing block. Changes go in by parameter id, are gathered into one queue per id, and are
 * read back by index as a plug-in reads them. The sizes are set at construction, and whatever does
 * not fit is refused. Clearing empties a container for reuse in the next block.
 */
#include "vsthost/ParameterChanges.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Steinberg::int32;
using Steinberg::kResultOk;

// Reads a queue from front to back through the plug-in's interface, so the order of the result is
// the stored order.
std::vector<std::pair<int32, double>> Points(Steinberg::Vst::IParamValueQueue& q) {
  std::vector<std::pair<int32, double>> out;
  for (int32 i = 0; i < q.getPointCount(); ++i) {
    int32 offset = 0;
    double value = 0;
    EXPECT_EQ(q.getPoint(i, offset, value), kResultOk);
    out.emplace_back(offset, value);
  }
  return out;
}

TEST(ParameterChanges, PointsKeepOffsetOrderAndOneValuePerOffset) {
  vsthost::ParameterChanges changes(4, 4);
  ASSERT_TRUE(changes.add(3, 40, 0.4));
  ASSERT_TRUE(changes.add(3, 0, 0.1));
  ASSERT_TRUE(changes.add(3, 17, 0.2));
  ASSERT_TRUE(changes.add(3, 17, 0.3));  // replaces
  ASSERT_EQ(changes.getParameterCount(), 1);
  auto* queue = changes.getParameterData(0);
  EXPECT_EQ(queue->getParameterId(), 3u);
  // Four adds leave three points: they are sorted by offset although 40 came first, and the second
  // value for 17 took the place of 0.2.
  EXPECT_EQ(Points(*queue), (std::vector<std::pair<int32, double>>{{0, 0.1}, {17, 0.3}, {40, 0.4}}));
  int32 offset = 0;
  double value = 0;
  EXPECT_NE(queue->getPoint(3, offset, value), kResultOk);
  EXPECT_NE(queue->getPoint(-1, offset, value), kResultOk);
}

TEST(ParameterChanges, OneQueuePerParameterWithinCapacity) {
  // Room for two queues of two points each.
  vsthost::ParameterChanges changes(2, 2);
  EXPECT_TRUE(changes.add(1, 0, 0.0));
  EXPECT_TRUE(changes.add(2, 5, 0.5));
  EXPECT_TRUE(changes.add(1, 9, 1.0));
  EXPECT_FALSE(changes.add(3, 0, 0.0));  // no third queue
  EXPECT_FALSE(changes.add(1, 12, 0.0));  // queue full
  int32 index = -1;
  // Id 2 already has a queue, so it is found and returned with its index even though no new queue
  // would fit.
  EXPECT_EQ(changes.addParameterData(2, index), changes.getParameterData(1));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(changes.getParameterData(2), nullptr);

  changes.clear();
  EXPECT_EQ(changes.getParameterCount(), 0);
  ASSERT_TRUE(changes.add(8, 3, 0.25));  // a cleared queue starts empty for its new id
  EXPECT_EQ(changes.getParameterData(0)->getParameterId(), 8u);
  EXPECT_EQ(Points(*changes.getParameterData(0)), (std::vector<std::pair<int32, double>>{{3, 0.25}}));
}

TEST(EventList, HoldsUpToItsCapacity) {
  vsthost::EventList events(2);
  Steinberg::Vst::Event e{};
  e.sampleOffset = 5;
  EXPECT_EQ(events.addEvent(e), kResultOk);
  EXPECT_EQ(events.addEvent(e), kResultOk);
  EXPECT_NE(events.addEvent(e), kResultOk);
  Steinberg::Vst::Event got{};
  EXPECT_EQ(events.getEvent(1, got), kResultOk);
  EXPECT_EQ(got.sampleOffset, 5);
  EXPECT_NE(events.getEvent(2, got), kResultOk);
  events.clear();
  EXPECT_EQ(events.getEventCount(), 0);
}

}  // namespace
