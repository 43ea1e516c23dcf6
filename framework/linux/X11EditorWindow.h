#pragma once
// One editor's X11 child window, embedded into the host's window. It has its own connection to the
// X server (the host polls its descriptor), shows a Cairo image surface (the editor's drawing, copied
// to the window, and again whenever the server asks for it), and turns X events into IWindowListener
// calls. [ui-thread]
//
// Pixels reach the server through a shared-memory image (MIT-SHM: only a short request crosses the
// socket) when the server offers it and can attach the segment; otherwise, or once that failed,
// through the socket (XPutImage). An image made by CreateSharedImage is itself in shared memory and
// is sent without a copy; any other image is copied into a segment of the window's own first.
//
// Keys are read through an input method and context of the window's own where the display offers one
// (dead keys and compose sequences, or the IM server that XMODIFIERS names), else with XLookupString.
#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "WindowEvents.h"

typedef struct _XDisplay Display;
union _XEvent;
struct _XIM;
struct _XIC;

namespace iplug
{
class X11EditorWindow
{
public:
  // Opens a connection and creates a mapped child of `parent` (an X window ID) of width x height
  // pixels. Returns null and fills `error` when there is no display or no such parent.
  static std::unique_ptr<X11EditorWindow> Create(unsigned long parent, int width, int height,
                                                 IWindowListener& listener, std::string& error);
  ~X11EditorWindow();
  X11EditorWindow(const X11EditorWindow&) = delete;
  X11EditorWindow& operator=(const X11EditorWindow&) = delete;

  unsigned long WindowId() const { return mWindow; }
  unsigned long ParentId() const { return mParent; }
  Display* GetDisplay() const { return mDisplay; }
  // The connection's file descriptor, for the host's run loop.
  int ConnectionFd() const;

  // Handles every event that has arrived; call when the descriptor is readable.
  void ProcessEvents();
  // Handles the events that other calls have already read from the connection, without reading or
  // flushing it: for the frame clock, whose frames mostly find nothing to do.
  void ProcessQueuedEvents();

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  void Resize(int width, int height);

  // The picture to show: a CAIRO_FORMAT_ARGB32 or RGB24 image surface whose pixel (0, 0) is the
  // window's top left (a reference is held; null shows nothing).
  void SetImage(cairo_surface_t* image);
  // Copies a rectangle of the image to the window (clipped to both), then sends it to the server.
  void Present(int x, int y, int width, int height)
  {
    QueueCopy(x, y, width, height);
    Flush();
  }
  void PresentAll() { Present(0, 0, mWidth, mHeight); }
  // The same in two steps, so that the rectangles of one frame reach the server in one write. Where
  // the rectangle lies beyond the image (a host that sized the window larger), the background colour
  // fills it.
  void QueueCopy(int x, int y, int width, int height);
  // The colour (0xRRGGBB) of the window beyond the image; until it is set, that area is left alone.
  void SetBackground(unsigned long rgb);
  // Fills all of the window beyond the image.
  void QueueSurround() { FillBeyondImage(0, 0, mWidth, mHeight); }
  void Flush();
  // Whether the copies so far went through shared memory.
  bool UsesSharedMemory() const { return mShared != nullptr || mSentShared; }
  // A CAIRO_FORMAT_ARGB32 image surface of width x height whose pixels are a segment shared with the
  // server, so that copies of it (once it is the image shown) send a short request and copy nothing.
  // Null where shared memory cannot be used. The surface may outlive the window.
  cairo_surface_t* CreateSharedImage(int width, int height);

  void SetCursor(WindowCursor cursor);
  WindowCursor GetCursor() const { return mCursor; }

  // Keyboard focus for the text entry: taken while it is open, then given back to whoever had it.
  void TakeKeyboardFocus();
  void ReleaseKeyboardFocus();
  bool HasKeyboardFocus() const;

private:
  X11EditorWindow(Display* display, IWindowListener& listener);
  bool CreateWindow(unsigned long parent, int width, int height, std::string& error);
  void Dispatch(_XEvent& event);
  void PresentExposed();
  void FillBeyondImage(int x, int y, int width, int height);
  void OnButton(_XEvent& event, bool press);
  void OnMotion(_XEvent& event);
  void OnKey(_XEvent& event, bool press);
  void OpenInputContext();
  void CloseInputContext();
  // What the input context makes of a key press: its text, and its keysym (0 for none) in keysym.
  std::string LookupComposed(_XEvent& press, unsigned long& keysym);
  static void OnInputMethodGone(_XIM* im, char* window, char* unused);
  void ReportMouseOut();
  void AddExposed(int x, int y, int width, int height);
  struct SharedImage;
  std::unique_ptr<SharedImage> MakeSegment(int width, int height);
  bool EnsureSharedImage(int width, int height);
  static void Release(Display* display, SharedImage& segment);
  static void ReleaseLent(void* segment);
  SharedImage* LentSegmentOf(cairo_surface_t* image) const;

  Display* mDisplay;
  IWindowListener& mListener;
  unsigned long mParent = 0;
  unsigned long mWindow = 0;
  unsigned long mColormap = 0;
  void* mVisual = nullptr;
  void* mGC = nullptr;
  bool mWindowGone = false; // the server destroyed it with the host's window
  int mWidth = 0;
  int mHeight = 0;
  cairo_surface_t* mImage = nullptr;
  unsigned long mBackground = 0;
  bool mHasBackground = false;
  std::unique_ptr<SharedImage> mShared; // the segment the copies go through, sized as mImage
  bool mSharedUnusable = false;         // no MIT-SHM, or it failed once: copies go through the socket
  std::vector<SharedImage*> mLent;      // segments under surfaces of CreateSharedImage, still alive
  bool mSentShared = false;             // a copy went out from such a surface
  unsigned long mCursors[14] = {};
  WindowCursor mCursor = WindowCursor::kArrow;
  unsigned long mFocusBefore = 0;
  bool mFocusTaken = false;
  _XIM* mInputMethod = nullptr; // null: keys are read without one
  _XIC* mInputContext = nullptr;
  bool mLeavePending = false; // the pointer left during a drag
  bool mMouseOut = false;     // the listener was told that the mouse is out
  int mExposeL = 0, mExposeT = 0, mExposeR = 0, mExposeB = 0;
};
} // namespace iplug
