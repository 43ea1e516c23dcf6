#pragma once
// The pieces of the idle tick that need no plug-in object: the title and status texts and the
// gain-reduction meters' ballistics.
#include <chrono>
#include <cstddef>
#include <string>

#include "GainReductionMeterControl.h"

namespace skelvane
{
inline constexpr size_t kTitleLimitWithName = 560;   // bytes of "#n: name"
inline constexpr size_t kTitleLimitWithoutName = 32; // bytes of "#n"
inline constexpr size_t kReaperNameBufferSize = 512;
inline constexpr size_t kAutoGainTextLimit = 47; // bytes of "auto gain +1.5 dB"
inline constexpr float kGrFallDbPerSecond = 30.f;
inline constexpr float kGrHoldSeconds = 1.5f;
inline constexpr float kGrRedrawDb = 0.01f;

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
