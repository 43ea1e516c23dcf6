// Mouse and key events: overlays first (message box, then menu, then text entry), then the controls.
#include <algorithm>
#include <cmath>

#include "IGraphics.h"
#include "detail/Overlays.h"

namespace iplug
{
namespace igraphics
{
namespace
{
// Carries window and design-unit mouse and key events to an overlay or to the control under the
// pointer. The window handlers turn pixels into design units, follow one held button and pair
// presses into double clicks before calling the handlers above them. A press either belongs to an
// overlay or captures a control, and mPress keeps that choice for the drags and the release. The
// host's parameter edits open at the press and close at the release. Handlers may replace the
// controls, so mGeneration is compared before touching one again.
IMouseMod WithButton(IMouseMod mod, int button)
{
  mod.L = button == 1;
  mod.R = button == 3;
  return mod;
}
} // namespace


// Returns exactly the parameters whose edit was opened, so that EndParamEdits can close the same
// ones without the control.
std::vector<int> IGraphics::BeginParamEdits(IControl* control)
{
  std::vector<int> params;
  for (int i = 0; i < control->NVals(); ++i)
  {
    const int p = control->GetParamIdx(i);
    // Values tied to parameters 3, 3 and 7 open two edits, one for 3 and one for 7, keeping begins
    // and ends paired.
    if (p != kNoParameter && mDelegate.GetParam(p) && std::find(params.begin(), params.end(), p) == params.end())
    {
      mDelegate.BeginInformHostOfParamChangeFromUI(p);
      params.push_back(p);
    }
  }
  return params;
}

void IGraphics::EndParamEdits(const std::vector<int>& params)
{
  for (int p : params)
    mDelegate.EndInformHostOfParamChangeFromUI(p);
}

// A press that an overlay takes; false lets it reach the controls.
bool IGraphics::PressOverlay(float x, float y, const IMouseMod& mod, bool dblClick)
{
  if (mMsgBox)
    mMsgBox->OnMouseDown(x, y);
  else if (mMenu)
    mMenu->OnMouseDown(x, y); // a press outside the menu dismisses it and is used up
  else if (mTextEntry && mTextEntry->Bounds().Contains(x, y))
  {
    if (dblClick)
      mTextEntry->SelectAll();
    else
      mTextEntry->OnMouseDown(x, y, mod.S);
  }
  else
  {
    if (mTextEntry) // a press outside the entry leaves it (as it was opened to) and then acts as usual
    {
      // The entry is finished before the press goes on, so the control does not receive it with
      // the old entry still open.
      mTextEntry->Leave();
      FinishOverlays();
    }
    return false;
  }
  // Set even if this press closes the overlay: the drag and release that follow still belong to it
  // and must not reach a control.
  mPress.overlayPress = true;
  FinishOverlays();
  return true;
}

void IGraphics::PressControl(float x, float y, const IMouseMod& mod, bool dblClick)
{
  IControl* c = GetMouseControl(x, y);
  if (!c)
    return;
  // The host shows its menu for the parameter; the control is not captured and no edit is opened.
  if (mod.R && c->HasParam())
  {
    mDelegate.PromptHostContextMenu(c->GetParamIdx(), x, y);
    return;
  }
  EndParamEdits(mPress.editParams); // a press without a release before it
  mPress.captured = c;
  // The edit opens before the control's handler runs, so that a value changed by the press itself
  // already lies inside it.
  mPress.editParams = BeginParamEdits(c);
  if (dblClick)
    c->OnMouseDblClick(x, y, mod);
  else
    c->OnMouseDown(x, y, mod);
}

void IGraphics::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  AssertUIThread();
  EventScope scope(*this);
  NotePointer(x, y);
  if (!PressOverlay(x, y, mod, false))
    PressControl(x, y, mod, false);
}

void IGraphics::OnMouseDblClick(float x, float y, const IMouseMod& mod)
{
  AssertUIThread();
  EventScope scope(*this);
  NotePointer(x, y);
  if (!PressOverlay(x, y, mod, true))
    PressControl(x, y, mod, true);
}

void IGraphics::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  AssertUIThread();
  EventScope scope(*this);
  NotePointer(x, y);
  if (mPress.overlayPress)
  {
    mPress.overlayPress = false;
    // With the overlay already closed, or a text entry open, there is nobody to tell, but the
    // release is still used up here.
    if (mMsgBox)
      mMsgBox->OnMouseUp(x, y);
    else if (mMenu)
      mMenu->OnMouseUp(x, y);
    FinishOverlays();
    return;
  }
  IControl* c = mPress.captured;
  const unsigned generation = mGeneration;
  // Cleared before the call, so that the press is already over if the control's handler brings
  // about further events.
  mPress.captured = nullptr;
  if (c)
    c->OnMouseUp(x, y, mod);
  // Moved to a local so the list is taken just once; the clear is needed because a moved-from
  // vector has no promised content.
  const std::vector<int> params = std::move(mPress.editParams);
  mPress.editParams.clear();
  EndParamEdits(params); // also when the control was removed meanwhile: the host's edit must end
  // Hovering stood still during the press and is brought up to date here, unless the handler
  // replaced the controls or opened a box or menu.
  if (generation == mGeneration && mEnableMouseOver && !mMsgBox && !mMenu)
    UpdateMouseOver(x, y, mod);
}

void IGraphics::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  AssertUIThread();
  EventScope scope(*this);
  NotePointer(x, y);
  if (mPress.overlayPress)
  {
    // A message box and a menu take a drag as plain pointer movement; the text entry gets it as a
    // drag.
    if (mMsgBox)
      mMsgBox->OnMouseOver(x, y);
    else if (mMenu)
      mMenu->OnMouseOver(x, y);
    else if (mTextEntry)
      mTextEntry->OnMouseDrag(x, y);
    return;
  }
  if (mPress.captured)
    mPress.captured->OnMouseDrag(x, y, dX, dY, mod);
}

void IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  AssertUIThread();
  EventScope scope(*this);
  NotePointer(x, y);
  if (mMsgBox)
    mMsgBox->OnMouseOver(x, y);
  else if (mMenu)
    mMenu->OnMouseOver(x, y);
  else if (mEnableMouseOver && !mPress.captured)
    UpdateMouseOver(x, y, mod);
}

void IGraphics::UpdateMouseOver(float x, float y, const IMouseMod& mod)
{
  IControl* c = GetMouseControl(x, y);
  const unsigned generation = mGeneration;
  if (c != mMouseOverControl && mMouseOverControl)
  {
    IControl* old = mMouseOverControl;
    // Forgotten before it is told, so that a rebuild inside OnMouseOut leaves no old pointer here.
    mMouseOverControl = nullptr;
    old->OnMouseOut();
    // c was looked up before the call and may no longer exist once the controls have changed.
    if (generation != mGeneration)
      return;
  }
  mMouseOverControl = c;
  if (c)
    c->OnMouseOver(x, y, mod);
}

void IGraphics::OnMouseOut()
{
  AssertUIThread();
  EventScope scope(*this);
  mPointer.in = false;
  if (IControl* c = mMouseOverControl)
  {
    mMouseOverControl = nullptr;
    c->OnMouseOut();
  }
}

void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float delta)
{
  AssertUIThread();
  EventScope scope(*this);
  if (mMsgBox || mPress.captured)
    return;
  if (mMenu)
  {
    mMenu->OnMouseWheel(x, y, delta);
    return;
  }
  if (IControl* c = GetMouseControl(x, y))
  {
    // Each wheel step is a complete edit of its own, as no release will follow to close it.
    const std::vector<int> params = BeginParamEdits(c);
    c->OnMouseWheel(x, y, mod, delta);
    EndParamEdits(params);
  }
}

// Returns false when no overlay is open, which tells the caller that the key was not used.
bool IGraphics::OnKeyDown(float, float, const IKeyPress& key)
{
  AssertUIThread();
  EventScope scope(*this);
  if (mMsgBox)
    mMsgBox->OnKeyDown(key);
  else if (mMenu)
    mMenu->OnKeyDown(key);
  else if (mTextEntry)
    mTextEntry->OnKeyDown(key);
  else
    return false;
  FinishOverlays();
  return true;
}

// ---- Window pixels ----

void IGraphics::OnWindowButtonPress(float px, float py, int button, const IMouseMod& mod, uint32_t timeMs)
{
  const float x = PixelsToDesign(px), y = PixelsToDesign(py);
  if (button >= 4 && button <= 7)
  {
    // Buttons 4 and 5 are the vertical wheel, +1 and -1; 6 and 7 are dropped. No wheel step goes
    // out while a button is held.
    if (button <= 5 && mPress.button == 0)
      OnMouseWheel(x, y, mod, button == 4 ? 1.f : -1.f);
    return;
  }
  if (mPress.button != 0) // another button while one is held: ignored
    return;
  // Looked up before the press is dispatched, which may open or close an overlay and change the
  // answer.
  const void* target = PressTarget(x, y);
  const bool dbl = PairsWithLastPress(px, py, button, timeMs, target);
  mPress.lastPressButton = dbl ? 0 : button; // a third press starts a new pair
  mPress.lastPressTime = timeMs;
  mPress.lastPressPX = px;
  mPress.lastPressPY = py;
  mPress.lastPressTarget = target;
  mPress.lastPressGeneration = mGeneration;
  mPress.button = button;
  // The starting point for the first drag's dX and dY.
  mPress.lastX = x;
  mPress.lastY = y;
  if (dbl)
    OnMouseDblClick(x, y, WithButton(mod, button));
  else
    OnMouseDown(x, y, WithButton(mod, button));
}

// The result serves only as an identity to compare with the last press, so an object that is gone
// does no harm.
const void* IGraphics::PressTarget(float x, float y) const
{
  if (mMsgBox)
    return mMsgBox.get();
  if (mMenu)
    return mMenu.get();
  if (mTextEntry && mTextEntry->Bounds().Contains(x, y))
    return mTextEntry->Owner(); // so that a pair that opens a value box's entry selects all of it
  return GetMouseControl(x, y);
}

// Close in time and place, and on the very object the first press met: a control that a rebuild
// replaced, or one that has slid under the pointer since, is a new first press.
bool IGraphics::PairsWithLastPress(float px, float py, int button, uint32_t timeMs, const void* target) const
{
  // The positions are window pixels, so the allowed distance grows with the platform's scale.
  const float slop = kDoubleClickPixels * mPlatformScale;
  // A null target never pairs: two quick presses on empty ground stay two single presses.
  return button == mPress.lastPressButton && timeMs - mPress.lastPressTime <= kDoubleClickMs &&
         std::fabs(px - mPress.lastPressPX) <= slop && std::fabs(py - mPress.lastPressPY) <= slop && target &&
         target == mPress.lastPressTarget && mGeneration == mPress.lastPressGeneration;
}

void IGraphics::OnWindowButtonRelease(float px, float py, int button, const IMouseMod& mod)
{
  // Releases of buttons whose press was ignored end here, so the held one keeps its drag.
  if (button != mPress.button || button == 0)
    return;
  mPress.button = 0;
  OnMouseUp(PixelsToDesign(px), PixelsToDesign(py), WithButton(mod, button));
}

void IGraphics::OnWindowMotion(float px, float py, const IMouseMod& mod)
{
  const float x = PixelsToDesign(px), y = PixelsToDesign(py);
  if (mPress.button == 0)
  {
    OnMouseOver(x, y, mod);
    return;
  }
  // Measured from the previous event: x going from 10 to 14 and then 15 gives 4 and then 1.
  const float dX = x - mPress.lastX, dY = y - mPress.lastY;
  mPress.lastX = x;
  mPress.lastY = y;
  OnMouseDrag(x, y, dX, dY, WithButton(mod, mPress.button));
}

void IGraphics::OnWindowLeave()
{
  // A drag may leave the window and come back, so leaving counts only with no button held.
  if (mPress.button == 0)
    OnMouseOut();
}
} // namespace igraphics
} // namespace iplug
