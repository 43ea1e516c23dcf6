#pragma once
// Constants and small enums shared by every layer of the framework.

namespace iplug
{
// Where a parameter change came from.
enum EParamSource
{
  kReset,
  kHost,
  kPresetRecall,
  kUI,
  kDelegate,
  kRecompile,
  kUnknown,
  kNumParamSources
};

inline constexpr int kNoParameter = -1;
inline constexpr int kNoTag = -1;
inline constexpr int kNoValIdx = -1;

// Message tag of the meter senders' data (see ISender.h).
inline constexpr int kUpdateMessage = 0;

// The editor's idle tick period.
inline constexpr int kIdleTimerMs = 20;
} // namespace iplug
