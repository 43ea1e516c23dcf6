#pragma once
// Wall-clock time in whole Unix seconds.
#include <chrono>
#include <cstdint>

namespace hollowmere
{
// Whole seconds since 1970-01-01 00:00 UTC, the fraction dropped (truncated toward zero).
int64_t UnixSecondsAt(std::chrono::system_clock::time_point time);

// UnixSecondsAt of the system clock's current time.
int64_t NowUnixSeconds();
} // namespace hollowmere
