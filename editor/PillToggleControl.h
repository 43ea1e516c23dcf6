#pragma once
// A pill-shaped switch: a dot and a text in a rounded box. Lit (accent dot, bright outline) while the
// switch is on, or while it is off when inverted (the bypass pills: "ACTIVE" lit, "BYPASSED" dim).
// Any press toggles the parameter.
#include <string>

#include "IControl.h"

namespace skelvane
{
class PillToggleControl : public iplug::igraphics::IControl
{
public:
  PillToggleControl(const iplug::igraphics::IRECT& bounds, int paramIdx, const char* textOff,
                    const char* textOn, const iplug::igraphics::IText& text, float scale,
                    const iplug::igraphics::IColor& accent, bool inverted);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

private:
  iplug::igraphics::IColor mFillColor{255, 20, 20, 20};
  iplug::igraphics::IColor mDimOutlineColor{56, 250, 250, 250};
  iplug::igraphics::IColor mBrightOutlineColor{107, 250, 250, 250};
  iplug::igraphics::IColor mLitDotColor;
  iplug::igraphics::IColor mUnlitDotColor{56, 250, 250, 250};
  std::string mTextOff;
  std::string mTextOn;
  iplug::igraphics::IText mLabelText;
  float mScale;
  bool mInverted;
};
} // namespace skelvane
