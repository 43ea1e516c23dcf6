/*
 * Embeds a plug-in's editor view in an X11 window of the host and carries size changes both ways.
 * Attach builds the window, the run loop and the frame, and only then attaches the view; close
 * takes this down in reverse. PlugFrame is the view's way back to the host: it takes resize
 * requests and leads to the run loop.
 */
#include "vsthost/EditorSession.h"

#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>

namespace vsthost {

using namespace Steinberg;

namespace {
// Ends the loop in resizeView for a view that asks for yet another size in every onSize.
constexpr int kMaxNestedResizes = 8;
}

tresult PLUGIN_API PlugFrame::resizeView(IPlugView* view, ViewRect* newSize) {
  if (!view || !newSize || newSize->getWidth() <= 0 || newSize->getHeight() <= 0) return kInvalidArgument;
  // Recorded before any refusal, so refused requests are listed too.
  requests_.push_back(*newSize);
  if (refuse_) return kResultFalse;
  if (resizing_) {  // from inside the view's onSize: after it returns
    pending_ = true;
    // Only the latest nested request is kept; a second one within the same onSize replaces the
    // first.
    pendingRect_ = *newSize;
    return kResultTrue;
  }
  apply(view, *newSize);
  for (int i = 0; pending_ && i < kMaxNestedResizes; ++i) {
    // Cleared before apply, because the onSize call in there may set it again.
    pending_ = false;
    apply(view, pendingRect_);
  }
  pending_ = false;
  return kResultTrue;
}

void PlugFrame::apply(IPlugView* view, ViewRect rect) {
  // The window changes first, so the view finds its parent at the new size when onSize arrives.
  if (window_) window_->resize(rect.getWidth(), rect.getHeight());
  ViewRect current;
  // A view that already reports the new size gets no onSize.
  if (view->getSize(&current) == kResultOk && current.getWidth() == rect.getWidth() &&
      current.getHeight() == rect.getHeight())
    return;
  resizing_ = true;
  ++onSizeCalls_;
  view->onSize(&rect);
  resizing_ = false;
}

tresult PLUGIN_API PlugFrame::queryInterface(const TUID iid, void** obj) {
  if (AnswerQuery(iid, IPlugFrame_iid, this, obj)) return kResultOk;
  // The run loop is an object of its own; a view finds it by querying the frame.
  if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop_iid)) return loop_->queryInterface(iid, obj);
  *obj = nullptr;
  return kNoInterface;
}

std::unique_ptr<EditorSession> EditorSession::Open(Vst::IEditController* controller, std::string& error,
                                                   FIDString viewType, Placement placement) {
  IPlugView* view = controller ? controller->createView(viewType) : nullptr;
  if (!view) {
    error = "the controller has no view of type " + std::string(viewType);
    return nullptr;
  }
  auto session = Attach(view, error, placement);
  view->release();  // createView handed us a reference; Attach took its own
  return session;
}

std::unique_ptr<EditorSession> EditorSession::Attach(IPlugView* view, std::string& error, Placement placement) {
  if (!view || view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue) {
    error = "the view does not support X11 embedding";
    return nullptr;
  }
  std::unique_ptr<EditorSession> s(new EditorSession);
  s->view_ = view;
  ViewRect rect(0, 0, 400, 300);
  // The fallback is set again because a failing or empty getSize may have overwritten rect.
  if (view->getSize(&rect) != kResultOk || rect.getWidth() <= 0 || rect.getHeight() <= 0) rect = ViewRect(0, 0, 400, 300);
  s->window_ = ParentWindow::Create(rect.getWidth(), rect.getHeight(), error, "skelvane-host", placement);
  if (!s->window_) return nullptr;
  s->loop_ = owned(new RunLoop);
  s->frame_ = owned(new PlugFrame(s->loop_));
  s->frame_->setWindow(s->window_.get());
  // The frame has to be set before attached(), during which a view may already ask for the run
  // loop or a resize.
  view->setFrame(s->frame_.get());
  if (view->attached(s->window_->handle(), kPlatformTypeX11EmbedWindowID) != kResultOk) {
    error = "the view refused to attach";
    return nullptr;
  }
  s->attached_ = true;
  return s;
}

// Calls removed() only for a view that was attached, and while its parent window still exists. The
// frame drops its raw window pointer before the window goes. A second call finds no view and
// returns.
void EditorSession::close() {
  if (!view_) return;
  if (attached_) view_->removed();
  attached_ = false;
  view_->setFrame(nullptr);
  view_ = nullptr;
  if (frame_) frame_->setWindow(nullptr);
  window_.reset();
}

// A resizable view may adjust the wished size first; the window, the view and the caller then all
// get the adjusted rectangle. A view of fixed size gets the wish unchanged.
ViewRect EditorSession::hostResize(int width, int height) {
  ViewRect rect(0, 0, width, height);
  if (view_->canResize() == kResultTrue) view_->checkSizeConstraint(&rect);
  window_->resize(rect.getWidth(), rect.getHeight());
  view_->onSize(&rect);
  return rect;
}

tresult EditorSession::setContentScale(float factor) {
  void* obj = nullptr;
  if (view_->queryInterface(IPlugViewContentScaleSupport_iid, &obj) != kResultOk || !obj) return kNoInterface;
  auto* scale = static_cast<IPlugViewContentScaleSupport*>(obj);
  const tresult result = scale->setContentScaleFactor(factor);
  // queryInterface handed out a reference, which is given back here.
  scale->release();
  return result;
}

}  // namespace vsthost
