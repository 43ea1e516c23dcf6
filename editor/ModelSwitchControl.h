#pragma once
// Two names side by side with a "|" between them, for a two-choice parameter: the selected name is
// bright, the other dim (brighter while the mouse is over it); a press on the other name selects it.
// The names' rectangles come from the last draw, so before the first draw nothing is hit.
#include <array>
#include <string>

#include "IControl.h"

namespace skelvane
{
class ModelSwitchControl : public iplug::igraphics::IControl
{
public:
  ModelSwitchControl(const iplug::igraphics::IRECT& bounds, int paramIdx, const char* name0,
                     const char* name1, const iplug::igraphics::IText& nameText,
                     const iplug::igraphics::IText& separatorText, float gap);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOut() override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  // 0 or 1 for the name drawn at the point, -1 for none.
  int SegmentAt(float x, float y) const;

private:
  int Selected() const { return GetValue() > 0.5 ? 1 : 0; }

  std::array<std::string, 2> mNames; // copied, so the caller's texts need not outlive the control
  iplug::igraphics::IText mNameText;
  iplug::igraphics::IText mSeparatorText;
  float mGap;
  std::array<iplug::igraphics::IRECT, 2> mSegmentRects{};
  int mHoveredSegment = -1;
  iplug::igraphics::IColor mSelectedColor{255, 250, 250, 250};
  iplug::igraphics::IColor mUnselectedColor{82, 250, 250, 250};
  iplug::igraphics::IColor mHoverColor{179, 250, 250, 250};
};
} // namespace skelvane
