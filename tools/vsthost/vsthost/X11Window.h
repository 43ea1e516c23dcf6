// The host's X11 side for plug-in views: a top-level parent window on its own connection, an error
// trap, and screenshots of windows into Cairo image surfaces and PNG files.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;  // Xlib's Display; its header stays out of the host's interface

namespace vsthost {

using XDisplay = _XDisplay;
using XWindowId = unsigned long;

// XOpenDisplay(nullptr), tried again for up to two seconds: a busy server's queue of new connections
// fills up, and Xlib then fails at once (EAGAIN).
XDisplay* OpenDisplay();

// Where a parent window goes: at the screen's origin, so that window and root coordinates agree (what
// XTest input relies on), or in its far corner, clear of the windows other tests open at the origin of
// a shared display.
enum class Placement { kOrigin, kFarCorner };

class ParentWindow {
 public:
  // Opens a connection to $DISPLAY and maps a window of the size; null with a reason on failure.
  static std::unique_ptr<ParentWindow> Create(int width, int height, std::string& error,
                                              const char* title = "skelvane-host",
                                              Placement placement = Placement::kOrigin);
  ~ParentWindow();
  ParentWindow(const ParentWindow&) = delete;
  ParentWindow& operator=(const ParentWindow&) = delete;

  XDisplay* display() const { return display_; }
  XWindowId id() const { return window_; }
  // The parent handle that IPlugView::attached takes for kPlatformTypeX11EmbedWindowID.
  void* handle() const { return reinterpret_cast<void*>(window_); }

  void resize(int width, int height);
  std::pair<int, int> size() const;         // as the server has it
  std::pair<int, int> origin() const;       // top left in root coordinates
  std::vector<XWindowId> children() const;  // direct children, bottom to top
  void sync() const;                         // waits until the server has handled every request
  void pumpEvents();                         // handles the window's pending events

 private:
  ParentWindow() = default;
  XDisplay* display_ = nullptr;
  XWindowId window_ = 0;
};

// X errors seen since the host's handler was installed (by the first ParentWindow), on any connection
// of the process.
int XErrorCount();

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// The window's current contents with its children, as an RGB24 image surface.
Surface CaptureWindow(XDisplay* display, XWindowId window, std::string& error);
bool SavePng(cairo_surface_t* surface, const std::string& path, std::string& error);
// One pixel of an RGB24/ARGB32 surface as 0xRRGGBB.
unsigned PixelAt(cairo_surface_t* surface, int x, int y);

}  // namespace vsthost
