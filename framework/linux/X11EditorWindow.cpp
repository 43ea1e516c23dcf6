/*
 * Opens a private X connection and a child window inside the host's window, turns the events
 * arriving there into listener calls, and copies a Cairo image to the window. ProcessEvents and
 * ProcessQueuedEvents drain the queue through Dispatch, which gathers exposed areas into one box
 * that is presented after the last event. QueueCopy picks the cheapest route for pixels: a shared
 * segment that is itself the image, a copy into the window's own segment, or a plain XPutImage.
 * Surfaces handed out by CreateSharedImage may outlive the window, so mLent and each segment's
 * owner pointer must be kept in step. Focus and input-method state belongs to this connection and
 * is given up before it closes.
 */
#include "X11EditorWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "KeyTranslation.h"
#include "XErrorTrap.h"

namespace iplug
{
namespace
{
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            EnterWindowMask | LeaveWindowMask | KeyPressMask | KeyReleaseMask |
                            FocusChangeMask | StructureNotifyMask;

// X font cursors standing in for each WindowCursor, in its order.
constexpr unsigned kCursorShapes[] = {XC_left_ptr,       XC_xterm,           XC_watch,
                                      XC_crosshair,      XC_sb_up_arrow,     XC_bottom_right_corner,
                                      XC_bottom_left_corner, XC_sb_h_double_arrow, XC_sb_v_double_arrow,
                                      XC_fleur,          XC_X_cursor,        XC_hand2,
                                      XC_watch,          XC_question_arrow};
// Ties the table to the enum: SetCursor indexes it by the enum's value, so a cursor added on one
// side only stops the build instead of shifting shapes.
static_assert(std::size(kCursorShapes) == static_cast<size_t>(WindowCursor::kHelp) + 1);

WindowModifiers ModifiersOf(unsigned state)
{
  return {(state & ShiftMask) != 0, (state & ControlMask) != 0, (state & Mod1Mask) != 0};
}

// The pointer's state from an event's position and the button mask before it, with `button`
// pressed (press) or released (!press) by the event itself.
WindowMouse MouseOf(int x, int y, unsigned state, unsigned button, bool press)
{
  // X reports the buttons as they were before the event. Releasing the left button while the right
  // is down arrives with both bits set, and clearing Button1Mask leaves only right held. Motion
  // passes button 0, whose bit is 0, so the mask stays as reported.
  unsigned held = state & (Button1Mask | Button2Mask | Button3Mask);
  const unsigned bit = button == 1 ? Button1Mask : button == 2 ? Button2Mask : button == 3 ? Button3Mask : 0;
  held = press ? (held | bit) : (held & ~bit);
  WindowMouse mouse;
  mouse.x = static_cast<float>(x);
  mouse.y = static_cast<float>(y);
  mouse.left = (held & Button1Mask) != 0;
  mouse.middle = (held & Button2Mask) != 0;
  mouse.right = (held & Button3Mask) != 0;
  mouse.mods = ModifiersOf(state);
  return mouse;
}
} // namespace

std::unique_ptr<X11EditorWindow> X11EditorWindow::Create(unsigned long parent, int width, int height,
                                                         IWindowListener& listener, std::string& error)
{
  // A busy server can refuse a connection for a moment (its queue of new connections is full).
  Display* display = nullptr;
  // Five attempts with 10 ms before each but the first, so the sleeps add at most 40 ms to a
  // failing open.
  for (int attempt = 0; attempt < 5 && !display; ++attempt)
  {
    if (attempt > 0)
      usleep(10000);
    display = XOpenDisplay(nullptr);
  }
  if (!display)
  {
    error = "cannot open the X display";
    return nullptr;
  }
  std::unique_ptr<X11EditorWindow> window(new X11EditorWindow(display, listener));
  // On failure the unique_ptr runs the destructor, which copes with a half-built window by testing
  // each handle and closes the connection.
  if (!window->CreateWindow(parent, width, height, error))
    return nullptr;
  return window;
}

// A segment shared with the server and the XImage that describes it (of the image's size and layout).
struct X11EditorWindow::SharedImage
{
  // XShmCreateImage keeps a pointer to this member inside the image, so the struct must not move
  // while the image exists; it is therefore always allocated on the heap.
  XShmSegmentInfo info{};
  XImage* image = nullptr;
  X11EditorWindow* owner = nullptr; // of a segment under a surface: the window while it lives
};

namespace
{
// Cairo identifies user data by the key's address; its contents are never read.
const cairo_user_data_key_t kLentSegmentKey{};
}

X11EditorWindow::X11EditorWindow(Display* display, IWindowListener& listener)
  : mDisplay(display)
  , mListener(listener)
{
}

bool X11EditorWindow::CreateWindow(unsigned long parent, int width, int height, std::string& error)
{
  // The parent id comes from outside and may name a dead window. Xlib's default handler ends the
  // whole process on such an error, which here would be the host.
  XErrorTrap trap(mDisplay);
  XWindowAttributes parentAttributes{};
  if (parent == 0 || !XGetWindowAttributes(mDisplay, parent, &parentAttributes) || trap.Failed())
  {
    error = "the host's window does not exist";
    return false;
  }
  XVisualInfo info{};
  const int screen = XScreenNumberOfScreen(parentAttributes.screen);
  // The masks must match Cairo's 0xRRGGBB layout because pixels are sent without conversion.
  if (!XMatchVisualInfo(mDisplay, screen, 24, TrueColor, &info) || info.red_mask != 0xFF0000 ||
      info.green_mask != 0xFF00 || info.blue_mask != 0xFF)
  {
    error = "the X server offers no 24-bit true-colour visual";
    return false;
  }
  mVisual = info.visual;
  // The chosen visual may differ from the parent's. X then demands a colormap made for that visual
  // and an explicit border pixel; inheriting either from the parent would fail with BadMatch.
  mColormap = XCreateColormap(mDisplay, RootWindow(mDisplay, screen), info.visual, AllocNone);
  XSetWindowAttributes attributes{};
  attributes.colormap = mColormap;
  attributes.border_pixel = 0;
  // With no background the server does not clear newly exposed areas, and north-west gravity keeps
  // the old pixels in place during a resize, so the window does not flash before the next copy.
  attributes.background_pixmap = None;
  attributes.bit_gravity = NorthWestGravity;
  attributes.event_mask = kEventMask;
  // X refuses a window with a zero side, so sizes are raised to at least 1 here and in Resize.
  mWidth = std::max(width, 1);
  mHeight = std::max(height, 1);
  mWindow = XCreateWindow(mDisplay, parent, 0, 0, static_cast<unsigned>(mWidth), static_cast<unsigned>(mHeight), 0,
                          24, InputOutput, info.visual,
                          CWColormap | CWBorderPixel | CWBackPixmap | CWBitGravity | CWEventMask, &attributes);
  mGC = XCreateGC(mDisplay, mWindow, 0, nullptr);
  if (trap.Failed())
  {
    error = "cannot create the editor's window";
    return false;
  }
  mParent = parent;
  OpenInputContext();
  XMapWindow(mDisplay, mWindow);
  XFlush(mDisplay);
  return true;
}

X11EditorWindow::~X11EditorWindow()
{
  // Dropping the image first matters: if this was the last reference to a lent surface,
  // ReleaseLent runs now, while the connection is open, and takes the segment out of mLent before
  // the loop below walks it.
  SetImage(nullptr);
  if (mShared)
    Release(mDisplay, *mShared);
  for (SharedImage* segment : mLent) // the surfaces keep their memory; the server lets go of it
  {
    XShmDetach(mDisplay, &segment->info);
    // Tells a later ReleaseLent that the connection is gone, so it only unmaps the memory and
    // makes no X call.
    segment->owner = nullptr;
  }
  mLent.clear();
  {
    // The host may already have destroyed its window, and with it ours.
    XErrorTrap trap(mDisplay);
    // Focus must be handed back while the window still exists, since ReleaseKeyboardFocus compares
    // the current focus with it.
    if (mFocusTaken)
      ReleaseKeyboardFocus();
    CloseInputContext();
    for (unsigned long cursor : mCursors)
      if (cursor)
        XFreeCursor(mDisplay, cursor);
    if (mGC)
      XFreeGC(mDisplay, static_cast<GC>(mGC));
    if (mWindow && !mWindowGone)
      XDestroyWindow(mDisplay, mWindow);
    if (mColormap)
      XFreeColormap(mDisplay, mColormap);
  }
  XCloseDisplay(mDisplay);
}

int X11EditorWindow::ConnectionFd() const { return ConnectionNumber(mDisplay); }

void X11EditorWindow::SetImage(cairo_surface_t* image)
{
  // The new image is referenced before the old one is dropped, so setting the current image again
  // cannot free it in between.
  if (image)
    cairo_surface_reference(image);
  if (mImage)
    cairo_surface_destroy(mImage);
  mImage = image;
}

void X11EditorWindow::Resize(int width, int height)
{
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == mWidth && height == mHeight)
    return;
  mWidth = width;
  mHeight = height;
  XResizeWindow(mDisplay, mWindow, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(mDisplay);
}

void X11EditorWindow::Flush() { XFlush(mDisplay); }

void X11EditorWindow::SetBackground(unsigned long rgb)
{
  mBackground = rgb & 0xFFFFFF;
  mHasBackground = true;
}

// Paints the part of a rectangle that the image does not cover, which shows while the window is
// larger than the last frame. With an 800x600 image in a 1000x700 window and the full area asked
// for, the beside strip is 200x700 at x 800 and the below strip is 800x100 at y 600. Without an
// image both its sides count as 0, so the beside strip covers the whole rectangle.
void X11EditorWindow::FillBeyondImage(int x, int y, int width, int height)
{
  if (!mHasBackground || mWindowGone)
    return;
  const bool image = mImage && cairo_surface_get_type(mImage) == CAIRO_SURFACE_TYPE_IMAGE;
  const int imageW = image ? cairo_image_surface_get_width(mImage) : 0;
  const int imageH = image ? cairo_image_surface_get_height(mImage) : 0;
  const int l = std::max(x, 0), t = std::max(y, 0);
  const int r = std::min(x + width, mWidth), b = std::min(y + height, mHeight);
  const int besideL = std::max(l, imageW), belowT = std::max(t, imageH), belowR = std::min(r, imageW);
  const bool beside = r > besideL && b > t, below = b > belowT && belowR > l;
  if (!beside && !below) // a frame's rectangles lie within the image
    return;
  GC gc = static_cast<GC>(mGC);
  XSetForeground(mDisplay, gc, mBackground);
  if (beside) // right of the image, the whole height
    XFillRectangle(mDisplay, mWindow, gc, besideL, t, static_cast<unsigned>(r - besideL),
                   static_cast<unsigned>(b - t));
  if (below) // under the image
    XFillRectangle(mDisplay, mWindow, gc, l, belowT, static_cast<unsigned>(belowR - l),
                   static_cast<unsigned>(b - belowT));
}

// Only queues requests; nothing here flushes them. The rectangle is clipped to the window and the
// image, so x -5 with width 20 copies columns 0 to 14, and an empty result sends nothing.
void X11EditorWindow::QueueCopy(int x, int y, int width, int height)
{
  FillBeyondImage(x, y, width, height);
  if (!mImage || mWindowGone || cairo_surface_get_type(mImage) != CAIRO_SURFACE_TYPE_IMAGE)
    return;
  const cairo_format_t format = cairo_image_surface_get_format(mImage);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
    return;
  const int imageWidth = cairo_image_surface_get_width(mImage);
  const int imageHeight = cairo_image_surface_get_height(mImage);
  const int l = std::max(x, 0), t = std::max(y, 0);
  const int r = std::min({x + width, mWidth, imageWidth}), b = std::min({y + height, mHeight, imageHeight});
  if (r <= l || b <= t)
    return;
  // Cairo requires a flush before its pixels are read directly, or pending drawing could be absent
  // from them.
  cairo_surface_flush(mImage);
  const auto* pixels = cairo_image_surface_get_data(mImage);
  const int stride = cairo_image_surface_get_stride(mImage);
  const auto w = static_cast<unsigned>(r - l), h = static_cast<unsigned>(b - t);
  if (SharedImage* lent = LentSegmentOf(mImage))
  {
    // The image is the segment: the server reads these pixels when it handles the request, and what
    // the next frame changes meanwhile it sends again.
    XShmPutImage(mDisplay, mWindow, static_cast<GC>(mGC), lent->image, l, t, l, t, w, h, False);
    mSentShared = true;
    return;
  }
  if (EnsureSharedImage(imageWidth, imageHeight))
  {
    // The server reads the segment when it handles the request, a moment after the flush that follows;
    // the next frame writes into it a frame later, and whatever it changes it sends again.
    XImage* shared = mShared->image;
    // Copies just the clipped rectangle, 4 bytes per pixel. The two strides are applied separately
    // because the source is whatever image was set, not necessarily one laid out like the segment.
    for (int row = t; row < b; ++row)
      std::memcpy(shared->data + row * shared->bytes_per_line + 4 * l, pixels + row * stride + 4 * l, 4 * w);
    XShmPutImage(mDisplay, mWindow, static_cast<GC>(mGC), shared, l, t, l, t, w, h, False);
    return;
  }
  // Last resort without shared memory: a temporary XImage describes Cairo's own buffer, and
  // XPutImage sends the pixels through the connection. The struct lives on the stack and owns
  // nothing, so it needs no XDestroyImage.
  XImage image{};
  image.width = imageWidth;
  image.height = imageHeight;
  image.format = ZPixmap;
  image.data = reinterpret_cast<char*>(const_cast<unsigned char*>(pixels));
  image.byte_order = LSBFirst; // Cairo keeps native-endian 32-bit pixels
  image.bitmap_unit = 32;
  image.bitmap_bit_order = LSBFirst;
  image.bitmap_pad = 32;
  image.depth = 24;
  image.bytes_per_line = stride;
  image.bits_per_pixel = 32;
  image.red_mask = 0xFF0000;
  image.green_mask = 0xFF00;
  image.blue_mask = 0xFF;
  if (!XInitImage(&image))
    return;
  XPutImage(mDisplay, mWindow, static_cast<GC>(mGC), &image, l, t, l, t, w, h);
}

// Creates a segment attached on both sides, or returns null. Any failure sets mSharedUnusable, so
// later calls give up at once and QueueCopy settles on XPutImage instead of retrying for each
// frame.
std::unique_ptr<X11EditorWindow::SharedImage> X11EditorWindow::MakeSegment(int width, int height)
{
  if (mSharedUnusable)
    return nullptr;
  if (!XShmQueryExtension(mDisplay))
  {
    mSharedUnusable = true;
    return nullptr;
  }
  auto shared = std::make_unique<SharedImage>();
  shared->image = XShmCreateImage(mDisplay, static_cast<Visual*>(mVisual), 24, ZPixmap, nullptr, &shared->info,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height));
  // Cairo's pixels are used as they are: the image must keep them as 32-bit native words.
  const int nativeOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  XImage* image = shared->image;
  // The stride has to equal Cairo's as well, because CreateSharedImage wraps this memory in a
  // Cairo surface; a width of 801 needs 3204 bytes per line.
  bool ok = image && image->bits_per_pixel == 32 && image->byte_order == nativeOrder &&
            image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 && image->blue_mask == 0xFF &&
            image->bytes_per_line == cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  if (ok)
  {
    shared->info.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height),
                                IPC_CREAT | 0600);
    ok = shared->info.shmid >= 0;
  }
  if (ok)
  {
    shared->info.shmaddr = static_cast<char*>(shmat(shared->info.shmid, nullptr, 0));
    ok = shared->info.shmaddr != reinterpret_cast<char*>(-1);
    if (ok)
    {
      image->data = shared->info.shmaddr;
      shared->info.readOnly = False;
      XErrorTrap trap(mDisplay); // a server that cannot reach the segment (another host) refuses it
      ok = XShmAttach(mDisplay, &shared->info) && !trap.Failed();
      if (!ok)
        shmdt(shared->info.shmaddr);
    }
    // Marking for removal after the server has tried to attach lets the kernel free the segment by
    // itself, even if the process dies. It also runs when attaching failed, so no segment is left
    // behind.
    shmctl(shared->info.shmid, IPC_RMID, nullptr); // freed once both sides have detached
  }
  if (!ok)
  {
    if (image)
    {
      // XDestroyImage would free the data pointer, but this memory came from shmat and is already
      // unmapped or was never mapped.
      image->data = nullptr;
      XDestroyImage(image);
    }
    mSharedUnusable = true;
    return nullptr;
  }
  return shared;
}

// Keeps the window's own segment for as long as the image size stays the same. After a change the
// old one is released before the new one is made, and a failure leaves mShared null.
bool X11EditorWindow::EnsureSharedImage(int width, int height)
{
  if (mShared && mShared->image->width == width && mShared->image->height == height)
    return true;
  if (mShared)
    Release(mDisplay, *mShared);
  mShared = MakeSegment(width, height);
  return mShared != nullptr;
}

// Undoes MakeSegment but does not delete the struct, which stays with the caller. A null display
// means the connection has closed and the server's side is already detached.
void X11EditorWindow::Release(Display* display, SharedImage& segment)
{
  if (display)
    XShmDetach(display, &segment.info); // after the copies already sent
  shmdt(segment.info.shmaddr);
  segment.image->data = nullptr; // not Xlib's to free
  XDestroyImage(segment.image);
  segment.image = nullptr;
}

// Gives out a surface whose pixels are the shared segment, so QueueCopy needs no memcpy for it.
// The caller owns the reference; null means a size that is not positive or that no segment or
// surface could be made.
cairo_surface_t* X11EditorWindow::CreateSharedImage(int width, int height)
{
  if (width <= 0 || height <= 0)
    return nullptr;
  std::unique_ptr<SharedImage> segment = MakeSegment(width, height);
  if (!segment)
    return nullptr;
  cairo_surface_t* surface =
    cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(segment->image->data), CAIRO_FORMAT_ARGB32,
                                        width, height, segment->image->bytes_per_line);
  // If the user data was not attached, destroying the surface does not call ReleaseLent, so the
  // segment is released by hand here.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface, &kLentSegmentKey, segment.get(), &ReleaseLent) != CAIRO_STATUS_SUCCESS)
  {
    cairo_surface_destroy(surface);
    Release(mDisplay, *segment);
    return nullptr;
  }
  segment->owner = this;
  mLent.push_back(segment.release()); // the surface owns it now
  return surface;
}

// Cairo calls this when the surface's last reference goes, which can be before or after the
// window's end. Removing the segment from mLent keeps the destructor from touching a deleted one.
void X11EditorWindow::ReleaseLent(void* p)
{
  auto* segment = static_cast<SharedImage*>(p);
  Display* display = nullptr;
  if (X11EditorWindow* owner = segment->owner)
  {
    std::erase(owner->mLent, segment);
    display = owner->mDisplay;
  }
  Release(display, *segment);
  delete segment;
}

X11EditorWindow::SharedImage* X11EditorWindow::LentSegmentOf(cairo_surface_t* image) const
{
  auto* segment = static_cast<SharedImage*>(cairo_surface_get_user_data(image, &kLentSegmentKey));
  // A segment lent by another window is attached through that window's connection and cannot be
  // named in a request on this one, so such an image takes the copying route.
  return segment && segment->owner == this ? segment : nullptr;
}

void X11EditorWindow::SetCursor(WindowCursor cursor)
{
  const auto index = static_cast<size_t>(cursor);
  if (index >= std::size(mCursors))
    return;
  // Each cursor is created on first use and kept until the destructor frees it.
  if (!mCursors[index])
    mCursors[index] = XCreateFontCursor(mDisplay, kCursorShapes[index]);
  mCursor = cursor;
  XDefineCursor(mDisplay, mWindow, mCursors[index]);
  XFlush(mDisplay);
}

void X11EditorWindow::TakeKeyboardFocus()
{
  XErrorTrap trap(mDisplay); // the window may not be viewable (the host hid its window)
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(mDisplay, &focus, &revert);
  // A second call while the window already has the focus must not record the window itself, or
  // there would be nothing to give the focus back to.
  if (focus != mWindow)
    mFocusBefore = focus;
  XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
  mFocusTaken = !trap.Failed();
}

void X11EditorWindow::ReleaseKeyboardFocus()
{
  if (!mFocusTaken)
    return;
  mFocusTaken = false;
  XErrorTrap trap(mDisplay); // whoever had the focus may be gone
  // Gives the focus back only if the window still has it; if the user has moved on, taking it away
  // from the new holder would be wrong. When no earlier holder is known, the host's window gets
  // it.
  if (HasKeyboardFocus())
    XSetInputFocus(mDisplay, mFocusBefore ? mFocusBefore : mParent, RevertToParent, CurrentTime);
  trap.Failed();
}

bool X11EditorWindow::HasKeyboardFocus() const
{
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(mDisplay, &focus, &revert);
  return focus == mWindow;
}

void X11EditorWindow::ProcessEvents()
{
  // XPending also flushes output and reads the socket, so this loop picks up events that arrive
  // while earlier ones are being handled.
  while (XPending(mDisplay) > 0)
  {
    XEvent event;
    XNextEvent(mDisplay, &event);
    Dispatch(event);
  }
  PresentExposed();
}

void X11EditorWindow::ProcessQueuedEvents()
{
  // The queue's length without Xlib's lock: only this thread uses the connection, and the frame clock
  // mostly finds nothing.
  if (XQLength(mDisplay) == 0)
  {
    PresentExposed();
    return;
  }
  // Handles only events Xlib has already read, without touching the socket. Waiting for a reply,
  // as XGetInputFocus does, can pull events into the queue, and the descriptor then no longer
  // signals them.
  while (XEventsQueued(mDisplay, QueuedAlready) > 0)
  {
    XEvent event;
    XNextEvent(mDisplay, &event);
    Dispatch(event);
  }
  PresentExposed();
}

void X11EditorWindow::PresentExposed()
{
  if (mExposeR > mExposeL && mExposeB > mExposeT)
  {
    Present(mExposeL, mExposeT, mExposeR - mExposeL, mExposeB - mExposeT);
    mExposeL = mExposeT = mExposeR = mExposeB = 0;
  }
}

void X11EditorWindow::AddExposed(int x, int y, int width, int height)
{
  // An empty box is replaced rather than extended, otherwise its zero corner would stretch the
  // result. Two 10x10 areas at (0,0) and (50,20) become one of 60x30.
  if (mExposeR <= mExposeL || mExposeB <= mExposeT)
  {
    mExposeL = x;
    mExposeT = y;
    mExposeR = x + width;
    mExposeB = y + height;
    return;
  }
  mExposeL = std::min(mExposeL, x);
  mExposeT = std::min(mExposeT, y);
  mExposeR = std::max(mExposeR, x + width);
  mExposeB = std::max(mExposeB, y + height);
}

void X11EditorWindow::Dispatch(XEvent& event)
{
  // The filter must run before the window test, because an input method also uses events of
  // windows other than this one.
  if (XFilterEvent(&event, None)) // the input method's own traffic, and key presses it composes
    return;
  if (event.xany.window != mWindow)
    return;
  switch (event.type)
  {
  case FocusIn:
    if (mInputContext)
      XSetICFocus(mInputContext);
    break;
  case FocusOut:
    if (mInputContext)
      XUnsetICFocus(mInputContext);
    break;
  case Expose: AddExposed(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height); break;
  case ButtonPress: OnButton(event, true); break;
  case ButtonRelease: OnButton(event, false); break;
  case MotionNotify: OnMotion(event); break;
  case EnterNotify:
    mLeavePending = false;
    mMouseOut = false;
    break;
  case LeaveNotify:
    if (event.xcrossing.state & (Button1Mask | Button2Mask | Button3Mask))
      mLeavePending = true; // the drag goes on outside; the mouse is out once it ends
    else
      ReportMouseOut();
    break;
  case KeyPress: OnKey(event, true); break;
  case KeyRelease: OnKey(event, false); break;
  case DestroyNotify:
    if (event.xdestroywindow.window == mWindow)
      mWindowGone = true;
    break;
  default: break;
  }
}

void X11EditorWindow::OnButton(XEvent& event, bool press)
{
  const XButtonEvent& b = event.xbutton;
  if (b.button < 1 || b.button > 7)
    return; // back, forward and the like: the editor has no use for them
  const int button = static_cast<int>(b.button);
  const WindowMouse mouse = MouseOf(b.x, b.y, b.state, b.button, press);
  if (!press)
  {
    mListener.OnWindowButtonRelease(mouse, button);
    // While a button is held the server keeps sending events to this window, so a release can lie
    // outside it: at width 800, x 800 is already out. The mouse-out follows the release and waits
    // until the last of the three buttons is up.
    const bool outside = b.x < 0 || b.y < 0 || b.x >= mWidth || b.y >= mHeight;
    if (!mouse.left && !mouse.middle && !mouse.right && (mLeavePending || outside))
      ReportMouseOut();
    return;
  }
  mMouseOut = false;
  mListener.OnWindowButtonPress(mouse, button, b.time);
}

void X11EditorWindow::OnMotion(XEvent& event)
{
  // Only the latest of a run of queued moves matters.
  XEvent next;
  // Skips ahead only over adjacent moves. Stopping at the first other event keeps the order of
  // moves and clicks, so a press is never reported before the move that led to it.
  while (XEventsQueued(mDisplay, QueuedAlready) > 0)
  {
    XPeekEvent(mDisplay, &next);
    if (next.type != MotionNotify || next.xany.window != mWindow)
      break;
    XNextEvent(mDisplay, &event);
  }
  const XMotionEvent& m = event.xmotion;
  // Moves of a drag outside the window leave the flag alone, so they do not cancel a mouse-out
  // already reported.
  if (m.x >= 0 && m.y >= 0 && m.x < mWidth && m.y < mHeight)
    mMouseOut = false;
  mListener.OnWindowMotion(MouseOf(m.x, m.y, m.state, 0, true));
}

void X11EditorWindow::ReportMouseOut()
{
  // The end of a drag outside and the server's leave that follows it are one mouse-out.
  mLeavePending = false;
  if (mMouseOut)
    return;
  mMouseOut = true;
  mListener.OnWindowLeave();
}

void X11EditorWindow::OnKey(XEvent& event, bool press)
{
  KeySym keysym = NoSymbol;
  // Only presses go through the input context, since Xutf8LookupString is undefined for releases.
  // A composed press may yield several keys or none; a release is translated from its keysym
  // alone.
  if (press && mInputContext)
  {
    const std::string text = LookupComposed(event, keysym);
    if (keysym != NoSymbol || !text.empty())
      for (const WindowKey& key : TranslateComposedKey(keysym, event.xkey.state, text))
        mListener.OnWindowKey(key, true);
    return;
  }
  char text[16];
  XLookupString(&event.xkey, text, sizeof(text), &keysym, nullptr);
  if (keysym == NoSymbol)
    return;
  mListener.OnWindowKey(TranslateKeysym(keysym, event.xkey.state), press);
}

std::string X11EditorWindow::LookupComposed(XEvent& press, unsigned long& keysym)
{
  char buffer[64];
  KeySym sym = NoSymbol;
  Status status = XLookupNone;
  int n = Xutf8LookupString(mInputContext, &press.xkey, buffer, sizeof(buffer), &sym, &status);
  std::string text(buffer, status == XBufferOverflow ? 0 : static_cast<size_t>(std::max(n, 0)));
  if (status == XBufferOverflow) // a long commit of an IM server: asked again with room for it
  {
    // On overflow n is the size needed and the buffer holds nothing usable: a 90-byte commit
    // returns 90, and the second call fills a string of that length.
    text.resize(static_cast<size_t>(n));
    n = Xutf8LookupString(mInputContext, &press.xkey, text.data(), n, &sym, &status);
    text.resize(static_cast<size_t>(std::max(n, 0)));
  }
  // The status decides which results are valid: without a chars status the bytes mean nothing, and
  // without a keysym status sym does not either.
  if (status != XLookupChars && status != XLookupBoth)
    text.clear();
  keysym = status == XLookupKeySym || status == XLookupBoth ? sym : NoSymbol;
  return text;
}

// ---- Input method ----

void X11EditorWindow::OpenInputContext()
{
  if (!XSupportsLocale())
    return;
  const char* modifiers = XSetLocaleModifiers(nullptr);
  if (!modifiers || !*modifiers) // the host chose none: the user's XMODIFIERS, as applications do
    XSetLocaleModifiers("");
  XIM im = XOpenIM(mDisplay, nullptr, nullptr, nullptr);
  if (!im)
    return; // no input method on this display: keys are read without one
  // The callback holds a bare pointer to this object, so the input method has to be closed before
  // the window goes, as the destructor does.
  XIMCallback gone{reinterpret_cast<XPointer>(this), &X11EditorWindow::OnInputMethodGone};
  XSetIMValues(im, XNDestroyCallback, &gone, nullptr);
  XIC ic = XCreateIC(im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, mWindow,
                     XNFocusWindow, mWindow, nullptr);
  if (!ic)
  {
    XCloseIM(im);
    return;
  }
  mInputMethod = im;
  mInputContext = ic;
  // The input method may need event types the window has not selected. XSelectInput replaces the
  // mask, so kEventMask is included again; XGetICValues returns null on success.
  unsigned long filter = 0;
  if (!XGetICValues(ic, XNFilterEvents, &filter, nullptr) && (filter & ~kEventMask))
    XSelectInput(mDisplay, mWindow, kEventMask | static_cast<long>(filter));
}

void X11EditorWindow::CloseInputContext()
{
  // The context belongs to the input method and has to be destroyed first.
  if (mInputContext)
    XDestroyIC(mInputContext);
  if (mInputMethod)
    XCloseIM(mInputMethod);
  mInputContext = nullptr;
  mInputMethod = nullptr;
}

// The IM server went away, and with it the context: keys are read without one from now on.
void X11EditorWindow::OnInputMethodGone(XIM, XPointer window, XPointer)
{
  // Xlib has already discarded both objects, so the pointers are only cleared. Closing them again
  // in CloseInputContext would act on freed memory.
  auto* self = reinterpret_cast<X11EditorWindow*>(window);
  self->mInputContext = nullptr;
  self->mInputMethod = nullptr;
}
} // namespace iplug
