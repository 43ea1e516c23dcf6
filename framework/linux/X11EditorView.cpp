/*
 * Shows the plug-in's editor to a VST3 host as a view embedded in an X11 window. Attaching creates
 * the UI and its window, connects the two through hooks, draws once and joins the host's run loop;
 * removal undoes this in an order that keeps each object alive while another still refers to it.
 * Afterwards the descriptor, idle and frame callbacks drive everything: they process window
 * events, apply a host size that had to wait, and then draw or start the frame clock. Window
 * events come back through the listener methods and go on to the graphics layer, as do keys the
 * host forwards.
 */
#include "X11EditorView.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "IGraphics.h"
#include "IPlugBase.h"
#include "KeyTranslation.h"
#include "OpenUrl.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

using namespace Steinberg;

namespace iplug
{
using igraphics::ECursor;
using igraphics::IGraphics;
using igraphics::IKeyPress;
using igraphics::IMouseMod;

// ConnectGraphics() casts ECursor to WindowCursor by value, so a cursor added to one enum has to
// be added at the same place in the other.
static_assert(static_cast<int>(ECursor::HELP) == static_cast<int>(WindowCursor::kHelp) &&
                static_cast<int>(ECursor::SIZENWSE) == static_cast<int>(WindowCursor::kSizeNWSE),
              "the window's cursors follow the editor's numbering");

namespace
{
IMouseMod ModOf(const WindowMouse& mouse)
{
  return IMouseMod(mouse.left, mouse.right, mouse.mods.shift, mouse.mods.ctrl, mouse.mods.alt);
}

// Space and Insert fall to kVK_NONE. Space still reaches the editor through its text, which
// KeyPressOf() passes along.
int VirtualKeyOf(WindowKeyCode code)
{
  switch (code)
  {
  case WindowKeyCode::kBackspace: return igraphics::kVK_BACK;
  case WindowKeyCode::kTab: return igraphics::kVK_TAB;
  case WindowKeyCode::kReturn:
  case WindowKeyCode::kEnter: return igraphics::kVK_RETURN;
  case WindowKeyCode::kEscape: return igraphics::kVK_ESCAPE;
  case WindowKeyCode::kDelete: return igraphics::kVK_DELETE;
  case WindowKeyCode::kLeft: return igraphics::kVK_LEFT;
  case WindowKeyCode::kRight: return igraphics::kVK_RIGHT;
  case WindowKeyCode::kUp: return igraphics::kVK_UP;
  case WindowKeyCode::kDown: return igraphics::kVK_DOWN;
  case WindowKeyCode::kHome: return igraphics::kVK_HOME;
  case WindowKeyCode::kEnd: return igraphics::kVK_END;
  case WindowKeyCode::kPageUp: return igraphics::kVK_PRIOR;
  case WindowKeyCode::kPageDown: return igraphics::kVK_NEXT;
  default: return igraphics::kVK_NONE;
  }
}

IKeyPress KeyPressOf(const WindowKey& key)
{
  return IKeyPress(key.utf8.c_str(), VirtualKeyOf(key.code), key.mods.shift, key.mods.ctrl, key.mods.alt);
}

// Counts the view's own run-loop callbacks in progress.
struct CallbackScope
{
  int& depth;
  explicit CallbackScope(int& d) : depth(d) { ++depth; }
  // Leaving the scope lowers the count on early returns too; a count left raised would keep the
  // redraw hook from ever starting the frame clock.
  ~CallbackScope() { --depth; }
  CallbackScope(const CallbackScope&) = delete;
  CallbackScope& operator=(const CallbackScope&) = delete;
};
} // namespace

// NaN and the infinities give no value, so that the caller can refuse them; a finite scale is
// clamped to the platform limits instead of being refused.
std::optional<float> UsablePlatformScale(float scale)
{
  if (!std::isfinite(scale))
    return std::nullopt;
  return std::fmin(std::fmax(scale, igraphics::kMinPlatformScale), igraphics::kMaxPlatformScale);
}

X11EditorView::X11EditorView(IPlugBase& plug, FUnknown* owner, std::function<void(X11EditorView*)> onAttached)
  : mPlug(plug)
  , mOwner(owner)
  , mOnAttached(std::move(onAttached))
{
}

X11EditorView::~X11EditorView()
{
  if (mWindow)
    removed(); // a host that never called removed()
}

// Asked of the plug-in each time and not stored, because the UI comes and goes with CreateUI() and
// CloseUI(). Callers test the result for null.
IGraphics* X11EditorView::Graphics() const { return mPlug.GetUI(); }

// ---- FUnknown ----

tresult PLUGIN_API X11EditorView::queryInterface(const TUID iid, void** obj)
{
  // FUnknown is answered through IPlugView: both interfaces derive from it, so the cast has to
  // name one base, and naming the same one each time gives the object a single identity.
  if (FUnknownPrivate::iidEqual(iid, FUnknown_iid) || FUnknownPrivate::iidEqual(iid, IPlugView_iid))
    *obj = static_cast<IPlugView*>(this);
  else if (FUnknownPrivate::iidEqual(iid, IPlugViewContentScaleSupport_iid))
    *obj = static_cast<IPlugViewContentScaleSupport*>(this);
  else
  {
    *obj = nullptr;
    return kNoInterface;
  }
  // The reference counted here belongs to the caller, who gives it back with release().
  addRef();
  return kResultOk;
}

uint32 PLUGIN_API X11EditorView::addRef() { return ++mRefs; }

uint32 PLUGIN_API X11EditorView::release()
{
  // The count is kept in a local because mRefs is gone once the object has deleted itself.
  const uint32 left = --mRefs;
  if (left == 0)
    delete this;
  return left;
}

// ---- Attaching ----

tresult PLUGIN_API X11EditorView::isPlatformTypeSupported(FIDString type)
{
  return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API X11EditorView::attached(void* parent, FIDString type)
{
  if (!parent || isPlatformTypeSupported(type) != kResultTrue)
    return kInvalidArgument;
  if (mWindow || mPlug.HasUI() || !mPlug.GetConfig().plugHasUI)
    return kResultFalse; // one editor at a time

  // Set before CreateUI(), so that a resize asked for while the UI is being built can already
  // reach the host. RequestHostResize() copes with the window not existing yet.
  mPlug.mResizeHostWindowFunc = [this](int width, int height) { return RequestHostResize(width, height); };
  if (!mPlug.CreateUI())
  {
    mPlug.mResizeHostWindowFunc = nullptr;
    return kResultFalse;
  }
  IGraphics* graphics = Graphics();
  // The host may have given its scale before the editor opened; it has to be in place before the
  // pixel sizes below are read.
  graphics->SetPlatformWindowScale(mPlatformScale);
  int width = graphics->WindowWidthPixels();
  int height = graphics->WindowHeightPixels();
  // The host sized its window from getSize. A drawing that comes out less than a pixel short of that
  // size (its scale fits the binding side; whole pixels truncate the other) keeps the window as it is,
  // so that a stored size opens and is stored again unchanged.
  const auto nearlyFills = [](int drawn, int stored) { return stored - drawn >= 0 && stored - drawn <= 1; };
  // With 800 x 600 stored, a drawing of 800 x 599 keeps 800 x 600. One of 800 x 598 or 801 x 600
  // does not, and its own size is then requested from the host below.
  if (nearlyFills(width, mPlug.GetEditorWidth()) && nearlyFills(height, mPlug.GetEditorHeight()))
  {
    width = mPlug.GetEditorWidth();
    height = mPlug.GetEditorHeight();
  }
  std::string error;
  mWindow = X11EditorWindow::Create(reinterpret_cast<uintptr_t>(parent), width, height, *this, error);
  if (!mWindow)
  {
    // A failed attach leaves neither hook nor UI behind, so the host can try again.
    mPlug.mResizeHostWindowFunc = nullptr;
    mPlug.CloseUI();
    return kResultFalse;
  }
  ConnectGraphics();
  mPlug.SetViewAttached(true);
  if (mOnAttached)
    mOnAttached(this);
  // The first picture is drawn before the run loop starts, so the window does not have to wait for
  // a timer tick.
  DrawAndPresent(true);
  StartRunLoop();
  // When the editor came out another size, it asks the host for it.
  mPlug.EditorResizeFromUI(width, height, true);
  // The request above may have left a size waiting, either from an onSize() inside resizeView() or
  // because the host refused. The editor's resize is over now, so it can be applied.
  ApplyPendingHostSize();
  return kResultOk;
}

// The hooks hold the window as a plain pointer, so the window has to outlive the UI: removed()
// closes the UI before it resets mWindow.
void X11EditorView::ConnectGraphics()
{
  IGraphics* graphics = Graphics();
  X11EditorWindow* window = mWindow.get();
  graphics->SetCursorHook([window](ECursor cursor) { window->SetCursor(static_cast<WindowCursor>(cursor)); });
  graphics->SetKeyboardFocusHook([window](bool textEntryOpen) {
    if (textEntryOpen)
      window->TakeKeyboardFocus();
    else
      window->ReleaseKeyboardFocus();
  });
  graphics->SetURLOpener([](const char* url) { return OpenUrlWithXdgOpen(url); });
  // The editor draws straight into memory that the X server reads.
  graphics->SetSurfaceFactory([window](int width, int height) { return window->CreateSharedImage(width, height); });
  // Inside the view's own callbacks their end decides; anything else (a host call) needs the frame clock.
  graphics->SetRedrawRequestHook([this] {
    if (mInCallback == 0)
      ScheduleFrame();
  });
  // A cursor chosen before the hook was set has not reached the window, so the current one is
  // applied once here.
  window->SetCursor(static_cast<WindowCursor>(graphics->GetMouseCursor()));
}

tresult PLUGIN_API X11EditorView::removed()
{
  if (!mWindow)
    return kResultFalse;
  // The callbacks go first, so that no timer or descriptor call finds the editor half taken down.
  mLoopClient.Stop();
  if (mOnAttached)
    mOnAttached(nullptr);
  mPlug.SetViewAttached(false);
  mPlug.mResizeHostWindowFunc = nullptr;
  if (IGraphics* graphics = Graphics())
  {
    graphics->SetCursorHook(nullptr);
    graphics->SetKeyboardFocusHook(nullptr);
    graphics->SetURLOpener(nullptr);
    graphics->SetRedrawRequestHook(nullptr);
  }
  // The window shows the surface that the graphics layer owns, so it lets go of it before
  // CloseUI().
  mWindow->SetImage(nullptr);
  mPlug.CloseUI();
  mWindow.reset();
  mPendingHostSize.reset();
  return kResultOk;
}

tresult PLUGIN_API X11EditorView::setFrame(IPlugFrame* frame)
{
  if (frame == mFrame)
    return kResultOk;
  // The handlers are registered on the old frame's loop and must leave it before mRunLoop changes.
  mLoopClient.Stop();
  mRunLoop = nullptr;
  mFrame = frame;
  if (mFrame)
  {
    Linux::IRunLoop* loop = nullptr;
    // A successful queryInterface() has already added a reference; owned() takes that one over
    // without adding another.
    if (mFrame->queryInterface(Linux::IRunLoop_iid, reinterpret_cast<void**>(&loop)) == kResultOk && loop)
      mRunLoop = owned(loop);
    // Hosts may set the frame before or after attaching. Both paths call StartRunLoop(), which
    // does nothing until a loop and a window exist.
    if (mWindow)
      StartRunLoop();
  }
  return kResultOk;
}

void X11EditorView::StartRunLoop()
{
  if (!mRunLoop || !mWindow || mLoopClient.IsRunning())
    return;
  if (!mLoopClient.Start(mRunLoop, mWindow->ConnectionFd(),
                         {[this] { OnDescriptor(); }, [this] { OnIdle(); }, [this] { OnFrame(); }}))
    return;
  // A redraw requested before the loop was running could not start the frame clock, so it is
  // picked up here.
  if (IGraphics* graphics = Graphics(); graphics && graphics->HasRedrawRequest())
    ScheduleFrame();
}

// ---- Run loop ----

void X11EditorView::OnDescriptor()
{
  if (!mWindow)
    return;
  CallbackScope scope(mInCallback);
  mWindow->ProcessEvents();
  ApplyPendingHostSize();
  FinishCallback(false);
}

void X11EditorView::OnIdle()
{
  CallbackScope scope(mInCallback);
  mPlug.OnIdleTimer();
  // Tested after the plug-in's idle work, since that may have led to the editor being removed.
  if (!mWindow)
    return;
  mWindow->ProcessQueuedEvents(); // what other calls have read from the connection
  ApplyPendingHostSize();
  // Polling draws even without a redraw request, so changes that nobody announced are shown by the
  // next idle tick.
  FinishCallback(true);
  ReapUrlOpeners();
}

// Decides at the end of a callback whether to draw now or later. With poll false, a frame needs a
// redraw request; while the frame clock runs, drawing is left to it.
void X11EditorView::FinishCallback(bool poll)
{
  IGraphics* graphics = Graphics();
  if (!graphics || !mWindow || mLoopClient.IsFrameClockRunning()) // the frame clock draws it
    return;
  if (!poll && !graphics->HasRedrawRequest())
    return;
  // Keeps frames at least kFrameTimerMs apart: 20 ms after the last one it draws at once, while
  // after 10 ms a pending request goes to the frame clock below.
  if (mNow() - mLastFrame >= std::chrono::milliseconds(kFrameTimerMs))
    DrawAndPresent(false);
  if (graphics->HasRedrawRequest()) // too soon after the last frame, or asked for while drawing
    ScheduleFrame();
}

void X11EditorView::ScheduleFrame()
{
  // A host that refuses the timer leaves what is asked for to the idle tick's end.
  mLoopClient.StartFrameClock();
}

void X11EditorView::OnFrame()
{
  if (!mWindow)
    return;
  CallbackScope scope(mInCallback);
  mWindow->ProcessQueuedEvents();
  ApplyPendingHostSize();
  IGraphics* graphics = Graphics();
  // The first tick without a request stops the clock, so an idle editor costs no frame ticks; a
  // later request starts it again through ScheduleFrame(). Requests made earlier in this callback
  // are seen by this test, as the redraw hook stays quiet meanwhile.
  if (graphics && graphics->HasRedrawRequest())
    DrawAndPresent(false);
  else
    mLoopClient.StopFrameClock(); // nothing left to draw
}

// Draws a frame and hands the window what changed. When DrawFrame() reports nothing drawn, the
// window and the time of the last frame stay as they were.
bool X11EditorView::DrawAndPresent(bool everything)
{
  IGraphics* graphics = Graphics();
  if (!graphics || !mWindow)
    return false;
  if (everything)
    graphics->SetAllControlsDirty();
  // Taken before drawing, so frames are spaced from start to start: after a frame that took 6 ms,
  // the next may begin 10 ms later.
  const auto now = mNow();
  if (!graphics->DrawFrame())
    return false;
  mLastFrame = now;
  mWindow->SetImage(graphics->GetSurface());
  const igraphics::IColor bg = graphics->GetBackgroundColor();
  // The colour is packed as 0xRRGGBB, so red 0x20, green 0x30 and blue 0x40 give 0x203040. A
  // background that is not fully opaque leaves the window's colour alone.
  if (bg.A == 255) // what the host gives beyond the editor looks like the editor's own background
    mWindow->SetBackground(static_cast<unsigned long>(bg.R) << 16 | static_cast<unsigned long>(bg.G) << 8 |
                           static_cast<unsigned long>(bg.B));
  if (everything)
    mWindow->QueueSurround();
  for (const igraphics::IRECT& r : graphics->GetChangedPixelRects()) // only what changed crosses to the server
    mWindow->QueueCopy(static_cast<int>(r.L), static_cast<int>(r.T), static_cast<int>(r.W()), static_cast<int>(r.H()));
  // Sends the queued copies now; otherwise they could sit in the client's buffer until something
  // else flushes it.
  mWindow->Flush();
  return true;
}

// ---- Sizes ----

tresult PLUGIN_API X11EditorView::getSize(ViewRect* size)
{
  if (!size)
    return kInvalidArgument;
  int width = mPlug.GetEditorWidth();
  int height = mPlug.GetEditorHeight();
  // Without a stored editor size, the configured default is reported.
  if (width <= 0 || height <= 0)
  {
    width = mPlug.GetConfig().plugWidth;
    height = mPlug.GetConfig().plugHeight;
  }
  *size = ViewRect(0, 0, width, height);
  return kResultOk;
}

tresult PLUGIN_API X11EditorView::canResize()
{
  const Config& config = mPlug.GetConfig();
  return config.plugHasUI && config.plugHostResize ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API X11EditorView::checkSizeConstraint(ViewRect* rect)
{
  if (!rect)
    return kInvalidArgument;
  int width = rect->getWidth();
  int height = rect->getHeight();
  // A false result means that width and height were adjusted. The rectangle keeps its top left
  // corner, so with left at 10 and a width corrected to 600, right becomes 610.
  if (!mPlug.ConstrainEditorResize(width, height))
  {
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
  }
  return kResultTrue;
}

tresult PLUGIN_API X11EditorView::onSize(ViewRect* newSize)
{
  if (!newSize || newSize->getWidth() <= 0 || newSize->getHeight() <= 0)
    return kInvalidArgument;
  if (!mWindow)
    return kResultOk; // the editor opens at the stored size, which getSize reported
  const int width = newSize->getWidth();
  const int height = newSize->getHeight();
  // The window follows the host at once, even when the editor's own layout has to wait.
  mWindow->Resize(width, height);
  if (mInResizeView)
  {
    // Inside our own resizeView, that is inside the editor's resize: applied once that has finished.
    mPendingHostSize = {width, height};
    return kResultOk;
  }
  ApplyHostSize(width, height);
  return kResultOk;
}

// The window takes the size first, then the plug-in lays the editor out for it, and the whole
// picture is redrawn because the old one no longer fits.
void X11EditorView::ApplyHostSize(int width, int height)
{
  if (!mWindow)
    return;
  mWindow->Resize(width, height);
  mPlug.OnParentWindowResize(width, height);
  DrawAndPresent(true);
}

void X11EditorView::ApplyPendingHostSize()
{
  if (!mPendingHostSize || mInResizeView)
    return;
  const auto [width, height] = *mPendingHostSize;
  // Cleared before applying, because the resize may itself ask the host for a size and store a new
  // pending one, which a later reset would lose.
  mPendingHostSize.reset();
  ApplyHostSize(width, height);
}

// Asks the host for a window of this size on the editor's behalf. The host may answer with
// onSize() before resizeView() returns; mInResizeView makes that size wait, since the editor is
// still in the middle of its own resize.
bool X11EditorView::RequestHostResize(int width, int height)
{
  if (!mFrame)
    return false;
  ViewRect rect(0, 0, width, height);
  mInResizeView = true;
  const tresult result = mFrame->resizeView(this, &rect);
  mInResizeView = false;
  // Without a window, as during creation or after a removal inside the call, there is nothing to
  // fit, and the host's answer is simply passed on.
  if (!mWindow)
    return result == kResultTrue;
  if (result != kResultTrue)
  {
    // The host keeps its size: once this resize is over, the editor fits the window it has.
    if (!mPendingHostSize)
      mPendingHostSize = {mWindow->Width(), mWindow->Height()};
    return false;
  }
  // If the host granted 900 x 600 but sent 880 x 600 through onSize(), the pending size wins and
  // the editor is fitted to it later.
  if (!mPendingHostSize)
    mWindow->Resize(width, height); // a host that answers without onSize
  return true;
}

tresult PLUGIN_API X11EditorView::setContentScaleFactor(ScaleFactor factor)
{
  const std::optional<float> scale = UsablePlatformScale(factor);
  if (!scale)
    return kResultFalse;
  // The clamped value is compared, so a host that repeats a factor beyond the limit causes no
  // second resize.
  if (*scale == mPlatformScale)
    return kResultTrue;
  mPlatformScale = *scale;
  IGraphics* graphics = Graphics();
  if (!graphics || !mWindow)
    return kResultTrue; // the editor takes it when it opens
  graphics->SetPlatformWindowScale(mPlatformScale);
  // The same design covers a different number of pixels at the new scale, so the host is asked for
  // a matching window.
  mPlug.EditorResizeFromUI(graphics->WindowWidthPixels(), graphics->WindowHeightPixels(), true);
  ApplyPendingHostSize();
  DrawAndPresent(true);
  return kResultTrue;
}

// ---- Input ----

void X11EditorView::OnWindowButtonPress(const WindowMouse& mouse, int button, unsigned long timeMs)
{
  // Remembered for key presses, which carry no position of their own.
  mMouseX = mouse.x;
  mMouseY = mouse.y;
  if (IGraphics* graphics = Graphics())
    graphics->OnWindowButtonPress(mouse.x, mouse.y, button, ModOf(mouse), static_cast<uint32_t>(timeMs));
}

void X11EditorView::OnWindowButtonRelease(const WindowMouse& mouse, int button)
{
  if (IGraphics* graphics = Graphics())
    graphics->OnWindowButtonRelease(mouse.x, mouse.y, button, ModOf(mouse));
}

void X11EditorView::OnWindowMotion(const WindowMouse& mouse)
{
  mMouseX = mouse.x;
  mMouseY = mouse.y;
  if (IGraphics* graphics = Graphics())
    graphics->OnWindowMotion(mouse.x, mouse.y, ModOf(mouse));
}

void X11EditorView::OnWindowLeave()
{
  if (IGraphics* graphics = Graphics())
    graphics->OnWindowLeave();
}

bool X11EditorView::OnWindowKey(const WindowKey& key, bool down)
{
  IGraphics* graphics = Graphics();
  // Releases are reported as unused, in line with onKeyUp().
  if (!graphics || !down)
    return false;
  return graphics->OnKeyDown(graphics->PixelsToDesign(mMouseX), graphics->PixelsToDesign(mMouseY), KeyPressOf(key));
}

// Keys that the host forwards take the same path as those from the window. kResultFalse leaves the
// key to the host.
tresult PLUGIN_API X11EditorView::onKeyDown(char16 key, int16 keyCode, int16 modifiers)
{
  if (!mWindow)
    return kResultFalse;
  return OnWindowKey(TranslateVst3Key(static_cast<char16_t>(key), keyCode, modifiers), true) ? kResultTrue
                                                                                              : kResultFalse;
}

tresult PLUGIN_API X11EditorView::onKeyUp(char16, int16, int16) { return kResultFalse; }

tresult PLUGIN_API X11EditorView::onWheel(float) { return kResultFalse; } // the window has the wheel

tresult PLUGIN_API X11EditorView::onFocus(TBool) { return kResultOk; }

// Shows the host's own menu for a parameter; false when the host offers none, so the caller can
// tell that nothing appeared.
bool X11EditorView::PopupHostContextMenu(FUnknown* componentHandler, int paramId, float x, float y)
{
  IGraphics* graphics = Graphics();
  if (!componentHandler || !graphics || !mWindow)
    return false;
  Vst::IComponentHandler3* handler = nullptr;
  if (componentHandler->queryInterface(Vst::IComponentHandler3_iid, reinterpret_cast<void**>(&handler)) !=
        kResultOk ||
      !handler)
    return false;
  const Vst::ParamID id = static_cast<Vst::ParamID>(paramId);
  Vst::IContextMenu* menu = handler->createContextMenu(this, &id);
  // The handler is needed just to create the menu. Its reference is given back before the test
  // below, so the early return does not leak it.
  handler->release();
  if (!menu)
    return false;
  // The position comes in the editor's design units and the host wants pixels in the view: at a
  // total scale of 1.5, x = 100 becomes 150.
  const float scale = graphics->GetTotalScale();
  const tresult shown = menu->popup(static_cast<UCoord>(x * scale), static_cast<UCoord>(y * scale));
  menu->release();
  return shown == kResultOk;
}
} // namespace iplug
