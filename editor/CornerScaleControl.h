#pragma once
// The 12 x 12 resize grip in the editor's lower-right corner: dragging it sets the window scale
// (0.75 .. 2.0, from whichever movement of the drag is the larger, with its sign: inward shrinks,
// outward grows), a double click returns to 1.0, and while the
// mouse is over it the cursor is the diagonal resize arrow.
#include "IControl.h"

namespace skelvane
{
class CornerScaleControl : public iplug::igraphics::IControl
{
public:
  explicit CornerScaleControl(const iplug::igraphics::IRECT& bounds);
  // Gives the cursor back when the grip goes while it owes it (an editor rebuild under the mouse).
  ~CornerScaleControl() override;

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOut() override;
  void Draw(iplug::igraphics::IGraphics& g) override;

private:
  void RestoreCursor();

  float mBaseWidth = 720.f;
  float mMinScale = 0.75f;
  float mMaxScale = 2.f;
  iplug::igraphics::IColor mIdleColor{36, 250, 250, 250};
  iplug::igraphics::IColor mHoverColor{90, 250, 250, 250};
  float mDragStartWidth = 0.f;
  float mDragAccum = 0.f;
  float mDragX = 0.f; // the drag so far along each axis, in logical pixels
  float mDragY = 0.f;
  bool mCursorChanged = false;
  int mSavedCursor = 0;
};
} // namespace skelvane
