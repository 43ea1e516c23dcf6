// The audio road: reset, block processing, the engine settings snapshot and the meter feed.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "AudioPath.h"
#include "ScopedFlushDenormals.h"
#include "Skelvane.h"

namespace skelvane
{
namespace
{
// A value that is not a number fails the comparison and counts as off.
bool On(double v)
{
  return v >= 0.5;
}
// Written as a negated test so that a bypass value that is not a number leaves the slot enabled.
bool Enabled(double bypass)
{
  return !(bypass >= 0.5);
}
// Drops the fraction, then limits the index to 0..maxIndex: with a maximum of 4, 2.9 gives 2 and 7
// gives 4.
int ChoiceIndex(double v, int maxIndex)
{
  // Tested first because converting a NaN to int is undefined; infinities also end up at 0 here.
  if (!std::isfinite(v))
    return 0;
  return static_cast<int>(std::clamp(std::trunc(v), 0., static_cast<double>(maxIndex)));
}
// True for 1 up to but not including 2, so 0.99 and 2 both count as not chosen.
bool IsIndexOne(double v)
{
  return std::isfinite(v) && std::trunc(v) == 1.;
}

// The 22 plain parameter values in index order, converted as the engine takes them.
EngineSettings ToEngineSettings(const std::array<double, kNumParams>& values)
{
  const double* v = values.data();
  EngineSettings s;
  s.inputDb = v[kInput];
  s.driveDb = v[kDrive];
  s.ratio = ChoiceIndex(v[kRatio], 4);
  s.attack = v[kAttack];
  s.release = v[kRelease];
  s.leftEnabled = Enabled(v[kLeftBypass]);
  s.peakReduction = v[kPeakReduction];
  s.hm3aEnabled = Enabled(v[kHm3aBypass]);
  s.limitMode = IsIndexOne(v[kHm3aMode]);
  s.hm3aFirst = IsIndexOne(v[kOrder]);
  s.outputDb = v[kOutput];
  s.active = Enabled(v[kBypass]);
  s.autoGain = On(v[kAutoGain]);
  s.leftIsHmDs = IsIndexOne(v[kLeftModel]);
  s.hmDsRatio = ChoiceIndex(v[kHmDsRatio], 4);
  s.hmDsDrive = v[kHmDsDrive];
  s.hmDsAttack = v[kHmDsAttack];
  s.hmDsRelease = v[kHmDsRelease];
  s.distortion = On(v[kHmDsDistortion]);
  s.saturation = On(v[kHmDsSaturation]);
  s.warmth = On(v[kHmDsWarmth]);
  // Percent to fraction: 50 becomes 0.5.
  s.mix = v[kMix] / 100.;
  return s;
}

// Keeps the larger of the held and the new value without a lock. A failed exchange reloads held,
// so the loop compares again with what another thread has just stored. A NaN fails the comparison
// and is not stored.
void RaisePeak(std::atomic<float>& peak, double valueDb)
{
  const float v = static_cast<float>(valueDb);
  float held = peak.load(std::memory_order_relaxed);
  while (v > held && !peak.compare_exchange_weak(held, v, std::memory_order_relaxed))
  {
  }
}
} // namespace

// Reads the parameters afresh and leaves the cache of BlockSettings alone.
EngineSettings Skelvane::MakeEngineSettings() const
{
  std::array<double, kNumParams> v;
  for (int i = 0; i < kNumParams; ++i)
    v[static_cast<size_t>(i)] = mParams[static_cast<size_t>(i)]->Value();
  return ToEngineSettings(v);
}

SKELVANE_AUDIO_PATH const EngineSettings& Skelvane::BlockSettings()
{
  // No value was stored since the last block: the 22 parameter objects need not be read (nor fetched).
  const std::uint32_t changes = ParamChangeCount();
  if (mBlockSettingsValid && changes == mBlockParamChanges)
    return mBlockSettings;
  // The count was taken before the values are read: a change counted during the loop makes the
  // next block's count differ, and the values are read again.
  mBlockParamChanges = changes;
  bool changed = !mBlockSettingsValid;
  for (int i = 0; i < kNumParams; ++i)
  {
    const double v = mParams[static_cast<size_t>(i)]->Value();
    double& held = mBlockValues[static_cast<size_t>(i)];
    // Comparing bits lets an unchanged NaN count as unchanged, where != would force a conversion
    // each time the values are read.
    changed |= std::bit_cast<std::uint64_t>(v) != std::bit_cast<std::uint64_t>(held);
    held = v;
  }
  if (changed)
  {
    mBlockSettings = ToEngineSettings(mBlockValues);
    // Decibels to linear gain: 20 dB gives 10, 0 dB gives 1.
    mInputMeterGain = mBlockSettings.active ? std::pow(10., mBlockSettings.inputDb / 20.) : 1.;
  }
  mBlockSettingsValid = true;
  return mBlockSettings;
}

// The scratch and guard buffers get their size here so that the block code need not allocate. A
// block longer than this size is not captured by the guard.
void Skelvane::OnReset()
{
  mEngine->Prepare(GetSampleRate());
  mEngine->mGuardEnabled = mOutputGuard.enabled;
  mInputMeterSender.Reset(GetSampleRate());
  mOutputMeterSender.Reset(GetSampleRate());
  const int frames = std::max(1, GetBlockSize());
  mMeterScratch.resize(static_cast<size_t>(frames), 0.);
  mOutputGuard.Size(MaxNInputChannels(), frames);
}

SKELVANE_AUDIO_PATH void Skelvane::FeedMeter(iplug::IPeakAvgSender<1>& sender, double* const* channels,
                                             int nChans, int nFrames, int ctrlTag, double gain)
{
  if (nChans <= 0 || nFrames <= 0 || !channels)
    return;
  double* block = channels[0];
  // One channel at unity gain goes to the sender directly. If the scratch buffer is too short for
  // the block, the first channel is sent as it is.
  if (!(nChans == 1 && gain == 1.) && mMeterScratch.size() >= static_cast<size_t>(nFrames))
  {
    if (nChans == 2) // the usual case: the sender takes the mean as it goes
    {
      sender.ProcessBlockOfMean(channels[0], channels[1], gain, nFrames, ctrlTag);
      return;
    }
    double* scratch = mMeterScratch.data();
    for (int i = 0; i < nFrames; ++i)
    {
      double sum = 0.;
      for (int c = 0; c < nChans; ++c)
        sum += channels[c][i];
      scratch[i] = sum * gain / nChans;
    }
    block = scratch;
  }
  sender.ProcessBlock(&block, nFrames, ctrlTag, 1, 0);
}

SKELVANE_AUDIO_PATH void Skelvane::ProcessBlock(iplug::sample** inputs, iplug::sample** outputs, int nFrames)
{
  // Must live until the end of the block, so that the engine and both meter feeds run under it.
  ScopedFlushDenormals flushDenormals;
  const int nIn = NInChansConnected();
  const int nOut = NOutChansConnected();
  const int n = std::min(nIn, nOut);
  // The dry copy and the input meter come before Process, because a host may pass the same memory
  // as input and output.
  mOutputGuard.Capture(inputs, nIn, nFrames);
  const EngineSettings& settings = BlockSettings();
  mEngine->ApplySettings(settings);
  FeedMeter(mInputMeterSender, inputs, nIn, nFrames, kCtrlTagInputMeter, mInputMeterGain);
  if (n >= 1)
  {
    mEngine->Process(inputs, outputs, n, nFrames);
    // Outputs without a matching input repeat the first one: with one input and two outputs, the
    // second is a copy of the first.
    for (int c = n; c < nOut; ++c)
      std::copy(outputs[0], outputs[0] + nFrames, outputs[c]);
  }
  else
    PassThroughChannels(inputs, nIn, outputs, nOut, nFrames);
  // One bad sample replaces the whole block on all outputs. The engine is reset too, since a
  // non-finite value kept in its state could spoil the following blocks. This comes before the
  // output meter, which then reads the replacement.
  if (mOutputGuard.enabled && !OutputIsFinite(outputs, nOut, nFrames))
  {
    mOutputGuard.Restore(outputs, nOut, nFrames);
    mEngine->Reset();
  }
  FeedMeter(mOutputMeterSender, outputs, nOut, nFrames, kCtrlTagOutputMeter, 1.);
  PublishGainReduction(mEngine->mGrLeftDb, mEngine->mGrHm3aDb, mEngine->mMakeupDb, n);
}

SKELVANE_AUDIO_PATH void Skelvane::PublishGainReduction(double grLeftDb, double grHm3aDb, double makeupDb,
                                                        int nShared)
{
  // The two slot peaks hold their largest value across blocks, while the total and the auto gain
  // are overwritten by each block. Slots at 3 and 2 dB give a total of 5.
  RaisePeak(mGrLeftPeak, grLeftDb);
  RaisePeak(mGrHm3aPeak, grHm3aDb);
  mGrTotalDb.store(nShared >= 1 ? static_cast<float>(grHm3aDb + grLeftDb) : 0.f, std::memory_order_relaxed);
  mAutoGainDb.store(static_cast<float>(makeupDb), std::memory_order_relaxed);
}
} // namespace skelvane
