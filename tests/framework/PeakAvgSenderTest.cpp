#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ISender.h"
#include "RecordingDelegate.h"

using Sender = iplug::IPeakAvgSender<1>;

namespace
{
constexpr double kRate = 48000.;

// Feeds frames samples of a constant level in blocks of 64.
void Feed(Sender& sender, double level, int frames, int tag = 7)
{
  std::vector<double> block(64, level);
  double* channels[] = {block.data()};
  for (int done = 0; done < frames; done += 64)
    sender.ProcessBlock(channels, std::min(64, frames - done), tag, 1, 0);
}

std::vector<iplug::ISenderData<1>> Drain(Sender& sender)
{
  RecordingDelegate dlg;
  dlg.OpenEditor();
  sender.TransmitData(dlg);
  return dlg.SenderData<1>();
}
} // namespace

TEST(PeakAvgSender, SendsOneMessagePerWindowWithTagAndSettledLevels)
{
  Sender sender(-90., true, 5.f, 1.f, 100.f, 500.f);
  sender.Reset(kRate);
  ASSERT_EQ(sender.WindowFrames(), 240);
  Feed(sender, 0.5, 240 * 10);
  RecordingDelegate dlg;
  dlg.OpenEditor();
  sender.TransmitData(dlg);
  ASSERT_EQ(dlg.messages.size(), 10u);
  EXPECT_EQ(dlg.messages[0].ctrlTag, 7);
  EXPECT_EQ(dlg.messages[0].msgTag, iplug::kUpdateMessage);
  const auto data = dlg.SenderData<1>();
  EXPECT_NEAR(data.back().vals[0].first, 0.5f, 1e-4);
  EXPECT_NEAR(data.back().vals[0].second, 0.5f, 1e-3);
}

TEST(PeakAvgSender, AverageIsRmsOrMeanMagnitude)
{
  // A square wave of +-1 and 0 in equal parts: RMS sqrt(0.5), mean magnitude 0.5.
  for (const bool rms : {true, false})
  {
    Sender sender(-90., rms, 5.f, 0.f, 0.f, 0.f);
    sender.Reset(kRate);
    std::vector<double> window(240);
    for (size_t i = 0; i < window.size(); ++i)
      window[i] = (i % 4 == 0) ? 1. : (i % 4 == 2) ? -1. : 0.;
    double* channels[] = {window.data()};
    sender.ProcessBlock(channels, 240, 1, 1, 0);
    const auto data = Drain(sender);
    ASSERT_EQ(data.size(), 1u);
    EXPECT_FLOAT_EQ(data[0].vals[0].first, 1.f);
    EXPECT_NEAR(data[0].vals[0].second, rms ? std::sqrt(0.5) : 0.5, 1e-6) << "rms " << rms;
  }
}

TEST(PeakAvgSender, HoldsThePeakThenDecays)
{
  Sender sender(-90., true, 5.f, 0.f, 100.f, 500.f);
  sender.Reset(kRate);
  Feed(sender, 1., 240);
  Feed(sender, 0., 240 * 99); // 495 ms of silence: still held
  auto data = Drain(sender);
  ASSERT_EQ(data.size(), 64u) << "the queue keeps at most its capacity";
  EXPECT_FLOAT_EQ(data.back().vals[0].first, 1.f);
  Feed(sender, 0., 240 * 40); // 200 ms more: decaying with a 100 ms time constant
  data = Drain(sender);
  ASSERT_FALSE(data.empty());
  const float peak = data.back().vals[0].first;
  EXPECT_GT(peak, 0.05f);
  EXPECT_LT(peak, 0.3f);
}

TEST(PeakAvgSender, LevelsBelowTheFloorAndNonFiniteSamplesReadAsZero)
{
  Sender sender(-60., true, 5.f, 0.f, 0.f, 0.f);
  sender.Reset(kRate);
  Feed(sender, 0.0005, 240); // -66 dB
  std::vector<double> bad(240, std::nan(""));
  bad[3] = INFINITY;
  double* channels[] = {bad.data()};
  sender.ProcessBlock(channels, 240, 1, 1, 0);
  const auto data = Drain(sender);
  ASSERT_EQ(data.size(), 2u);
  for (const auto& d : data)
  {
    EXPECT_EQ(d.vals[0].first, 0.f);
    EXPECT_EQ(d.vals[0].second, 0.f);
  }
}

TEST(PeakAvgSender, HugeFiniteSamplesReadAsTheLargestFloatAndLeaveTheBallisticsFinite)
{
  Sender sender(-90., true, 5.f, 1.f, 1.f, 0.f);
  sender.Reset(kRate);
  Feed(sender, 1e300, 240 * 4); // beyond the float range
  auto data = Drain(sender);
  ASSERT_EQ(data.size(), 4u);
  EXPECT_NEAR(data.back().vals[0].first, std::numeric_limits<float>::max(), 1e36);
  EXPECT_NEAR(data.back().vals[0].second, std::numeric_limits<float>::max(), 1e36);
  Feed(sender, 0.5, 240 * 60); // then an ordinary level: the meter comes back down to it
  data = Drain(sender);
  ASSERT_EQ(data.size(), 60u);
  for (const auto& d : data)
  {
    ASSERT_TRUE(std::isfinite(d.vals[0].first));
    ASSERT_TRUE(std::isfinite(d.vals[0].second));
  }
  EXPECT_NEAR(data.back().vals[0].first, 0.5f, 1e-3f);
  EXPECT_NEAR(data.back().vals[0].second, 0.5f, 1e-3f);
}

namespace
{
// Ordinary samples with the edge values a meter meets: signed zeros, subnormals, values at and beyond
// the float range, the largest double, infinities and NaN (both of which count as 0).
std::vector<double> EdgeSignal()
{
  const double floatMax = std::numeric_limits<float>::max();
  const double doubleMax = std::numeric_limits<double>::max();
  const double edges[] = {
      0.,   -0.,    4.9e-324,  -1e-310,  1e-300,    floatMax,    -std::nextafter(floatMax, INFINITY),
      1e39, -1e300, doubleMax, INFINITY, -INFINITY, std::nan("")};
  constexpr int kEdges = static_cast<int>(std::size(edges));
  std::vector<double> x(240 * 30);
  for (size_t i = 0; i < x.size(); ++i)
    x[i] = 0.6 * std::sin(0.013 * static_cast<double>(i)) *
           (1. + 0.3 * std::sin(0.0007 * static_cast<double>(i)));
  // Small edge values throughout, the large ones only in some windows so that the meter falls between.
  for (size_t i = 5; i < x.size(); i += 11)
    x[i] = edges[(i / 11) % 5];
  for (size_t w = 3; w < 30; w += 4)
    x[w * 240 + 17 * (w % 9)] = edges[5 + w % (kEdges - 5)];
  return x;
}

// Readings of a signal of frames samples fed in blocks of the given size (1: every sample on its own);
// feed(sender, start, count) hands one block to the sender.
template <class FeedBlock>
std::vector<std::pair<float, float>> ReadingsInBlocks(bool rms, size_t frames, int block, FeedBlock feed)
{
  Sender sender(-90., rms, 5.f, 1.f, 100.f, 0.f);
  sender.Reset(kRate);
  std::vector<std::pair<float, float>> readings;
  for (size_t start = 0; start < frames; start += static_cast<size_t>(block))
  {
    feed(sender, start, static_cast<int>(std::min<size_t>(block, frames - start)));
    for (const auto& d : Drain(sender))
      readings.push_back(d.vals[0]);
  }
  return readings;
}

std::vector<std::pair<float, float>> ReadingsInBlocks(bool rms, std::vector<double> x, int block)
{
  return ReadingsInBlocks(rms, x.size(), block,
                          [&](Sender& sender, size_t start, int n)
                          {
                            double* channels[] = {x.data() + start};
                            sender.ProcessBlock(channels, n, 1, 1, 0);
                          });
}
} // namespace

// Two samples at a time or one: every reading is the same, edge values included.
TEST(PeakAvgSender, ReadingsDoNotDependOnTheBlockSize)
{
  for (const bool rms : {true, false})
  {
    const auto single = ReadingsInBlocks(rms, EdgeSignal(), 1);
    ASSERT_EQ(single.size(), 30u);
    for (int block : {2, 3, 37, 64, 240, 512})
      EXPECT_EQ(ReadingsInBlocks(rms, EdgeSignal(), block), single)
          << "rms " << rms << ", blocks of " << block;
  }
}

// The mean of two channels taken as the sender goes reads as the mean computed first, sample by sample.
TEST(PeakAvgSender, MeanOfTwoChannelsReadsAsTheMeanFedOnItsOwn)
{
  std::vector<double> a = EdgeSignal();
  std::vector<double> b(a.rbegin(), a.rend());
  for (double& v : b)
    v *= -0.7;
  for (const double gain : {1., 0.5, 2.2387211385683394, 1e-3})
    for (const bool rms : {true, false})
    {
      std::vector<double> mean(a.size());
      for (size_t i = 0; i < a.size(); ++i)
        mean[i] = (a[i] + b[i]) * gain / 2;
      const auto expected = ReadingsInBlocks(rms, mean, 1);
      for (int block : {1, 2, 37, 64, 512})
        EXPECT_EQ(
            ReadingsInBlocks(rms, a.size(), block,
                             [&](Sender& sender, size_t start, int n)
                             { sender.ProcessBlockOfMean(a.data() + start, b.data() + start, gain, n, 1); }),
            expected)
            << "gain " << gain << ", rms " << rms << ", blocks of " << block;
    }
}

TEST(PeakAvgSender, WithoutAnEditorTransmitDrainsTheQueue)
{
  Sender sender;
  sender.Reset(kRate);
  Feed(sender, 0.5, 240 * 3);
  RecordingDelegate closed; // no editor open
  sender.TransmitData(closed);
  EXPECT_TRUE(closed.messages.empty());
  EXPECT_TRUE(Drain(sender).empty());
}

TEST(PeakAvgSender, ResetClearsTheMetersAndFollowsTheRate)
{
  Sender sender(-90., true, 5.f, 0.f, 100.f, 500.f);
  sender.Reset(kRate);
  Feed(sender, 1., 100); // part of a window
  sender.Reset(96000.);
  EXPECT_EQ(sender.WindowFrames(), 480);
  Feed(sender, 0., 480);
  const auto data = Drain(sender);
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0].vals[0].first, 0.f) << "the partial loud window before Reset is gone";
}

// The producer runs on its own thread while the UI thread transmits: every window arrives in order.
TEST(PeakAvgSender, AudioAndUiThreadsHandOverWindowsInOrder)
{
  Sender sender(-200., true, 5.f, 0.f, 0.f, 0.f);
  sender.Reset(kRate);
  constexpr int kWindows = 4000;
  std::atomic<bool> done{false};
  std::thread audio(
      [&]
      {
        std::vector<double> window(240);
        double* channels[] = {window.data()};
        for (int w = 1; w <= kWindows; ++w)
        {
          std::fill(window.begin(), window.end(), w * 1e-4);
          sender.ProcessBlock(channels, 240, 1, 1, 0);
          if (w % 32 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        done = true;
      });
  RecordingDelegate dlg;
  dlg.OpenEditor();
  while (!done)
    sender.TransmitData(dlg);
  audio.join();
  sender.TransmitData(dlg);
  const auto data = dlg.SenderData<1>();
  ASSERT_FALSE(data.empty());
  for (size_t i = 1; i < data.size(); ++i)
    ASSERT_GT(data[i].vals[0].first, data[i - 1].vals[0].first) << "window " << i;
}
