/*
 * Turns mouse drags on the grip into a draw scale for the whole editor and swaps the cursor while
 * hovered. A press records the starting width, and each drag step adds to running totals from
 * which the scale is recomputed. Hovering saves the previous cursor; leaving or destruction gives
 * it back once.
 */
#include "CornerScaleControl.h"

#include <algorithm>
#include <cmath>

#include "IGraphics.h"

namespace skelvane
{
using namespace iplug::igraphics;

CornerScaleControl::CornerScaleControl(const IRECT& bounds)
  : IControl(bounds)
{
}

CornerScaleControl::~CornerScaleControl() { RestoreCursor(); }

void CornerScaleControl::RestoreCursor()
{
  if (!mCursorChanged)
    return;
  mCursorChanged = false;
  // Only the grip's own arrow is taken back: a cursor set since belongs to someone else.
  IGraphics* ui = GetUI();
  if (ui && ui->GetMouseCursor() == ECursor::SIZENWSE)
    ui->SetMouseCursor(static_cast<ECursor>(mSavedCursor));
}

void CornerScaleControl::OnMouseDown(float, float, const IMouseMod&)
{
  IGraphics* ui = GetUI();
  mDragStartWidth = std::trunc(static_cast<float>(ui->Width()) * ui->GetDrawScale());
  mDragAccum = mDragX = mDragY = 0.f;
}

void CornerScaleControl::OnMouseDrag(float, float, float dX, float dY, const IMouseMod&)
{
  IGraphics* ui = GetUI();
  // Converted at the scale in force for this step, since the resize below can change it mid-drag.
  mDragX += dX * ui->GetDrawScale();
  mDragY += dY * ui->GetDrawScale();
  mDragAccum = std::abs(mDragX) >= std::abs(mDragY) ? mDragX : mDragY;
  // Starting at 720, totals of 180 across and -20 down give 900 / 720 = 1.25.
  const float scale = std::clamp((mDragStartWidth + mDragAccum) / mBaseWidth, mMinScale, mMaxScale);
  if (scale != ui->GetDrawScale())
    ui->Resize(ui->Width(), ui->Height(), scale, true);
}

void CornerScaleControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  IGraphics* ui = GetUI();
  ui->Resize(ui->Width(), ui->Height(), 1.f, true);
}

void CornerScaleControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  // Saving again on a repeated hover call would record the grip's own arrow as the cursor to
  // restore.
  if (!mCursorChanged)
  {
    mSavedCursor = static_cast<int>(GetUI()->SetMouseCursor(ECursor::SIZENWSE));
    mCursorChanged = true;
  }
  IControl::OnMouseOver(x, y, mod);
}

void CornerScaleControl::OnMouseOut()
{
  RestoreCursor();
  IControl::OnMouseOut();
}

void CornerScaleControl::Draw(IGraphics& g)
{
  const IRECT& r = GetRECT();
  g.FillTriangle(GetMouseIsOver() ? mHoverColor : mIdleColor, r.L, r.B, r.R, r.T, r.R, r.B);
}
} // namespace skelvane
