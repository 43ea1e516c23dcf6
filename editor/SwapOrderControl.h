#pragma once
// The round button between the two compressor blocks: two arrows pointing opposite ways on a dark
// disc, ring and arrows lit while the mouse is over it. A press flips the order parameter.
#include "IControl.h"

namespace skelvane
{
class SwapOrderControl : public iplug::igraphics::IControl
{
public:
  SwapOrderControl(const iplug::igraphics::IRECT& bounds, int paramIdx,
                   const iplug::igraphics::IColor& accent);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOut() override;
  void Draw(iplug::igraphics::IGraphics& g) override;

private:
  iplug::igraphics::IColor mFillColor{255, 20, 20, 20};
  iplug::igraphics::IColor mHoverRingColor;
  iplug::igraphics::IColor mRingColor{82, 250, 250, 250};
  iplug::igraphics::IColor mIconColor{107, 250, 250, 250};
  iplug::igraphics::IColor mIconHoverColor{255, 250, 250, 250};
};
} // namespace skelvane
