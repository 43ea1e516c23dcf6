#pragma once
// Catches the X errors of one connection while it lives, so that a request on a window that the host
// has already destroyed (or never had) is a failure the caller sees rather than the end of the host
// process (Xlib's default handler exits). Errors of other connections go to the handler that was
// installed before. Xlib's handler is process-wide: keep a trap short and on one thread. [ui-thread]
#include <X11/Xlib.h>

namespace iplug
{
class XErrorTrap
{
public:
  explicit XErrorTrap(Display* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Waits for the server to answer every request sent so far; true when any of them failed.
  bool Failed();
  // The first error's code (BadWindow, ...), 0 when none.
  int FirstError() const { return mFirstError; }

private:
  static int Handler(Display* display, XErrorEvent* error);

  Display* mDisplay;
  XErrorHandler mPrevious;
  XErrorTrap* mOuter;
  int mFirstError = 0;
};
} // namespace iplug
