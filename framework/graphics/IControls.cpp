/*
 * Draws the stock panel, label, caption and SVG controls from their stored state. The caption
 * builds on the label: each draw rewrites mStr from the parameter and lets ITextControl paint it.
 * FittedStr shortens label text to the width of the rectangle and keeps the result until the
 * string, the width or the text style changes.
 */
#include "IControls.h"

#include "IGraphics.h"
#include "IParam.h"
#include "TextFit.h"

namespace iplug
{
namespace igraphics
{
IPanelControl::IPanelControl(const IRECT& bounds, const IPattern& pattern, bool drawFrame)
  : IControl(bounds), mPattern(pattern), mDrawFrame(drawFrame)
{
}

void IPanelControl::Draw(IGraphics& g)
{
  g.FillRect(mPattern.mColor, mRECT, &mBlend);
  // The half-unit inset keeps a 1-unit line inside the rectangle: a left edge at 10 is stroked
  // along 10.5 and covers 10 to 11.
  if (mDrawFrame)
    g.DrawRect(COLOR_BLACK, mRECT.GetPadded(-0.5f), &mBlend);
}

bool IPanelControl::IsOpaque() const
{
  // IGraphics skips whatever lies below an opaque control, so an alpha of 254 or a weight of 0.9
  // must already answer false.
  return mPattern.mColor.A == 255 && mBlend.mMethod == EBlend::Default && mBlend.mWeight >= 1.f;
}

void IPanelControl::SetPattern(const IPattern& pattern)
{
  mPattern = pattern;
  SetDirty(false);
}

ITextControl::ITextControl(const IRECT& bounds, const char* str, const IText& text, const IColor& bgColor,
                           bool setBoundsBasedOnStr)
  : IControl(bounds), mStr(str ? str : ""), mBGColor(bgColor), mSetBoundsBasedOnStr(setBoundsBasedOnStr)
{
  mText = text;
}

void ITextControl::Draw(IGraphics& g)
{
  if (!mBGColor.IsTransparent())
    g.FillRect(mBGColor, mRECT, &mBlend);
  g.ClipToRect(mRECT); // nor may a text taller than the control paint over its neighbours
  g.DrawText(mText, FittedStr(g, mStr).c_str(), mRECT, &mBlend);
}

const std::string& ITextControl::FittedStr(IGraphics& g, const std::string& str)
{
  // The rectangle's width says little about the room for rotated text, so it is left whole and
  // merely clipped.
  if (mText.mAngle != 0.f)
    return str;
  if (str != mFitStr || mRECT.W() != mFitWidth)
  {
    mFitStr = str;
    mFitWidth = mRECT.W();
    mFitResult = FitTextToWidth(g, mText, str, mFitWidth);
  }
  return mFitResult;
}

void ITextControl::SetText(const IText& text)
{
  mFitWidth = -1.f; // another font or size fits differently
  IControl::SetText(text);
}

void ITextControl::OnResize()
{
  if (mSetBoundsBasedOnStr)
    SetBoundsBasedOnStr();
}

void ITextControl::SetStr(const char* str)
{
  const char* s = str ? str : "";
  if (mStr == s)
    return;
  mStr = s;
  if (mSetBoundsBasedOnStr)
    SetBoundsBasedOnStr();
  SetDirty(false);
}

void ITextControl::SetBoundsBasedOnStr()
{
  // Measuring needs a UI; AttachControl calls OnResize, which makes up for an attempt skipped
  // here.
  if (!GetUI())
    return;
  IRECT r = mRECT;
  GetUI()->MeasureText(mText, mStr.c_str(), r);
  mRECT = mTargetRECT = r;
}

ICaptionControl::ICaptionControl(const IRECT& bounds, int paramIdx, const IText& text, const IColor& bgColor,
                                 bool showParamLabel)
  : ITextControl(bounds, "", text, bgColor), mShowParamLabel(showParamLabel)
{
  SetParamIdx(paramIdx);
}

std::string ICaptionControl::GetDisplayText() const
{
  const IParam* param = GetParam();
  if (!param)
    return std::string();
  WDL_String display;
  param->GetDisplay(GetValue(), true, display);
  std::string text = display.Get();
  if (mShowParamLabel && *param->GetLabel())
    text += std::string(" ") + param->GetLabel();
  return text;
}

void ICaptionControl::Draw(IGraphics& g)
{
  if (g.GetTextEntryControl() == this)
  {
    if (!mBGColor.IsTransparent())
      g.FillRect(mBGColor, mRECT, &mBlend);
    return;
  }
  // Assigning mStr directly avoids SetStr, whose SetDirty would request another frame from within
  // drawing.
  mStr = GetDisplayText();
  ITextControl::Draw(g);
}

void ICaptionControl::OnMouseDown(float, float, const IMouseMod& mod)
{
  const IParam* param = GetParam();
  if (!mod.L || !param || !GetUI())
    return;
  WDL_String display;
  param->GetDisplay(GetValue(), true, display, true);
  // The entry starts without the unit label that GetDisplayText appends. The final 0 is the value
  // index by which EndTextEntry finds the parameter.
  GetUI()->CreateTextEntry(*this, mText, mRECT, display.Get(), 0);
}

ISVGControl::ISVGControl(const IRECT& bounds, const ISVG& svg) : IControl(bounds), mSVG(svg) {}

void ISVGControl::Draw(IGraphics& g) { g.DrawSVG(mSVG, mRECT, &mBlend); }

void ISVGControl::SetSVG(const ISVG& svg)
{
  mSVG = svg;
  SetDirty(false);
}
} // namespace igraphics
} // namespace iplug
