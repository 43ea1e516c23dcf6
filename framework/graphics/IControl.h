#pragma once
// The base of every editor control: a rectangle in design units, one or more values (0..1) that may
// each be bound to a parameter, visibility and mouse flags, a text style and a blend, and the virtual
// operations through which IGraphics delivers events and drawing. Everything here is [ui-thread].
//
// What IGraphics does around a control (so that controls need not):
//  - A press on a control bound to a parameter is bracketed with the host's begin and end of an edit
//    (BeginInformHostOfParamChangeFromUI at the press, EndInform... at the release); so are a double
//    click and each wheel step. Typed entry that a control converts itself must bracket on its own.
//  - A right press on a control bound to a parameter asks the host for its context menu
//    (IEditorDelegate::PromptHostContextMenu) and never reaches the control.
//  - The pressed control captures the mouse: drags and the release go to it wherever the mouse is.
//  - The default OnMouseDblClick resets every bound value to its parameter's default; on a control
//    bound to no parameter it is one more OnMouseDown, so that every press acts.
#include <functional>
#include <string>
#include <vector>

#include "IGraphicsStructs.h"
#include "IPlugConstants.h"
#include "IText.h"

namespace iplug
{
class IEditorDelegate;
class IParam;

namespace igraphics
{
class IGraphics;
class IPopupMenu;
class IControl;

using IActionFunction = std::function<void(IControl*)>;

class IControl
{
public:
  explicit IControl(const IRECT& bounds, int paramIdx = kNoParameter, IActionFunction actionFunc = nullptr);
  // A control with several values, value i bound to params[i] (kNoParameter for none).
  IControl(const IRECT& bounds, const std::vector<int>& params, IActionFunction actionFunc = nullptr);
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // Mouse events, in design units; the modifiers say which button and keys are held.
  virtual void OnMouseDown(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {}
  virtual void OnMouseUp(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {}
  // dX, dY: movement since the previous drag event (or the press), in design units.
  virtual void OnMouseDrag(float /*x*/, float /*y*/, float /*dX*/, float /*dY*/, const IMouseMod& /*mod*/) {}
  // The second press of a pair (the release follows as OnMouseUp). Default: SetValueToDefault() (every
  // bound value back to its parameter's default, host informed); OnMouseDown when nothing is bound.
  virtual void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  // delta: +1 per wheel notch away from the user, -1 towards.
  virtual void OnMouseWheel(float /*x*/, float /*y*/, const IMouseMod& /*mod*/, float /*delta*/) {}
  // Mouse moving over the control (only while IGraphics::EnableMouseOver is on). Default: sets the
  // mouse-over flag, and requests a redraw when it was not set.
  virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
  // The mouse left the control. Default: clears the flag, and requests a redraw when it was set.
  virtual void OnMouseOut();

  // Results of overlays this control opened. menu: the menu (or submenu) in which an item was chosen,
  // nullptr when the menu was dismissed.
  virtual void OnPopupMenuSelection(IPopupMenu* /*menu*/, int /*valIdx*/) {}
  // The committed text of a text entry whose value index is -1 or not bound to a parameter (a bound
  // value is converted by the framework instead). Not called when the entry is cancelled.
  virtual void OnTextEntryCompletion(const char* /*str*/, int /*valIdx*/) {}
  // A message from the plug-in (IEditorDelegate::SendControlMsgFromDelegate).
  virtual void OnMsgFromDelegate(int /*msgTag*/, int /*dataSize*/, const void* /*data*/) {}

  virtual void Draw(IGraphics& g) = 0;
  // The control's rectangles changed (also called once when it is attached).
  virtual void OnResize() {}
  // Does the point hit the control? Default: inside the target rectangle.
  virtual bool IsHit(float x, float y) const { return mTargetRECT.Contains(x, y); }
  // Does Draw paint every pixel of the rectangle opaquely (so that nothing below it shows)? Default: no.
  virtual bool IsOpaque() const { return false; }
  // Asked by IGraphics for every control in every frame, before any drawing (while the editor is open,
  // at least about every kIdleTimerMs). Default: the redraw flag.
  virtual bool IsDirty() { return mDirty; }
  // What of a dirty control is redrawn, asked right after IsDirty answered true. Default: its rectangle.
  virtual void GetDirtyRects(std::vector<IRECT>& rects) { rects.push_back(mRECT); }
  // Requests a redraw (IGraphics::MarkForRedraw tells the view). With triggerAction the value(s) are
  // also sent: to the plug-in and the host for values bound to a parameter (SendParameterValueFromUI),
  // to other controls bound to the same parameter, and to the action function. valIdx kNoValIdx: every
  // value.
  virtual void SetDirty(bool triggerAction = true, int valIdx = kNoValIdx);
  virtual void SetText(const IText& text) { mText = text; SetDirty(false); }

  // A value from the plug-in: shown, not sent back.
  virtual void SetValueFromDelegate(double value, int valIdx = 0);
  // A value the user entered: begin edit, set, send, end edit.
  virtual void SetValueFromUserInput(double value, int valIdx = 0);
  // Every bound value (or value valIdx) back to its parameter's default, sent with action.
  virtual void SetValueToDefault(int valIdx = kNoValIdx);

  int NVals() const { return static_cast<int>(mVals.size()); }
  double GetValue(int valIdx = 0) const;
  // Sets the value, clamped to 0..1; sends nothing.
  void SetValue(double value, int valIdx = 0);
  int GetParamIdx(int valIdx = 0) const;
  void SetParamIdx(int paramIdx, int valIdx = 0);
  // The parameter of value valIdx; nullptr when unbound or not attached.
  const IParam* GetParam(int valIdx = 0) const;
  bool HasParam() const;

  const IRECT& GetRECT() const { return mRECT; }
  const IRECT& GetTargetRECT() const { return mTargetRECT; }
  // The old area is redrawn too.
  void SetRECT(const IRECT& r);
  void SetTargetRECT(const IRECT& r) { mTargetRECT = r; SetDirty(false); }
  // Both rectangles at once; clears the mouse-over flag and calls OnResize.
  void SetTargetAndDrawRECTs(const IRECT& r);

  // A hidden control is neither drawn nor hit (its area is redrawn when it hides).
  virtual void Hide(bool hide);
  bool IsHidden() const { return mHide; }
  void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  bool GetMouseIsOver() const { return mMouseIsOver; }

  const IText& GetText() const { return mText; }
  const IBlend& GetBlend() const { return mBlend; }
  void SetBlend(const IBlend& b) { mBlend = b; }
  int GetTextEntryLength() const { return mTextEntryLength; }
  void SetTextEntryLength(int n) { mTextEntryLength = n; }
  // Kept for hosts of tooltips; the editor shows no tooltips.
  void SetTooltip(const char* text) { mTooltip = text ? text : ""; }
  const char* GetTooltip() const { return mTooltip.c_str(); }
  void SetActionFunction(IActionFunction f) { mActionFunc = std::move(f); }

  int GetTag() const { return mTag; }
  const char* GetGroup() const { return mGroup.c_str(); }
  IGraphics* GetUI() const { return mGraphics; }
  IEditorDelegate* GetDelegate() const;

  // Set by IGraphics::AttachControl.
  void SetAttachment(IGraphics* g, int tag, const char* group);
  // Called by IGraphics after drawing.
  void ClearDirty() { mDirty = false; }

protected:
  struct Val
  {
    int paramIdx = kNoParameter;
    double value = 0.;
  };

  // What the frame reads of every control (IsDirty, whether it is hidden, its rectangle) comes first,
  // so that a scan of the controls touches one cache line of each.
  bool mMouseIsOver = false;
  bool mDirty = true;
  bool mHide = false;
  bool mIgnoreMouse = false;
  IRECT mRECT;
  IRECT mTargetRECT;
  IText mText;
  IBlend mBlend;
  int mTextEntryLength = 16; // characters a text entry of this control accepts

private:
  std::vector<Val> mVals;
  IActionFunction mActionFunc;
  IGraphics* mGraphics = nullptr;
  int mTag = kNoTag;
  std::string mGroup;
  std::string mTooltip;
};
} // namespace igraphics
} // namespace iplug
