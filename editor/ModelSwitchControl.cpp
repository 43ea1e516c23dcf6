/*
 * Draw measures both names and stores their rectangles, and the mouse handlers hit-test against
 * those, so the clickable areas follow the text last drawn. The choice itself lives in the
 * control's value, read through Selected; the only interaction state kept here is the hovered
 * segment.
 */
#include "ModelSwitchControl.h"

#include "IGraphics.h"

namespace skelvane
{
using namespace iplug::igraphics;

namespace
{
constexpr const char* kSeparator = "|";
} // namespace

ModelSwitchControl::ModelSwitchControl(const IRECT& bounds, int paramIdx, const char* name0,
                                       const char* name1, const IText& nameText, const IText& separatorText,
                                       float gap)
    : IControl(bounds, paramIdx), mNames{name0 ? name0 : "", name1 ? name1 : ""}, mNameText(nameText),
      mSeparatorText(separatorText), mGap(gap)
{
}

int ModelSwitchControl::SegmentAt(float x, float y) const
{
  for (int s = 0; s < 2; ++s)
    if (mSegmentRects[static_cast<size_t>(s)].Contains(x, y))
      return s;
  return -1;
}

void ModelSwitchControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  const int s = SegmentAt(x, y);
  // A press in the gap, on the separator or on the current name changes nothing and triggers no
  // action.
  if (s < 0 || s == Selected())
    return;
  SetValue(static_cast<double>(s));
  SetDirty(true);
}

void ModelSwitchControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  IControl::OnMouseOver(x, y, mod);
  int s = SegmentAt(x, y);
  // The selected name counts as not hovered, so moving onto it causes no redraw unless a highlight
  // on the other name has to go.
  if (s == Selected())
    s = -1;
  if (s == mHoveredSegment)
    return;
  mHoveredSegment = s;
  SetDirty(false);
}

void ModelSwitchControl::OnMouseOut()
{
  IControl::OnMouseOut();
  mHoveredSegment = -1;
  SetDirty(false);
}

void ModelSwitchControl::Draw(IGraphics& g)
{
  IRECT measured;
  const float w0 = g.MeasureText(mNameText, mNames[0].c_str(), measured);
  mSegmentRects[0] = IRECT(mRECT.L, mRECT.T, mRECT.L + w0, mRECT.B);
  const float xs = mRECT.L + w0 + mGap;
  measured = IRECT();
  const float ws = g.MeasureText(mSeparatorText, kSeparator, measured);
  const IRECT separator(xs, mRECT.T, xs + ws, mRECT.B);
  // With a first name 40 wide, a gap of 6 and a separator 4 wide, the separator starts at 46 and
  // the second name at 56 from the left edge.
  const float x1 = xs + ws + mGap;
  measured = IRECT();
  const float w1 = g.MeasureText(mNameText, mNames[1].c_str(), measured);
  mSegmentRects[1] = IRECT(x1, mRECT.T, x1 + w1, mRECT.B);

  const int sel = Selected();
  for (int s = 0; s < 2; ++s)
  {
    // Selection is tested before hover because a name just pressed is still recorded as hovered
    // until the next mouse event.
    const IColor& color = s == sel ? mSelectedColor : s == mHoveredSegment ? mHoverColor : mUnselectedColor;
    const auto i = static_cast<size_t>(s);
    g.DrawText(mNameText.WithFGColor(color), mNames[i].c_str(), mSegmentRects[i], &mBlend);
  }
  g.DrawText(mSeparatorText, kSeparator, separator, &mBlend);
}
} // namespace skelvane
