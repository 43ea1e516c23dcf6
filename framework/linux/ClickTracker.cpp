#include "ClickTracker.h"

#include <cstdlib>

namespace iplug
{
bool ClickTracker::Press(unsigned button, unsigned long timeMs, int x, int y)
{
  // X server time is a 32-bit millisecond counter that wraps; the difference is taken modulo 2^32.
  const unsigned long elapsed = (timeMs - mTimeMs) & 0xFFFFFFFFul;
  const bool isDouble = mArmed && button == mButton && elapsed <= kMaxIntervalMs &&
                        std::abs(x - mX) <= kMaxDistancePx && std::abs(y - mY) <= kMaxDistancePx;
  mArmed = !isDouble;
  mButton = button;
  mTimeMs = timeMs;
  mX = x;
  mY = y;
  return isDouble;
}
} // namespace iplug
