/*
 * Provides the X11 window that a plug-in view embeds into, and reads window contents back as cairo
 * surfaces to save or sample. ParentWindow::Create opens a display connection of its own and
 * returns only once the window is mapped; the destructor gives both up. X protocol errors are
 * counted for the whole process, and XErrorCount reports the total.
 */
#include "vsthost/X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <thread>
#include <cstdint>
#include <cstring>

namespace vsthost {
namespace {

// Atomic because Xlib calls the process-wide handler on whichever thread is reading from a
// connection.
std::atomic<int> gXErrors{0};

int CountError(Display*, XErrorEvent*) {
  ++gXErrors;
  return 0;
}

// Xlib's default handler ends the process on a protocol error; this one lets the host carry on and
// count. The static initialiser installs it once, even with concurrent callers.
void InstallErrorTrap() {
  static const bool installed = [] {
    XSetErrorHandler(CountError);
    return true;
  }();
  (void)installed;
}

// Scales a masked channel of a pixel to 8 bits.
unsigned Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  // The shifted mask is the channel's largest value. For mask 0xF800 the shift is 11 and the
  // maximum 31, so a channel value of 16 scales to 16 * 255 / 31 = 131.
  const unsigned long max = mask >> shift;
  return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

XDisplay* OpenDisplay() {
  for (int attempt = 0;; ++attempt) {
    if (Display* d = XOpenDisplay(nullptr)) return d;
    // Without DISPLAY a retry cannot help, so it gives up at once. Otherwise it retries for about
    // two seconds, which covers a server that is still starting.
    if (!std::getenv("DISPLAY") || attempt == 200) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::unique_ptr<ParentWindow> ParentWindow::Create(int width, int height, std::string& error, const char* title,
                                                   Placement placement) {
  InstallErrorTrap();
  std::unique_ptr<ParentWindow> w(new ParentWindow);
  w->display_ = OpenDisplay();
  if (!w->display_) {
    error = "cannot open the X display (is DISPLAY set?)";
    return nullptr;
  }
  Display* d = w->display_;
  const int screen = DefaultScreen(d);
  width = width > 0 ? width : 1;
  height = height > 0 ? height : 1;
  const bool far = placement == Placement::kFarCorner;
  // A 400-pixel window on a 1920-pixel screen starts at 1520; one wider than the screen starts at
  // 0.
  const int x = far ? std::max(0, DisplayWidth(d, screen) - width) : 0;
  const int y = far ? std::max(0, DisplayHeight(d, screen) - height) : 0;
  w->window_ = XCreateSimpleWindow(d, RootWindow(d, screen), x, y, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, BlackPixel(d, screen), BlackPixel(d, screen));
  XStoreName(d, w->window_, title);
  // Kept off screen as well, so that a capture shows the window even where others cover it.
  int eventBase = 0, errorBase = 0;
  if (XCompositeQueryExtension(d, &eventBase, &errorBase)) XCompositeRedirectWindow(d, w->window_, CompositeRedirectAutomatic);
  // Must come before XMapWindow: without this selection MapNotify would not be delivered and the
  // loop below would wait forever.
  XSelectInput(d, w->window_, StructureNotifyMask);
  XMapWindow(d, w->window_);
  for (XEvent e;;) {  // viewable before anything embeds into it or captures it
    XWindowEvent(d, w->window_, StructureNotifyMask, &e);
    if (e.type == MapNotify) break;
  }
  return w;
}

ParentWindow::~ParentWindow() {
  // Create can fail before a display is open, and its half-built object is then destroyed here.
  // The window goes before the connection it belongs to.
  if (!display_) return;
  if (window_) XDestroyWindow(display_, window_);
  XCloseDisplay(display_);
}

void ParentWindow::resize(int width, int height) {
  XResizeWindow(display_, window_, static_cast<unsigned>(width > 0 ? width : 1),
                static_cast<unsigned>(height > 0 ? height : 1));
  // Waits until the server has handled the resize, so a following size() or capture sees its
  // outcome and any error has been counted.
  sync();
}

std::pair<int, int> ParentWindow::size() const {
  XWindowAttributes a{};
  XGetWindowAttributes(display_, window_, &a);
  return {a.width, a.height};
}

std::pair<int, int> ParentWindow::origin() const {
  int x = 0, y = 0;
  Window child = 0;
  // Translates the window's own corner to root coordinates. The x and y attributes would be
  // relative to the parent, which a window manager may have replaced with its frame.
  XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  return {x, y};
}

std::vector<XWindowId> ParentWindow::children() const {
  Window root = 0, parent = 0, *list = nullptr;
  unsigned count = 0;
  std::vector<XWindowId> out;
  if (XQueryTree(display_, window_, &root, &parent, &list, &count) && list) {
    out.assign(list, list + count);
    XFree(list);
  }
  return out;
}

void ParentWindow::sync() const { XSync(display_, False); }

void ParentWindow::pumpEvents() {
  // Discards the events: draining keeps the connection's queue from growing, and XPending also
  // flushes buffered requests.
  while (XPending(display_)) {
    XEvent e;
    XNextEvent(display_, &e);
  }
}

int XErrorCount() { return gXErrors.load(); }

Surface CaptureWindow(XDisplay* display, XWindowId window, std::string& error) {
  XWindowAttributes a{};
  // XGetImage raises a protocol error on a window that is not viewable, so this case is answered
  // with a reason first.
  if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable) {
    error = "the window is not viewable";
    return nullptr;
  }
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                            AllPlanes, ZPixmap);
  if (!image) {
    error = "XGetImage failed";
    return nullptr;
  }
  // RGB24 keeps each pixel in a native-endian 32-bit word as 0x00RRGGBB, which is how the loop
  // below packs it. Rows are stride bytes apart.
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, a.width, a.height));
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < a.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < a.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      row[x] = Channel(p, image->red_mask) << 16 | Channel(p, image->green_mask) << 8 | Channel(p, image->blue_mask);
    }
  }
  // Cairo must be told that the pixels were written directly, or it may go on using stale cached
  // content.
  cairo_surface_mark_dirty(surface.get());
  XDestroyImage(image);
  return surface;
}

bool SavePng(cairo_surface_t* surface, const std::string& path, std::string& error) {
  const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    error = "cannot write " + path + ": " + cairo_status_to_string(status);
    return false;
  }
  return true;
}

unsigned PixelAt(cairo_surface_t* surface, int x, int y) {
  // A point outside the surface gives 0, the same value as a black pixel.
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) || y >= cairo_image_surface_get_height(surface))
    return 0;
  // Finishes pending cairo drawing before the memory is read directly.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  uint32_t pixel;
  std::memcpy(&pixel, data + y * stride + x * 4, sizeof pixel);
  return pixel & 0xFFFFFFu;
}

}  // namespace vsthost
