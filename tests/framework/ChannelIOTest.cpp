/*
 * Checks that channel layout text turns into input and output counts in order, with malformed
 * entries dropped.
 */
#include <gtest/gtest.h>

#include "IPlugBase.h"

using iplug::ParseChannelIO;

TEST(ChannelIO, ParsesPairsAndSkipsMalformedOnes)
{
  struct Case
  {
    const char* text;
    std::vector<std::pair<int, int>> expected;
  };
  const Case cases[] = {
      {"1-1 2-2", {{1, 1}, {2, 2}}},
      {"  2-2  ", {{2, 2}}},
      {"0-2", {{0, 2}}},
      {"1- -1 x-2 2-y 1-1-1 3-3", {{3, 3}}},
      {"", {}},
      {nullptr, {}},
  };
  for (const Case& c : cases)
  {
    std::vector<std::pair<int, int>> got;
    for (const iplug::IOConfig& io : ParseChannelIO(c.text))
      got.emplace_back(io.nIn, io.nOut);
    // A null text needs its own label, since streaming a null char pointer is undefined.
    EXPECT_EQ(got, c.expected) << (c.text ? c.text : "(null)");
  }
}
