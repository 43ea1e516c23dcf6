/*
 * Turns system-clock time points into whole Unix seconds; the current time takes the same path.
 */
#include "UnixTime.h"

namespace hollowmere
{
int64_t UnixSecondsAt(std::chrono::system_clock::time_point time)
{
  return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

int64_t NowUnixSeconds() { return UnixSecondsAt(std::chrono::system_clock::now()); }
} // namespace hollowmere
