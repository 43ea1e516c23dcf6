/*
 * Flips a two-state parameter on a press and draws its state as a dot, an outline and one of two
 * texts, with both methods telling on from off by the same threshold of 0.5.
 */
#include "PillToggleControl.h"

#include "IGraphics.h"

namespace skelvane
{
using namespace iplug::igraphics;

namespace
{
constexpr float kDotDiameter = 5.f;
constexpr float kDotInset = 0.6f; // of the corner radius
} // namespace

PillToggleControl::PillToggleControl(const IRECT& bounds, int paramIdx, const char* textOff,
                                     const char* textOn, const IText& text, float scale, const IColor& accent,
                                     bool inverted)
    : IControl(bounds, paramIdx), mLitDotColor(accent.WithAlpha(255)), mTextOff(textOff ? textOff : ""),
      mTextOn(textOn ? textOn : ""), mLabelText(text), mScale(scale), mInverted(inverted)
{
}

void PillToggleControl::OnMouseDown(float, float, const IMouseMod&)
{
  SetValue(GetValue() > 0.5 ? 0. : 1.);
  // SetValue changes the control's own copy; SetDirty(true) passes it on to the parameter.
  SetDirty(true);
}

void PillToggleControl::Draw(IGraphics& g)
{
  const bool on = GetValue() > 0.5;
  // The colours follow lit but the text follows the value itself, so an inverted pill at 0 is lit
  // and shows mTextOff.
  const bool lit = mInverted ? !on : on;
  const float r = mRECT.H() / 2.f;
  g.FillRoundRect(mFillColor, mRECT, r, &mBlend);
  g.DrawRoundRect(lit ? mBrightOutlineColor : mDimOutlineColor, mRECT, r, &mBlend, 1.f);
  const float d = kDotDiameter * mScale;
  // A pill 30 high has r = 15, so its dot starts 9 units from the left edge.
  const float dotL = mRECT.L + kDotInset * r;
  const float cy = mRECT.MH();
  g.FillEllipse(lit ? mLitDotColor : mUnlitDotColor, IRECT(dotL, cy - d / 2.f, dotL + d, cy + d / 2.f),
                &mBlend);
  const IRECT textBox(dotL + d, mRECT.T, mRECT.R - r, mRECT.B);
  g.DrawText(mLabelText, on ? mTextOn.c_str() : mTextOff.c_str(), textBox, nullptr);
}
} // namespace skelvane
