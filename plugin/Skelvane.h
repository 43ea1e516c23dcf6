#pragma once
// The plug-in: two compressor slots in series with auto gain, mix and meters, on the framework's
// VST3 base. One object per insert.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ColorThemes.h"
#include "CompressorEngine.h"
#include "EngineSettings.h"
#include "IGraphicsStructs.h"
#include "HostExtensions.h"
#include "IPlugVST3.h"
#include "ISender.h"
#include "OutputGuard.h"
#include "PresetBarControl.h"
#include "PresetFile.h"
#include "SkelvaneConfig.h"
#include "SkelvaneIdle.h"
#include "SkelvaneParams.h"
#include "UpdateCheck.h"
#include "UpdateWorker.h"
#include "WDL_String.h"

namespace skelvane
{
inline constexpr int32_t kStateMagic = 0x53565331; // "1SVS"
inline constexpr int32_t kStateVersion = 2;
// A host's state that declares a longer name or more values is damaged.
inline constexpr int32_t kMaxStateNameBytes = 16 * 1024;
inline constexpr int32_t kMaxStateParams = 2048;
inline constexpr int kThemeCount = kNumColorThemes;
inline constexpr int kDefaultTheme = kDawColorTheme;

class Skelvane final : public iplug::IPlugVST3, public Steinberg::IGainReductionInfo
{
public:
  explicit Skelvane(const iplug::InstanceInfo& info);
  ~Skelvane() override;

  // Every parameter's plain value in index order.
  std::vector<double> GetParamValues() const;
  EngineSettings MakeEngineSettings() const;
  // [audio-thread] The block's settings: as MakeEngineSettings gives them, converted again only when
  // a parameter value differs from the last block's (and with them the input meter's gain).
  const EngineSettings& BlockSettings();
  // The gain the input meter reads the block with, as of the last BlockSettings.
  double InputMeterGain() const { return mInputMeterGain; }
  // Feeds one block to a level meter as one channel (the channels' mean times gain).
  void FeedMeter(iplug::IPeakAvgSender<1>& sender, double* const* channels, int nChans, int nFrames,
                 int ctrlTag, double gain);

  // Framework plug-in
  // [ui-thread] Order or Left Model not as laid out: a rebuild; a slot bypass: its shade shows or hides.
  void OnParamChangeUI(int paramIdx, iplug::EParamSource source) override;
  bool SerializeState(iplug::IByteChunk& chunk) override;
  int UnserializeState(const iplug::IByteChunk& chunk, int startPos) override;
  int StateSize(const iplug::IByteChunk& head) const override;
  // [ui-thread] Every 20 ms: meters, screen scale, track colour, rebuild, title, the preset steps, the
  // gain-reduction meters and the status line (SkelvaneIdle.cpp).
  void OnIdle() override;
  // Framework processor
  void ProcessBlock(iplug::sample** inputs, iplug::sample** outputs, int nFrames) override;
  void OnReset() override;

  // VST3
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
  Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID id,
                                                      Steinberg::Vst::TChar* string,
                                                      Steinberg::Vst::ParamValue& valueNormalized) override;
  REFCOUNT_METHODS(iplug::IPlugVST3)
  // IGainReductionInfo
  double PLUGIN_API getGainReductionValueInDb() override;

  // Read by the idle tick, the host query and tests.
  float GetGrTotalDb() const { return mGrTotalDb.load(std::memory_order_relaxed); }
  float GetAutoGainDb() const { return mAutoGainDb.load(std::memory_order_relaxed); }
  int GetThemeIndex() const { return mThemeIndex.load(std::memory_order_relaxed); }
  bool IsOutputGuardEnabled() const { return mOutputGuard.enabled; }
  const OutputGuard& GetOutputGuard() const { return mOutputGuard; }
  bool HasReaperHost() const { return mReaperHost != nullptr; }
  std::string GetPresetName() const { return CurrentPresetName(); }
  // [ui-thread] The update check, for the update pill and the settings menu; lives as long as the object.
  hollowmere::updates::UpdateCheck* GetUpdateCheck() const { return mUpdateCheck.get(); }

  // Editor window (SkelvaneEditor.cpp). [ui-thread]
  // The editor's graphics at the draw scale of the stored editor size (mMakeGraphicsFunc).
  iplug::igraphics::IGraphics* MakeEditorGraphics();
  bool ConstrainEditorResize(int& width, int& height) const override;
  void OnParentWindowResize(int width, int height) override;
  // The plug-in chooses a window scale (1.0 = 720 x 508 logical pixels); nothing without an editor.
  void SetWindowScale(float scale);
  float CurrentWindowScale() const;
  void SelectTheme(int index);
  // The current theme's accent; under "DAW color" the host track's colour when it has one.
  iplug::igraphics::IColor GetAccentColor(int alpha) const;
  // The host track's colour as 0xRRGGBB (REAPER's custom colour, else the VST3 channel colour).
  std::optional<int> HostTrackColor() const;
  // The update pill's rectangle changed (empty: hidden): the title ends 10 units left of the pill, or at
  // its full width while no pill is shown.
  void OnUpdatePillRectChanged(const iplug::igraphics::IRECT& pillRect);
  // A rebuild of the editor is due at the next idle tick.
  bool IsEditorRebuildPending() const { return mRebuildEditor.load(); }
  // [ui-thread] The settings menu's auto-gain hooks: the Auto Gain parameter, changed as one host edit.
  bool IsAutoGainOn() const;
  void SetAutoGain(bool on);
  // The title last shown and the status line last sent (the idle tick keeps both).
  const char* GetTrackTitle() const { return mTrackTitle.Get(); }
  const std::string& GetStatusText() const { return mStatusText; }

  // The steady clock of the gain-reduction meters' ballistics (tests drive their own).
  using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;
  void SetSteadyClock(SteadyNow now) { mSteadyNow = std::move(now); }

  // Presets (SkelvanePresets.cpp). [ui-thread] Failures are shown in a message box over the open editor
  // (nothing without one); the load, save and delete operations let no std::exception escape.
  // Applies the record's state and makes it the current preset; a state that cannot be read changes
  // nothing.
  void ApplyPreset(const PresetRecord& record, bool isFactory);
  void LoadFactoryPreset(const std::string& name);
  // Reads the record's file afresh and applies it.
  void LoadUserPreset(const PresetRecord& record);
  void LoadUserPresetByName(const std::string& name);
  // Saves at once, or (when a file for the name exists) at the next idle tick after asking.
  void SavePresetAs(const std::string& name);
  void SavePreset(const std::string& name, bool confirm);
  void DeletePreset(const PresetRecord& record);
  void DeletePresetByName(const std::string& name);
  std::string CurrentPresetName() const;
  bool CurrentPresetIsFactory() const;
  bool IsPresetModified() const { return mPresetModified || mPresetModifiedLoaded; }
  // Idle steps: a waiting save, then the modified mark.
  void RunPendingPresetSave();
  void UpdatePresetModifiedMark();
  // The preset bar's hooks, bound to this object.
  hollowmere::controls::PresetBarCallbacks MakePresetBarCallbacks();

private:
  struct ParsedState;
  static void ParseState(const iplug::IByteChunk& chunk, int startPos, ParsedState& state);
  void LoadUserPresetImpl(const PresetRecord& record);
  void SavePresetImpl(const std::string& name, bool confirm);
  void WriteUserPreset(const std::string& name);
  void DeletePresetImpl(const PresetRecord& record);
  void InformHostOfAllParams();
  void ShowPresetMessage(const char* title, const std::string& text);
  void InitParams();
  void ApplyStateSize(int width, int height);
  std::pair<int, int> LogicalEditorSize() const;
  // The controls of the editor (mLayoutFunc): the layout with what it takes from this object.
  void LayoutEditorCallback(iplug::igraphics::IGraphics* ui);
  // The idle tick's steps (SkelvaneIdle.cpp).
  void TransmitMeters();
  void FollowTrackColor();
  void RebuildEditorIfAsked();
  // The host's track title into title; returns its length (0: none known).
  size_t HostTrackTitle(char (&title)[kTitleBufferSize]) const;
  void UpdateTitle();
  const TickControls& FindTickControls(iplug::igraphics::IGraphics& ui);
  void MoveGainReductionMeters(iplug::igraphics::IGraphics& ui);
  void UpdateStatusLine(iplug::igraphics::IGraphics& ui);
  // The platform window scale the size policy uses.
  float PlatformScale() const;
  void PublishGainReduction(double grLeftDb, double grHm3aDb, double makeupDb, int nShared);
  void StartUpdateCheck();

  float mScreenScale = 1.f;
  std::unique_ptr<CompressorEngine> mEngine = std::make_unique<CompressorEngine>();
  iplug::IPeakAvgSender<1> mInputMeterSender{-90., true, 5.f, 1.f, 100.f, 500.f};
  iplug::IPeakAvgSender<1> mOutputMeterSender{-90., true, 5.f, 1.f, 100.f, 500.f};
  std::vector<double> mMeterScratch;
  std::array<double, kNumParams> mBlockValues{};
  EngineSettings mBlockSettings;
  bool mBlockSettingsValid = false;
  std::uint32_t mBlockParamChanges = 0; // ParamChangeCount when mBlockValues were read
  double mInputMeterGain = 1.; // the Input gain while active, else 1
  std::atomic<float> mGrLeftPeak{0.f};
  std::atomic<float> mGrHm3aPeak{0.f};
  std::atomic<float> mGrTotalDb{0.f};
  std::atomic<float> mAutoGainDb{0.f};
  mutable std::mutex mPresetMutex;
  std::string mPresetName;
  bool mPresetIsFactory = false;
  bool mLoadingFactoryPreset = false;
  std::vector<double> mPresetSnapshot;
  bool mPresetModified = false;
  bool mPresetModifiedLoaded = false;
  std::atomic<bool> mPresetSnapshotRequested{false};
  std::optional<std::string> mPendingPresetSave;
  int mSavedEditorWidth = 0;
  int mSavedEditorHeight = 0;
  hollowmere::updates::UpdateWorker mUpdateWorker{hollowmere::updates::ScheduleFromEnvironment()};
  OutputGuard mOutputGuard;
  std::shared_ptr<hollowmere::updates::UpdateCheck> mUpdateCheck;
  std::atomic<int> mThemeIndex{0};
  std::atomic<bool> mRebuildEditor{false};
  int mLaidOutOrder = -1;
  int mLaidOutLeftModel = -1;
  int mTrackColor = -1;
  WDL_String mTrackTitle;
  std::string mStatusText;
  StatusShown mStatusShown; // what mStatusText was made from
  TickControls mTickControls;
  SteadyNow mSteadyNow = [] { return std::chrono::steady_clock::now(); };
  Steinberg::IReaperHostApplication* mReaperHost = nullptr;
  GetSetMediaTrackInfo_StringFunc mGetSetMediaTrackInfo_String = nullptr;
  GetMediaTrackInfo_ValueFunc mGetMediaTrackInfo_Value = nullptr;
  ColorFromNativeFunc mColorFromNative = nullptr;
};

// The factory's create function: a new instance's IAudioProcessor, or null.
Steinberg::FUnknown* CreatePluginInstance(void* context);
} // namespace skelvane
