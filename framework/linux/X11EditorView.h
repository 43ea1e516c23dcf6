#pragma once
// The plug-in's VST3 view on Linux: embeds the editor's X11 window into the host's window
// (kPlatformTypeX11EmbedWindowID), runs the editor on the host's run loop (queried from the IPlugFrame),
// follows the host's sizes and asks the host for the sizes the plug-in chooses.
//
// Sizes: getSize reports the stored editor size; checkSizeConstraint passes a proposal through
// ConstrainEditorResize and writes the correction back; onSize resizes the window and calls
// OnParentWindowResize. EditorResizeFromUI reaches the host's resizeView through
// mResizeHostWindowFunc; an onSize that the host sends from inside that resizeView is applied once the
// editor's own resize has finished, never inside it.
//
// Frames: at the end of each of the view's own run-loop callbacks (the idle tick, the X connection's
// events) what is marked for a redraw is drawn at once, when at least kFrameTimerMs have passed since
// the last frame; the idle tick's end also draws what controls find dirty by looking elsewhere. The frame
// clock is registered only for the rest: a redraw asked for too soon after a frame, or outside those
// callbacks (a host call such as setParamNormalized). While it runs it draws on every tick (the
// callbacks' ends leave the drawing to it), and a tick that finds nothing to draw unregisters it. A host
// that refuses it leaves the idle tick to draw.
//
// Every call is [ui-thread]. The view holds a reference to its plug-in object.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "RunLoopClient.h"
#include "WindowEvents.h"
#include "X11EditorWindow.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

namespace iplug
{
class IPlugBase;
namespace igraphics
{
class IGraphics;
}

// A platform window scale that can be used: finite values clamped to 1..4; nullopt for any other.
std::optional<float> UsablePlatformScale(float scale);

class X11EditorView final : public Steinberg::IPlugView,
                            public Steinberg::IPlugViewContentScaleSupport,
                            private IWindowListener
{
public:
  // plug: the plug-in whose editor this is; owner: the same object as the host sees it (kept alive);
  // onAttached: learns the view when it is attached, and null when it is removed.
  X11EditorView(IPlugBase& plug, Steinberg::FUnknown* owner,
                std::function<void(X11EditorView*)> onAttached = nullptr);
  ~X11EditorView();
  X11EditorView(const X11EditorView&) = delete;
  X11EditorView& operator=(const X11EditorView&) = delete;

  // IPlugView
  Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API removed() override;
  Steinberg::tresult PLUGIN_API onWheel(float distance) override;
  Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode,
                                          Steinberg::int16 modifiers) override;
  Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode,
                                        Steinberg::int16 modifiers) override;
  Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
  Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
  Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool state) override;
  Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) override;
  Steinberg::tresult PLUGIN_API canResize() override;
  Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;

  // IPlugViewContentScaleSupport: the platform window scale (see UsablePlatformScale; other values
  // are refused).
  Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

  // FUnknown
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override;
  Steinberg::uint32 PLUGIN_API release() override;

  // Asks the host (through its IComponentHandler3) to show its context menu for a parameter at a point
  // of the editor (design units). False when the host offers none.
  bool PopupHostContextMenu(Steinberg::FUnknown* componentHandler, int paramId, float x, float y);

  bool IsAttached() const { return mWindow != nullptr; }
  float GetPlatformScale() const { return mPlatformScale; }

  // The clock that paces frames (steady_clock::now unless a test sets another).
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  void SetClock(Clock clock) { mNow = std::move(clock); }

private:
  igraphics::IGraphics* Graphics() const;
  void ConnectGraphics();
  void StartRunLoop();
  bool RequestHostResize(int width, int height);
  void ApplyPendingHostSize();
  void ApplyHostSize(int width, int height);
  void OnDescriptor();
  void OnIdle();
  void OnFrame();
  // After the descriptor or idle callback: draws now what is due, or leaves it to the frame clock.
  // poll: draw even without a redraw request, so that controls can look for themselves.
  void FinishCallback(bool poll);
  void ScheduleFrame();
  // Returns whether anything was drawn.
  bool DrawAndPresent(bool everything);

  // IWindowListener
  void OnWindowButtonPress(const WindowMouse& mouse, int button, unsigned long timeMs) override;
  void OnWindowButtonRelease(const WindowMouse& mouse, int button) override;
  void OnWindowMotion(const WindowMouse& mouse) override;
  void OnWindowLeave() override;
  bool OnWindowKey(const WindowKey& key, bool down) override;

  std::atomic<Steinberg::uint32> mRefs{1};
  IPlugBase& mPlug;
  Steinberg::IPtr<Steinberg::FUnknown> mOwner;
  std::function<void(X11EditorView*)> mOnAttached;
  Steinberg::IPlugFrame* mFrame = nullptr; // not owned (VST3: valid until setFrame(nullptr))
  Steinberg::IPtr<Steinberg::Linux::IRunLoop> mRunLoop;
  RunLoopClient mLoopClient;
  std::unique_ptr<X11EditorWindow> mWindow;
  float mPlatformScale = 1.f;
  bool mInResizeView = false;
  std::optional<std::pair<int, int>> mPendingHostSize; // onSize seen inside our own resizeView
  float mMouseX = 0.f, mMouseY = 0.f;                  // last pointer position, window pixels
  Clock mNow = [] { return std::chrono::steady_clock::now(); };
  std::chrono::steady_clock::time_point mLastFrame{}; // when the last frame was drawn
  int mInCallback = 0; // inside one of the view's own run-loop callbacks
};
} // namespace iplug
