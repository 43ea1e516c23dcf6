#pragma once
// Meter senders: the audio thread computes peak and average of a block and pushes them into a
// lock-free single-producer/single-consumer queue; the idle tick transmits the queued data to the
// control with the sender's tag (IEditorDelegate::SendControlMsgFromDelegate, message kUpdateMessage,
// data = one ISenderData).
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "IEditorDelegate.h"
#include "IPlugConstants.h"
#include "IPlugQueue.h"

namespace iplug
{
template <int MAXNC = 1, typename T = std::pair<float, float>> struct ISenderData
{
  int ctrlTag = kNoTag;
  int nChans = MAXNC;
  int chanOffset = 0;
  std::array<T, MAXNC> vals{}; // {peak, average} as linear magnitudes
};

// Peak and average meter feed. The block is cut into windows of windowSizeMs; at the end of every
// window each channel's peak and average (RMS, or mean magnitude when rmsMode is off) move towards the
// window's values with one-pole ballistics (attackTimeMs rising, decayTimeMs falling; time constants
// to 1 - 1/e). A new peak is held for peakHoldTimeMs before it decays. Values below minThresholdDb are
// sent as 0; non-finite samples count as 0 and magnitudes beyond the float range as the largest float.
// One ISenderData is queued per window; when the queue is full the window's data is dropped.
template <int MAXNC = 1, int QUEUE_SIZE = 64> class IPeakAvgSender
{
public:
  using Data = ISenderData<MAXNC>;

  explicit IPeakAvgSender(double minThresholdDb = -90., bool rmsMode = true, float windowSizeMs = 5.f,
                          float attackTimeMs = 1.f, float decayTimeMs = 100.f, float peakHoldTimeMs = 500.f)
      : mQueue(QUEUE_SIZE), mFloor(static_cast<float>(std::pow(10., minThresholdDb / 20.))), mRMS(rmsMode),
        mWindowMs(windowSizeMs), mAttackMs(attackTimeMs), mDecayMs(decayTimeMs), mHoldMs(peakHoldTimeMs)
  {
    Reset(44100.);
  }

  // [setup] While no block is processed: window length and ballistics for the rate; clears the meters.
  void Reset(double sampleRate)
  {
    const double sr = sampleRate > 0. && std::isfinite(sampleRate) ? sampleRate : 44100.;
    mWindowFrames = std::max(1, static_cast<int>(std::lround(mWindowMs * 0.001 * sr)));
    const double windowSeconds = mWindowFrames / sr;
    mAttack = Coefficient(mAttackMs, windowSeconds);
    mDecay = Coefficient(mDecayMs, windowSeconds);
    mHoldWindows = static_cast<int>(std::lround(mHoldMs * 0.001 / windowSeconds));
    mFramesInWindow = 0;
    mChannels = {};
  }

  // [audio-thread] Meters channels chanOffset .. chanOffset + nChans - 1 of inputs.
  void ProcessBlock(double** inputs, int nFrames, int ctrlTag = kNoTag, int nChans = MAXNC,
                    int chanOffset = 0)
  {
    nChans = std::clamp(nChans, 0, MAXNC);
    if (!inputs || nFrames <= 0 || nChans == 0 || chanOffset < 0)
      return;
    for (int start = 0; start < nFrames;)
    {
      const int n = std::min(nFrames - start, mWindowFrames - mFramesInWindow);
      for (int c = 0; c < nChans; ++c)
        Accumulate(mChannels[static_cast<size_t>(c)], inputs[chanOffset + c] + start, n);
      start += n;
      mFramesInWindow += n;
      if (mFramesInWindow >= mWindowFrames)
        FinishWindow(ctrlTag, nChans, chanOffset);
    }
  }

  // [ui-thread] Sends every queued window to the control with its tag (dropped without an editor).
  void TransmitData(IEditorDelegate& dlg)
  {
    Data data;
    while (mQueue.Pop(data))
      dlg.SendControlMsgFromDelegate(data.ctrlTag, kUpdateMessage, static_cast<int>(sizeof(data)), &data);
  }

  int WindowFrames() const { return mWindowFrames; }

private:
  struct Channel
  {
    float windowPeak = 0.f;
    double windowSum = 0.;
    float peak = 0.f;
    float avg = 0.f;
    int holdLeft = 0;
  };

  static float Coefficient(float timeMs, double windowSeconds)
  {
    if (!(timeMs > 0.f))
      return 1.f;
    return static_cast<float>(1. - std::exp(-windowSeconds / (timeMs * 0.001)));
  }

  // A sample's contribution: its magnitude, capped at the largest float; 0 when it is not finite
  // (an infinity would turn the ballistics into NaN for good).
  static double Magnitude(double x)
  {
    const double a = std::fabs(x);
    return a <= std::numeric_limits<double>::max() ? std::min(a, kMaxMagnitude) : 0.;
  }

  // Two samples at a time as the lanes of one vector, each lane computing what Magnitude computes. The
  // peak is the largest magnitude as a double, rounded to float once at the end (rounding keeps the
  // order, so this is the largest of the rounded magnitudes); the sum adds the samples' terms in their
  // order, so the window's sum is what a plain loop gives. In locals: the samples might otherwise
  // alias the channel's fields.
  void Accumulate(Channel& ch, const double* x, int n) const
  {
    using Pair = double __attribute__((vector_size(16)));
    using PairBits = decltype(Pair{} < Pair{});
    double windowSum = ch.windowSum;
    Pair peaks = Pair{} + static_cast<double>(ch.windowPeak);
    int i = 0;
    for (; i + 2 <= n; i += 2)
    {
      Pair v;
      std::memcpy(&v, x + i, sizeof v);
      v = __builtin_bit_cast(Pair, __builtin_bit_cast(PairBits, v) & INT64_MAX);
      const PairBits finite = v <= std::numeric_limits<double>::max();
      v = v < kMaxMagnitude ? v : kMaxMagnitude;
      v = __builtin_bit_cast(Pair, __builtin_bit_cast(PairBits, v) & finite);
      peaks = peaks < v ? v : peaks;
      const Pair terms = mRMS ? v * v : v;
      windowSum += terms[0];
      windowSum += terms[1];
    }
    double peak = std::max(peaks[0], peaks[1]);
    for (; i < n; ++i)
    {
      const double v = Magnitude(x[i]);
      peak = std::max(peak, v);
      windowSum += mRMS ? v * v : v;
    }
    ch.windowPeak = static_cast<float>(peak);
    ch.windowSum = windowSum;
  }

  void FinishWindow(int ctrlTag, int nChans, int chanOffset)
  {
    Data data;
    data.ctrlTag = ctrlTag;
    data.nChans = nChans;
    data.chanOffset = chanOffset;
    for (int c = 0; c < nChans; ++c)
    {
      Channel& ch = mChannels[static_cast<size_t>(c)];
      const double mean = ch.windowSum / mFramesInWindow;
      const float avg = static_cast<float>(mRMS ? std::sqrt(mean) : mean);
      Follow(ch, ch.windowPeak, avg);
      data.vals[static_cast<size_t>(c)] = {ch.peak < mFloor ? 0.f : ch.peak, ch.avg < mFloor ? 0.f : ch.avg};
      ch.windowPeak = 0.f;
      ch.windowSum = 0.;
    }
    mFramesInWindow = 0;
    mQueue.Push(data);
  }

  void Follow(Channel& ch, float peak, float avg) const
  {
    if (peak >= ch.peak)
    {
      ch.peak += (peak - ch.peak) * mAttack;
      ch.holdLeft = mHoldWindows;
    }
    else if (ch.holdLeft > 0)
      --ch.holdLeft;
    else
      ch.peak += (peak - ch.peak) * mDecay;
    ch.avg += (avg - ch.avg) * (avg >= ch.avg ? mAttack : mDecay);
  }

  static constexpr double kMaxMagnitude = std::numeric_limits<float>::max();

  IPlugQueue<Data> mQueue;
  float mFloor;
  bool mRMS;
  float mWindowMs, mAttackMs, mDecayMs, mHoldMs;
  int mWindowFrames = 1;
  int mFramesInWindow = 0;
  float mAttack = 1.f, mDecay = 1.f;
  int mHoldWindows = 0;
  std::array<Channel, MAXNC> mChannels{};
};
} // namespace iplug
