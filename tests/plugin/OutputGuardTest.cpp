/*
 * Exercises a guard that copies the input of a block and can later write that copy over the
 * output. Size prepares the room, Capture takes the copy and Restore writes it out, or writes
 * silence when the copy does not fit the request. OutputIsFinite is the separate check on output
 * samples. Inputs and outputs start at different values, so an output left untouched is noticed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "OutputGuard.h"

using skelvane::OutputGuard;

namespace
{
struct Channels
{
  // Frame i of channel c holds base + c + 0.01 * i, so with base 1, channel 1 has 2.05 at frame 5.
  // The pointers lead into data, so the vectors must keep their size while ptrs is in use.
  Channels(int n, int frames, double base)
  {
    for (int c = 0; c < n; ++c)
    {
      data.emplace_back(static_cast<size_t>(frames));
      for (int i = 0; i < frames; ++i)
        data.back()[static_cast<size_t>(i)] = base + c + 0.01 * i;
    }
    for (auto& ch : data)
      ptrs.push_back(ch.data());
  }
  std::vector<std::vector<double>> data;
  std::vector<double*> ptrs;
};
} // namespace

TEST(OutputGuard, RestoresTheCapturedInputChannelByChannel)
{
  struct Case
  {
    int nIn, nOut;
  };
  // An output without an input of its own gets input 0, so mono fills both sides. With two inputs
  // and one output, only the first input is heard.
  for (const Case c : {Case{2, 2}, Case{1, 2}, Case{1, 1}, Case{2, 1}})
  {
    OutputGuard guard;
    guard.Size(2, 16);
    Channels in(c.nIn, 16, 1.), out(c.nOut, 16, 100.), expected(c.nIn, 16, 1.);
    guard.Capture(in.ptrs.data(), c.nIn, 16);
    in.data[0][0] = 42.; // the copy is independent of the host's buffer
    guard.Restore(out.ptrs.data(), c.nOut, 16);
    for (int o = 0; o < c.nOut; ++o)
    {
      EXPECT_EQ(out.data[static_cast<size_t>(o)], expected.data[static_cast<size_t>(o < c.nIn ? o : 0)]) << c.nIn << "-" << c.nOut << " output " << o;
    }
  }
}

TEST(OutputGuard, UnusableCapturesSilence)
{
  struct Case
  {
    const char* what;
    bool enabled;
    int maxFrames, captureFrames, restoreFrames, nIn;
  };
  // Each row spoils one condition and keeps the rest usable. Outputs start at 100 or more, so the
  // zeros must have been written by Restore.
  const Case cases[] = {
      {"disabled", false, 16, 16, 16, 2},         {"longer block than prepared", true, 8, 16, 16, 2},
      {"other frame count", true, 16, 16, 12, 2}, {"no input", true, 16, 16, 16, 0},
      {"never sized", true, 0, 16, 16, 2},
  };
  for (const Case& c : cases)
  {
    OutputGuard guard;
    guard.enabled = c.enabled;
    if (c.maxFrames > 0)
      guard.Size(2, c.maxFrames);
    Channels in(2, 16, 1.), out(2, 16, 100.);
    guard.Capture(in.ptrs.data(), c.nIn, c.captureFrames);
    guard.Restore(out.ptrs.data(), 2, c.restoreFrames);
    for (const auto& ch : out.data)
      for (int i = 0; i < c.restoreFrames; ++i)
        EXPECT_EQ(ch[static_cast<size_t>(i)], 0.) << c.what;
  }
}

TEST(OutputGuard, NonFiniteInputSamplesBecomeSilence)
{
  OutputGuard guard;
  guard.Size(2, 8);
  Channels in(1, 8, 0.), out(1, 8, 5.);
  in.data[0][2] = INFINITY;
  in.data[0][3] = std::nan("");
  // A finite double, but beyond the float range, so it counts as unusable. The next value is the
  // largest finite float and must pass unchanged. Samples are judged one by one: frame 6 keeps its
  // 0.06.
  in.data[0][4] = -1e39;
  in.data[0][5] = 3.4028234663852886e38;
  guard.Capture(in.ptrs.data(), 1, 8);
  guard.Restore(out.ptrs.data(), 1, 8);
  EXPECT_EQ(out.data[0][2], 0.);
  EXPECT_EQ(out.data[0][3], 0.);
  EXPECT_EQ(out.data[0][4], 0.);
  EXPECT_EQ(out.data[0][5], 3.4028234663852886e38);
  EXPECT_EQ(out.data[0][6], in.data[0][6]);
}

TEST(OutputGuard, FiniteCheckCatchesNaNInfinityAndBeyondFloatRange)
{
  const double cases[] = {std::nan(""), INFINITY, -INFINITY, 1e39, -3.5e38};
  for (const double bad : cases)
  {
    Channels out(2, 8, 0.);
    EXPECT_TRUE(skelvane::OutputIsFinite(out.ptrs.data(), 2, 8));
    // The bad value sits in the last frame of the last channel, so a scan that stops early would
    // miss it.
    out.data[1][7] = bad;
    EXPECT_FALSE(skelvane::OutputIsFinite(out.ptrs.data(), 2, 8)) << bad;
    EXPECT_TRUE(skelvane::OutputIsFinite(out.ptrs.data(), 1, 8)) << "only the given channels count";
  }
}
