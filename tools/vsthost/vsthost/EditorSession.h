// The host side of a plug-in editor: the frame a view resizes through, and a session that creates the
// view, embeds it into a parent X11 window and runs it on the host's run loop.
//
//   auto editor = vsthost::EditorSession::Open(plugin->controller(), error);
//   editor->runLoop().runFor(200);
//   auto shot = vsthost::CaptureWindow(editor->window().display(), editor->window().id(), error);
//   editor->close();  // removed(): the run loop must then hold nothing of the view
#pragma once

#include "vsthost/RunLoop.h"
#include "vsthost/X11Window.h"

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <memory>
#include <string>
#include <vector>

namespace vsthost {

// Answers IPlugFrame and, for the run loop, IRunLoop. resizeView is recorded, applied to the parent
// window and followed by the view's onSize in the same call; a resizeView from inside that onSize is
// applied after it returns.
class PlugFrame : public Steinberg::IPlugFrame, public RefCount {
 public:
  explicit PlugFrame(Steinberg::IPtr<RunLoop> loop) : loop_(std::move(loop)) {}

  Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return add(); }
  Steinberg::uint32 PLUGIN_API release() override { return drop(); }

  void setWindow(ParentWindow* window) { window_ = window; }
  void setRefuseResizes(bool refuse) { refuse_ = refuse; }  // answer kResultFalse and change nothing
  const std::vector<Steinberg::ViewRect>& resizeRequests() const { return requests_; }
  int onSizeCalls() const { return onSizeCalls_; }

 private:
  void apply(Steinberg::IPlugView* view, Steinberg::ViewRect rect);

  Steinberg::IPtr<RunLoop> loop_;
  ParentWindow* window_ = nullptr;
  bool refuse_ = false, resizing_ = false, pending_ = false;
  Steinberg::ViewRect pendingRect_;
  std::vector<Steinberg::ViewRect> requests_;
  int onSizeCalls_ = 0;
};

class EditorSession {
 public:
  // Creates the controller's view of the given type and attaches it; null with a reason on failure.
  static std::unique_ptr<EditorSession> Open(Steinberg::Vst::IEditController* controller, std::string& error,
                                             Steinberg::FIDString viewType = Steinberg::Vst::ViewType::kEditor,
                                             Placement placement = Placement::kOrigin);
  // Attaches a view the caller created (the session takes its own reference).
  static std::unique_ptr<EditorSession> Attach(Steinberg::IPlugView* view, std::string& error,
                                               Placement placement = Placement::kOrigin);
  ~EditorSession() { close(); }
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  // removed(), then setFrame(nullptr) and the view released; the window goes last. Idempotent.
  void close();

  // As a user dragging the host window's corner: checkSizeConstraint, then the window and onSize.
  // Returns the size that was applied.
  Steinberg::ViewRect hostResize(int width, int height);
  // Through IPlugViewContentScaleSupport; kNoInterface when the view lacks it.
  Steinberg::tresult setContentScale(float factor);

  Steinberg::IPlugView* view() const { return view_.get(); }
  PlugFrame& frame() const { return *frame_; }
  RunLoop& runLoop() const { return *loop_; }
  ParentWindow& window() const { return *window_; }

 private:
  EditorSession() = default;
  Steinberg::IPtr<RunLoop> loop_;
  Steinberg::IPtr<PlugFrame> frame_;
  std::unique_ptr<ParentWindow> window_;
  Steinberg::IPtr<Steinberg::IPlugView> view_;
  bool attached_ = false;
};

}  // namespace vsthost
