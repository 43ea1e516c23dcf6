/*
 * Parses the channel layouts, runs audio blocks, stores and restores parameter values, and carries
 * parameter changes to the editor. Each block records its connected channel counts first, and the
 * default processing reads them back. Changes made on the audio thread only raise a per-parameter
 * flag, which the idle tick later clears and turns into editor updates. That tick comes either
 * from the view's timer or, with no view attached, from host calls.
 */
#include "IPlugBase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace iplug
{
std::vector<IOConfig> ParseChannelIO(const char* text)
{
  std::vector<IOConfig> configs;
  std::istringstream words(text ? text : "");
  std::string word;
  while (words >> word)
  {
    // The first dash splits the pair and needs text on both sides, so "2-" is skipped. "1--2" gets
    // past this test but fails later, because its second number parses as -2.
    const size_t dash = word.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == word.size())
      continue;
    char* end = nullptr;
    const long nIn = std::strtol(word.c_str(), &end, 10);
    // Parsing must stop exactly at the dash, which rejects words such as "1x-2".
    if (end != word.c_str() + dash)
      continue;
    const long nOut = std::strtol(word.c_str() + dash + 1, &end, 10);
    if (*end != '\0' || nIn < 0 || nOut < 0 || nIn > 64 || nOut > 64)
      continue;
    configs.push_back({static_cast<int>(nIn), static_cast<int>(nOut)});
  }
  return configs;
}

IPlugBase::IPlugBase(const Config& config, const InstanceInfo&)
    : IEditorDelegate(config.nParams), mConfig(config),
      mPluginName(config.pluginName ? config.pluginName : ""),
      mProductName(config.productName ? config.productName : ""),
      mMfrName(config.mfrName ? config.mfrName : ""), mIOConfigs(ParseChannelIO(config.channelIOStr)),
      mParamChangedForUI(new std::atomic<bool>[static_cast<size_t>(std::max(0, config.nParams))]())
{
  mConfig.channelIOStr = nullptr; // parsed above; the text may not outlive the call
  mConfig.pluginName = mConfig.productName = mConfig.mfrName = nullptr;
  SetEditorSize(config.plugWidth, config.plugHeight);
}

IPlugBase::~IPlugBase() = default;

void IPlugBase::ProcessBlock(sample** inputs, sample** outputs, int nFrames)
{
  for (int c = 0; c < mOutConnected; ++c)
  {
    // When input and output share a buffer, neither branch runs and the samples stay in place.
    // Outputs without a matching input are silenced.
    if (c < mInConnected && inputs[c] != outputs[c])
      std::copy(inputs[c], inputs[c] + nFrames, outputs[c]);
    else if (c >= mInConnected)
      std::fill(outputs[c], outputs[c] + nFrames, 0.);
  }
}

bool IPlugBase::SerializeParams(IByteChunk& chunk) const
{
  for (int i = 0; i < NParams(); ++i)
  {
    const double v = GetParam(i)->Value();
    if (chunk.Put(&v) <= 0)
      return false;
  }
  return true;
}

int IPlugBase::UnserializeParams(const IByteChunk& chunk, int startPos)
{
  // The whole length is checked before the first Set, in 64 bits so the sum cannot overflow. Three
  // parameters from position 8 need a chunk of at least 32 bytes.
  if (startPos < 0 || static_cast<int64_t>(startPos) + ParamsSize() > chunk.Size())
    return -1;
  int pos = startPos;
  for (int i = 0; i < NParams(); ++i)
  {
    double v = 0.;
    pos = chunk.Get(&v, pos);
    GetParam(i)->Set(v);
  }
  // Notifies only after all values are set, so no callback sees a half-restored state.
  OnParamReset(kPresetRecall);
  return pos;
}

void IPlugBase::OnParamReset(EParamSource source)
{
  for (int i = 0; i < NParams(); ++i)
  {
    OnParamChange(i, source, -1);
    OnParamChangeUI(i, source);
  }
}

IPLUG_AUDIO_PATH void IPlugBase::ProcessBuffers(sample** inputs, int nIn, sample** outputs, int nOut,
                                                int nFrames)
{
  mInConnected = inputs ? std::max(0, nIn) : 0;
  mOutConnected = outputs ? std::max(0, nOut) : 0;
  ProcessBlock(inputs, outputs, std::max(0, nFrames));
}

void IPlugBase::SetSampleRateAndBlockSize(double sampleRate, int blockSize)
{
  mSampleRate = sampleRate;
  mBlockSize = blockSize;
}

// Inputs and outputs are maximised separately: "1-2 2-1" gives 2 and 2, though LegalIO refuses
// 2-2.
int IPlugBase::MaxNInputChannels() const
{
  int n = 0;
  for (const IOConfig& io : mIOConfigs)
    n = std::max(n, io.nIn);
  return n;
}

int IPlugBase::MaxNOutputChannels() const
{
  int n = 0;
  for (const IOConfig& io : mIOConfigs)
    n = std::max(n, io.nOut);
  return n;
}

bool IPlugBase::LegalIO(int nIn, int nOut) const
{
  return std::any_of(mIOConfigs.begin(), mIOConfigs.end(),
                     [&](const IOConfig& io) { return io.nIn == nIn && io.nOut == nOut; });
}

void IPlugBase::OnIdleTimer()
{
  if (mIdleStopped)
    return;
  mLastIdle = std::chrono::steady_clock::now();
  for (int paramIdx = 0; paramIdx < NParams(); ++paramIdx)
  {
    // The flag is cleared before the value is read, so a change arriving in between raises it
    // again for the next tick.
    if (!mParamChangedForUI[static_cast<size_t>(paramIdx)].exchange(false, std::memory_order_acq_rel))
      continue;
    SendParameterValueFromDelegate(paramIdx, GetParam(paramIdx)->GetNormalized(), true);
    OnParamChangeUI(paramIdx, kHost);
  }
  OnIdle();
}

void IPlugBase::IdleFromHostCall(bool force)
{
  if (mViewAttached || mIdleStopped)
    return;
  const auto now = std::chrono::steady_clock::now();
  if (force || now - mLastIdle >= std::chrono::milliseconds(kIdleTimerMs))
    OnIdleTimer();
}
} // namespace iplug
