#pragma once
// One plug-in parameter: its kind, range, step, default, display texts and current plain value.
// The value is stored atomically: the audio thread reads it once per block while the host or the
// editor may write it on another thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "WDL_String.h"

namespace iplug
{
class IParam
{
public:
  enum EParamType
  {
    kTypeNone,
    kTypeBool,
    kTypeInt,
    kTypeEnum,
    kTypeDouble
  };
  enum EParamUnit
  {
    kUnitPercentage,
    kUnitSeconds,
    kUnitMilliseconds,
    kUnitSamples,
    kUnitDB,
    kUnitLinearGain,
    kUnitPan,
    kUnitPhase,
    kUnitDegrees,
    kUnitMeters,
    kUnitRate,
    kUnitRatio,
    kUnitFrequency,
    kUnitOctaves,
    kUnitCents,
    kUnitAbsCents,
    kUnitSemitones,
    kUnitMIDINote,
    kUnitMIDICtrlNum,
    kUnitBPM,
    kUnitBeats,
    kUnitCustom
  };
  enum EFlags
  {
    kFlagsNone = 0,
    kFlagCannotAutomate = 0x1,
    kFlagStepped = 0x2,
    kFlagNegateDisplay = 0x4,
    kFlagSignDisplay = 0x8,
    kFlagMeta = 0x10
  };
  // Only the linear shape is used: normalised = (value - min) / (max - min).
  struct ShapeLinear
  {
  };
  using DisplayFunc = std::function<void(double value, WDL_String& display)>;

  void InitBool(const char* name, bool defaultValue, const char* label = "", int flags = 0,
                const char* group = "", const char* offText = "off", const char* onText = "on");
  void InitEnum(const char* name, int defaultValue, const std::vector<std::string>& texts, int flags = 0,
                const char* group = "");
  void InitDouble(const char* name, double defaultValue, double minVal, double maxVal, double step,
                  const char* label = "", int flags = 0, const char* group = "", ShapeLinear shape = {},
                  EParamUnit unit = kUnitCustom, DisplayFunc displayFunc = nullptr);
  void InitPercentage(const char* name, double defaultValue = 0., double minVal = 0., double maxVal = 100.,
                      int flags = 0, const char* group = "");
  void SetDisplayFunc(DisplayFunc func) { mDisplayFunction = std::move(func); }
  // A counter shared by the owner's parameters, raised after every store of a value (release order: a
  // count read with acquire order shows every value stored before it).
  void SetChangeCounter(std::atomic<std::uint32_t>* counter) { mChangeCounter = counter; }

  // Plain value access (thread-safe).
  double Value() const { return mValue.load(std::memory_order_relaxed); }
  bool Bool() const { return Value() >= 0.5; }
  int Int() const { return static_cast<int>(Value()); }
  void Set(double value) { Store(Constrain(value)); }
  void SetNormalized(double normalized) { Set(FromNormalized(normalized)); }
  void SetToDefault() { Set(mDefault); }
  double GetNormalized() const { return ToNormalized(Value()); }

  // Clamps to the range; switches and choices snap to whole steps; a non-finite value becomes the default.
  double Constrain(double value) const;
  double ToNormalized(double plain) const;
  double FromNormalized(double normalized) const;

  // The display text of a plain value (the display function when there is one).
  void GetDisplay(double value, bool normalized, WDL_String& display, bool withDisplayText = true) const;
  void GetDisplay(WDL_String& display, bool withDisplayText = true) const
  {
    GetDisplay(Value(), false, display, withDisplayText);
  }

  const char* GetName() const { return mName.c_str(); }
  const char* GetLabel() const { return mLabel.c_str(); }
  const char* GetGroup() const { return mGroup.c_str(); }
  EParamType Type() const { return mType; }
  EParamUnit Unit() const { return mUnit; }
  int GetFlags() const { return mFlags; }
  bool GetStepped() const { return mType == kTypeBool || mType == kTypeEnum || mType == kTypeInt; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetRange() const { return mMax - mMin; }
  double GetStep() const { return mStep; }
  double GetDefault(bool normalized = false) const { return normalized ? ToNormalized(mDefault) : mDefault; }
  int NDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
  const char* GetDisplayText(int index) const;
  // Number of steps for the host: 0 for continuous parameters.
  int GetStepCount() const;

private:
  EParamType mType = kTypeNone;
  EParamUnit mUnit = kUnitCustom;
  std::string mName, mLabel, mGroup;
  double mMin = 0., mMax = 1., mStep = 1., mDefault = 0.;
  int mDisplayPrecision = 0;
  int mFlags = 0;
  std::vector<std::string> mDisplayTexts;
  DisplayFunc mDisplayFunction;
  std::atomic<double> mValue{0.};
  std::atomic<std::uint32_t>* mChangeCounter = nullptr;

  void Store(double value);
};
} // namespace iplug
