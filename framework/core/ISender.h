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
    if (!inputs || nChans == 0 || chanOffset < 0)
      return;
    Feed(nFrames, ctrlTag, nChans, chanOffset,
         [&](int start, int n)
         {
           for (int c = 0; c < nChans; ++c)
           {
             const double* x = inputs[chanOffset + c] + start;
             Accumulate(
                 mChannels[static_cast<size_t>(c)], n, [x](int i) { return LoadPair(x + i); },
                 [x](int i) { return x[i]; });
           }
         });
  }

  // [audio-thread] Meters (a + b) x gain / 2 as channel 0 in one pass, without a buffer for the sum.
  void ProcessBlockOfMean(const double* a, const double* b, double gain, int nFrames, int ctrlTag = kNoTag)
  {
    if (!a || !b)
      return;
    Feed(nFrames, ctrlTag, 1, 0,
         [&](int start, int n)
         {
           const double* x = a + start;
           const double* y = b + start;
           Accumulate(
               mChannels[0], n, [=](int i) { return (LoadPair(x + i) + LoadPair(y + i)) * gain / 2; },
               [=](int i) { return (x[i] + y[i]) * gain / 2; });
         });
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

  using Pair = double __attribute__((vector_size(16)));
  using PairBits = decltype(Pair{} < Pair{});

  static Pair LoadPair(const double* p)
  {
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }

  // Cuts nFrames into the parts that fill the current window, accumulates each with accumulate(start,
  // count) and finishes every window that fills.
  template <class AccumulatePart>
  void Feed(int nFrames, int ctrlTag, int nChans, int chanOffset, AccumulatePart&& accumulate)
  {
    for (int start = 0; start < nFrames;)
    {
      const int n = std::min(nFrames - start, mWindowFrames - mFramesInWindow);
      accumulate(start, n);
      start += n;
      mFramesInWindow += n;
      if (mFramesInWindow >= mWindowFrames)
        FinishWindow(ctrlTag, nChans, chanOffset);
    }
  }

  // Adds n samples to a channel's window: pairAt(i) gives samples i and i + 1 as the lanes of one
  // vector, sampleAt(i) sample i, each lane computing what the scalar expression computes. The peak is
  // the largest magnitude as a double, rounded to float once at the end (rounding keeps the order, so
  // this is the largest of the rounded magnitudes); the sum adds the samples' terms in their order, so
  // the window's sum is what a plain loop gives. In locals: the samples might otherwise alias the
  // channel's fields.
  template <class PairAt, class SampleAt>
  void Accumulate(Channel& ch, int n, PairAt pairAt, SampleAt sampleAt) const
  {
    double windowSum = ch.windowSum;
    Pair peaks = Pair{} + static_cast<double>(ch.windowPeak);
    int i = 0;
    for (; i + 2 <= n; i += 2)
    {
      Pair v = __builtin_bit_cast(Pair, __builtin_bit_cast(PairBits, pairAt(i)) & INT64_MAX);
      const PairBits finite = v <= std::numeric_limits<double>::max();
      v = __builtin_ia32_minpd(v, Pair{} + kMaxMagnitude); // v < max ? v : max, as std::min
      v = __builtin_bit_cast(Pair, __builtin_bit_cast(PairBits, v) & finite);
      peaks = peaks < v ? v : peaks;
      const Pair terms = mRMS ? v * v : v;
      windowSum += terms[0];
      windowSum += terms[1];
    }
    double peak = std::max(peaks[0], peaks[1]);
    for (; i < n; ++i)
    {
      const double v = Magnitude(sampleAt(i));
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
