/*
 * Checks that the queue gives values back in order, refuses a push when full and a pop when empty,
 * and passes values from one thread to another without loss.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "IPlugQueue.h"

using iplug::IPlugQueue;

TEST(PlugQueue, HoldsExactlyItsCapacityInOrder)
{
  IPlugQueue<int> queue(3);
  EXPECT_TRUE(queue.Push(1));
  EXPECT_TRUE(queue.Push(2));
  EXPECT_TRUE(queue.Push(3));
  EXPECT_FALSE(queue.Push(4)) << "a full queue drops the new value";
  EXPECT_EQ(queue.ElementsAvailable(), 3u);
  int v = 0;
  for (int expected : {1, 2, 3})
  {
    ASSERT_TRUE(queue.Pop(v));
    EXPECT_EQ(v, expected);
  }
  EXPECT_FALSE(queue.Pop(v));
  // Wrapping around the end of the storage keeps the order.
  for (int round = 0; round < 10; ++round)
  {
    ASSERT_TRUE(queue.Push(round));
    ASSERT_TRUE(queue.Pop(v));
    EXPECT_EQ(v, round);
  }
}

// One producer and one consumer on their own threads: every value arrives once, in order.
TEST(PlugQueue, ProducerAndConsumerThreadsLoseNothing)
{
  constexpr uint64_t kCount = 300000;
  IPlugQueue<uint64_t> queue(64);
  std::thread producer(
      [&]
      {
        // The counter moves on only after a successful push, so a full queue makes the producer
        // try the same value again.
        for (uint64_t i = 0; i < kCount;)
          if (queue.Push(i))
            ++i;
          else
            std::this_thread::yield();
      });
  uint64_t expected = 0;
  uint64_t outOfOrder = 0;
  while (expected < kCount)
  {
    uint64_t v = 0;
    if (!queue.Pop(v))
    {
      std::this_thread::yield();
      continue;
    }
    // Counting goes on from the value received, so one gap is one error: 0, 1, 3, 4 adds 1, not 2.
    outOfOrder += v != expected;
    expected = v + 1;
  }
  producer.join();
  EXPECT_EQ(outOfOrder, 0u);
  EXPECT_EQ(queue.ElementsAvailable(), 0u);
}
