#pragma once
// The format-independent plug-in base: the configuration record, the parameter table (through the
// editor delegate), the processing hooks that a plug-in overrides, the state helpers and the idle tick.
// A format wrapper (IPlugVST3) derives from it and drives it from the host's calls.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "IByteChunk.h"
#include "IEditorDelegate.h"
#include "IPlugConstants.h"

namespace iplug
{
using sample = double;

// What the host gives a new instance (nothing in VST3).
struct InstanceInfo
{
};

enum EIPlugPluginType
{
  kEffect = 0,
  kInstrument = 1,
  kMIDIEffect = 2
};

// The plug-in's configuration, in the order in which the constructor takes it.
struct Config
{
  int nParams = 0;
  int nPresets = 1;
  const char* channelIOStr = "2-2"; // "in-out" pairs separated by blanks, e.g. "1-1 2-2"
  const char* pluginName = "";
  const char* productName = "";
  const char* mfrName = "";
  int vendorVersion = 0; // 0xMMMMmmpp
  int uniqueID = 0;
  int mfrID = 0;
  int latency = 0;
  bool plugDoesMidiIn = false;
  bool plugDoesMidiOut = false;
  bool plugDoesMPE = false;
  bool plugDoesChunks = true;
  int plugType = kEffect;
  bool plugHasUI = false;
  int plugWidth = 0;
  int plugHeight = 0;
  int plugMinWidth = 0;
  int plugMaxWidth = 0;
  int plugMinHeight = 0;
  int plugMaxHeight = 0;
  bool plugHostResize = false;
  const char* bundleID = "";
  const char* appGroupID = "";
};

// One legal channel configuration: input and output channel counts.
struct IOConfig
{
  int nIn = 0;
  int nOut = 0;
};

// Parses "1-1 2-2"; malformed pairs are skipped.
std::vector<IOConfig> ParseChannelIO(const char* text);

class IPlugBase : public IEditorDelegate
{
public:
  IPlugBase(const Config& config, const InstanceInfo& info);
  ~IPlugBase() override;

  // --- Overridden by the plug-in ---------------------------------------------------------------
  // [audio-thread] One block; channel counts are NInChansConnected / NOutChansConnected.
  virtual void ProcessBlock(sample** inputs, sample** outputs, int nFrames);
  // [setup] Processing was set up (sample rate, block size) or stopped; no block runs meanwhile.
  virtual void OnReset() {}
  // [any thread] A parameter changed (audio thread for host automation, sampleOffset in the block).
  virtual void OnParamChange(int /*paramIdx*/, EParamSource /*source*/, int /*sampleOffset*/ = -1) {}
  // [ui-thread] State; the defaults store the plain values as consecutive doubles.
  virtual bool SerializeState(IByteChunk& chunk) { return SerializeParams(chunk); }
  virtual int UnserializeState(const IByteChunk& chunk, int startPos)
  {
    return UnserializeParams(chunk, startPos);
  }
  // [ui-thread] How many bytes the state at the start of head takes, as far as head tells, or -1 when
  // what head holds is already damaged. A format reads the host's stream by it, asking again after each
  // read until head holds that many. The default: the plain values as doubles.
  virtual int StateSize(const IByteChunk& /*head*/) const { return ParamsSize(); }
  // [ui-thread] After a restored state: the editor's controls show the new values.
  virtual void OnRestoreState() { SendCurrentParamValuesFromDelegate(); }
  // [ui-thread] Every kIdleTimerMs while the object exists.
  virtual void OnIdle() {}

  // --- State helpers ---------------------------------------------------------------------------
  // Appends every plain value as a double; false when the chunk cannot grow.
  bool SerializeParams(IByteChunk& chunk) const;
  // Reads plain values in index order from startPos and returns the position after them, then
  // OnParamReset(kPresetRecall); -1 when the data ends before the last value, and nothing is set.
  int UnserializeParams(const IByteChunk& chunk, int startPos);
  // The bytes that SerializeParams writes: one double per parameter.
  int ParamsSize() const { return NParams() * static_cast<int>(sizeof(double)); }
  // OnParamChange (sample offset -1) and OnParamChangeUI for every parameter.
  void OnParamReset(EParamSource source);

  // --- Processing ------------------------------------------------------------------------------
  // [audio-thread] Runs ProcessBlock with these connections (also the entry for direct callers).
  void ProcessBuffers(sample** inputs, int nIn, sample** outputs, int nOut, int nFrames);
  // [setup] Stores what OnReset reads.
  void SetSampleRateAndBlockSize(double sampleRate, int blockSize);
  double GetSampleRate() const { return mSampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  int NInChansConnected() const { return mInConnected; }
  int NOutChansConnected() const { return mOutConnected; }
  // The largest channel counts that the channel configuration allows.
  int MaxNInputChannels() const;
  int MaxNOutputChannels() const;
  bool LegalIO(int nIn, int nOut) const;
  const std::vector<IOConfig>& GetIOConfigs() const { return mIOConfigs; }
  int GetLatency() const { return mConfig.latency; }
  // The host's own bypass (the format's bypass parameter).
  bool GetBypassed() const { return mBypassed.load(std::memory_order_relaxed); }
  void SetBypassed(bool bypassed) { mBypassed.store(bypassed, std::memory_order_relaxed); }

  // --- Identity --------------------------------------------------------------------------------
  const Config& GetConfig() const { return mConfig; }
  const char* GetPluginName() const { return mPluginName.c_str(); }
  const char* GetProductName() const { return mProductName.c_str(); }
  const char* GetMfrName() const { return mMfrName.c_str(); }
  int GetPluginVersion() const { return mConfig.vendorVersion; }
  // The host application's name, once the host has told it.
  const char* GetHostName() const { return mHostName.c_str(); }

  // --- Idle tick -------------------------------------------------------------------------------
  // [ui-thread] One tick: parameter changes that the audio thread applied reach OnParamChangeUI and
  // the editor, then OnIdle. The view's run-loop timer calls this every kIdleTimerMs.
  void OnIdleTimer();
  // [ui-thread] From the host's calls into the controller while no view drives the tick: a tick when
  // kIdleTimerMs have passed since the last one, or at once when forced.
  void IdleFromHostCall(bool force);
  // [ui-thread] The view tells when its timer runs.
  void SetViewAttached(bool attached) { mViewAttached = attached; }
  bool IsViewAttached() const { return mViewAttached; }
  // [ui-thread] No tick runs after this (destructors call it before they release what OnIdle uses).
  void StopIdleTick() { mIdleStopped = true; }

protected:
  // [audio-thread] Marks a parameter for OnParamChangeUI at the next tick (changes between two ticks
  // make one notice; none is ever dropped).
  void QueueParamChangeForUI(int paramIdx)
  {
    if (paramIdx >= 0 && paramIdx < NParams())
      mParamChangedForUI[static_cast<size_t>(paramIdx)].store(true, std::memory_order_release);
  }
  void SetHostName(std::string name) { mHostName = std::move(name); }

private:
  Config mConfig;
  std::string mPluginName, mProductName, mMfrName, mHostName;
  std::vector<IOConfig> mIOConfigs;
  double mSampleRate = 44100.;
  int mBlockSize = 1024;
  int mInConnected = 0;
  int mOutConnected = 0;
  std::atomic<bool> mBypassed{false};
  std::unique_ptr<std::atomic<bool>[]> mParamChangedForUI; // one flag per parameter
  bool mViewAttached = false;
  bool mIdleStopped = false;
  std::chrono::steady_clock::time_point mLastIdle{};
};
} // namespace iplug
