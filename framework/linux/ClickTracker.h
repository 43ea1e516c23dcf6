#pragma once
// X11 has no double click: two presses of one button within 400 ms and a few pixels make one.
// The second press of such a pair is the double click (and only that); a third press starts afresh.

namespace iplug
{
class ClickTracker
{
public:
  static constexpr unsigned long kMaxIntervalMs = 400;
  static constexpr int kMaxDistancePx = 4;

  // A press of a button (1 left, 2 middle, 3 right) at X server time timeMs and pixel (x, y).
  // True when it completes a double click.
  bool Press(unsigned button, unsigned long timeMs, int x, int y);
  // Forgets the last press (the pointer left, the window was resized, ...).
  void Reset() { mArmed = false; }

private:
  bool mArmed = false;
  unsigned mButton = 0;
  unsigned long mTimeMs = 0;
  int mX = 0;
  int mY = 0;
};
} // namespace iplug
