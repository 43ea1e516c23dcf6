#pragma once
// Constants and small enums shared by every layer of the framework.

// Marks the functions of the audio thread's process path. They are placed together (the linker gathers
// the .text.hot sections of all objects ahead of the rest of the code), so that a block met cold fetches
// its code from few pages. Placement only: the code itself is the same.
#define IPLUG_AUDIO_PATH [[gnu::section(".text.hot.iplug_audio")]]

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
