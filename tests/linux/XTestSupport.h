#pragma once
// A test's own connection to the X server (Xvfb under the test command), with real input through XTest.
#include <gtest/gtest.h> // before Xlib, whose macros (None, Bool) clash with it
#include <poll.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>

namespace skelvane_test
{
// Counts X errors on any connection of the process.
inline int& XErrorCount()
{
  static int count = 0;
  return count;
}

inline int CountXError(Display*, XErrorEvent*)
{
  ++XErrorCount();
  return 0;
}

// Real input through XTest on any connection; each call waits until the server has it.
inline void MovePointer(Display* d, int rootX, int rootY)
{
  XTestFakeMotionEvent(d, -1, rootX, rootY, CurrentTime);
  XSync(d, False);
}
// delayMs: the server waits that long before the event, so that its time stamp moves on.
inline void FakeButton(Display* d, unsigned button, bool press, unsigned long delayMs = CurrentTime)
{
  XTestFakeButtonEvent(d, button, press ? True : False, delayMs);
  XSync(d, False);
}
inline void FakeKey(Display* d, unsigned long keysym, bool press)
{
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, keysym), press ? True : False, CurrentTime);
  XSync(d, False);
}

// Puts a top-level window at the screen's origin, so that input at window coordinates reaches it
// (tests that move the pointer hold the display alone).
inline void MoveToOrigin(Display* d, Window window)
{
  XMoveWindow(d, window, 0, 0);
  XRaiseWindow(d, window);
  XSync(d, False);
}

// A keycode that types keysym on the X server for the lifetime of the object: one that does already,
// else a free one mapped to it (and freed again).
class MappedKey
{
public:
  MappedKey(Display* display, KeySym keysym) : mDisplay(display)
  {
    mKeycode = XKeysymToKeycode(display, keysym);
    if (mKeycode != 0)
      return;
    int min = 0, max = 0, perCode = 0;
    XDisplayKeycodes(display, &min, &max);
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(min), max - min + 1, &perCode);
    for (int code = max; map && code >= min && mKeycode == 0; --code)
    {
      const KeySym* syms = map + (code - min) * perCode;
      if (std::all_of(syms, syms + perCode, [](KeySym s) { return s == NoSymbol; }))
        mKeycode = code;
    }
    if (map)
      XFree(map);
    if (mKeycode == 0)
      return;
    XChangeKeyboardMapping(display, mKeycode, 1, &keysym, 1);
    XSync(display, False);
    mMapped = true;
  }
  ~MappedKey()
  {
    if (!mMapped)
      return;
    KeySym none = NoSymbol;
    XChangeKeyboardMapping(mDisplay, mKeycode, 1, &none, 1);
    XSync(mDisplay, False);
  }
  MappedKey(const MappedKey&) = delete;
  MappedKey& operator=(const MappedKey&) = delete;

  int Keycode() const { return mKeycode; }
  // A press and a release of the key.
  void Type() const
  {
    XTestFakeKeyEvent(mDisplay, static_cast<unsigned>(mKeycode), True, CurrentTime);
    XTestFakeKeyEvent(mDisplay, static_cast<unsigned>(mKeycode), False, CurrentTime);
    XSync(mDisplay, False);
  }

private:
  Display* mDisplay;
  int mKeycode = 0;
  bool mMapped = false;
};

class XServer
{
public:
  XServer()
  {
    // A server that has just dropped many connections may refuse a new one for a moment.
    for (int attempt = 0; attempt < 20 && !mDisplay && std::getenv("DISPLAY"); ++attempt)
      if (!(mDisplay = XOpenDisplay(nullptr)))
        usleep(20000);
    int event = 0, error = 0, major = 0, minor = 0;
    if (mDisplay && !XTestQueryExtension(mDisplay, &event, &error, &major, &minor))
    {
      XCloseDisplay(mDisplay);
      mDisplay = nullptr;
    }
    if (mDisplay)
    {
      XErrorCount() = 0;
      mPreviousHandler = XSetErrorHandler(&CountXError);
    }
  }
  ~XServer()
  {
    if (!mDisplay)
      return;
    XSync(mDisplay, False);
    XSetErrorHandler(mPreviousHandler);
    XCloseDisplay(mDisplay);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  Display* display() const { return mDisplay; }

  // A mapped top-level window at (x, y) of the root, with no window manager in between.
  Window MakeTopLevel(int x, int y, int width, int height)
  {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0x202020;
    const Window window = XCreateWindow(mDisplay, DefaultRootWindow(mDisplay), x, y, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(mDisplay, window);
    XSync(mDisplay, False);
    return window;
  }

  void MovePointer(int rootX, int rootY) { skelvane_test::MovePointer(mDisplay, rootX, rootY); }
  void Button(unsigned button, bool press, unsigned long delayMs = CurrentTime)
  {
    FakeButton(mDisplay, button, press, delayMs);
  }
  void Click(unsigned button, unsigned long delayMs = CurrentTime)
  {
    Button(button, true, delayMs);
    Button(button, false);
  }
  void Key(unsigned long keysym, bool press) { FakeKey(mDisplay, keysym, press); }

  // The RGB of a pixel of a window, read back from the server.
  unsigned long Pixel(Window window, int x, int y)
  {
    XImage* image = XGetImage(mDisplay, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
      return ~0ul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }

private:
  Display* mDisplay = nullptr;
  XErrorHandler mPreviousHandler = nullptr;
};

// Runs `pump` (which handles what arrived) until `done` holds or the time is up; the descriptor is
// polled in between.
inline bool PumpUntil(int fd, const std::function<void()>& pump, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(3000))
{
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;)
  {
    pump();
    if (done())
      return true;
    if (std::chrono::steady_clock::now() >= end)
      return false;
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, 10);
  }
}
} // namespace skelvane_test

#define SKIP_WITHOUT_X(server)                                                                                         \
  if (!(server).display())                                                                                            \
  GTEST_SKIP() << "no X display with XTest (the test command starts Xvfb)"
