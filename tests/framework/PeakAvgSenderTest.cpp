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
