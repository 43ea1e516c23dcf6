#pragma once
// The pieces of the idle tick that need no plug-in object: the title and status texts and the
// gain-reduction meters' ballistics.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "GainReductionMeterControl.h"

namespace iplug::igraphics
{
class ITextControl;
}

namespace skelvane
{
inline constexpr size_t kTitleLimitWithName = 560;   // bytes of "#n: name"
inline constexpr size_t kTitleLimitWithoutName = 32; // bytes of "#n"
inline constexpr size_t kTitleBufferSize = kTitleLimitWithName + 1;
inline constexpr size_t kReaperNameBufferSize = 512;
inline constexpr size_t kAutoGainTextLimit = 47; // bytes of "auto gain +1.5 dB"
inline constexpr float kGrFallDbPerSecond = 30.f;
inline constexpr float kGrHoldSeconds = 1.5f;
inline constexpr float kGrRedrawDb = 0.01f;

// The editor's controls that the idle tick addresses, found by their tags once per layout: serial is
// the editor's controls serial when they were found.
struct TickControls
{
  uint64_t serial = 0;
  iplug::igraphics::ITextControl* title = nullptr;
  iplug::igraphics::ITextControl* status = nullptr;
  GainReductionMeterControl* grLeft = nullptr;
  GainReductionMeterControl* grHm3a = nullptr;
};

// What the status line shows, as far as it changes.
struct StatusShown
{
  bool autoGainOn = false;
  float autoGainTenths = 0.f;
};

// text cut to at most limit bytes, never inside a UTF-8 character (an incomplete last one goes too).
std::string CutUtf8(const std::string& text, size_t limit);

// "#3: Vocals", or "#3" for an empty name; cut to the title limits.
std::string FormatTrackTitle(int number, const std::string& name);

// "Skelvane 0.12.11 · 0 samples latency · auto gain +1.5 dB" (or "auto gain off"); a make-up that
// rounds to zero reads +0.0.
std::string FormatStatusText(const char* versionText, bool autoGainOn, float autoGainDb);

// One idle step of a gain-reduction meter: the bar falls at 30 dB/s from what it shows but never below
// the new peak, the held value follows the bar once 1.5 s have passed since it last rose. The time step
// counts from the meter's last update, clamped to 0..1 s. True when the meter was marked dirty.
bool MoveGainReductionMeter(GainReductionMeterControl& meter, float peakDb,
                            std::chrono::steady_clock::time_point now);
} // namespace skelvane
