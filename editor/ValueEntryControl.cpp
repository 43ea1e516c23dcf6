#include "ValueEntryControl.h"

#include <cmath>
#include <cstring>

#include "IEditorDelegate.h"
#include "IGraphics.h"
#include "IParam.h"
#include "ParseTypedNumber.h"

namespace skelvane
{
using namespace iplug::igraphics;

namespace
{
constexpr int kTextEntryLength = 24;
} // namespace

std::optional<double> ParseValueEntryText(const char* text)
{
  if (!text)
    return std::nullopt;
  return ParseTypedNumber(text, std::strlen(text));
}

ValueEntryControl::ValueEntryControl(const IRECT& bounds, int paramIdx, const IText& text,
                                     const IColor& hoverColor, ValueEntryParser parser)
    : ICaptionControl(bounds, paramIdx, text, COLOR_TRANSPARENT, true), mNormalColor(text.mFGColor),
      mHoverColor(hoverColor), mParser(std::move(parser))
{
  SetTextEntryLength(kTextEntryLength);
}

// Opens the entry for no value index, so that the typed text comes back to OnTextEntryCompletion
// instead of being converted by the framework.
void ValueEntryControl::OnMouseDown(float, float, const IMouseMod& mod)
{
  const iplug::IParam* param = GetParam();
  if (!mod.L || !param || !GetUI())
    return;
  WDL_String display;
  param->GetDisplay(GetValue(), true, display, true);
  GetUI()->CreateTextEntry(*this, mText, mRECT, display.Get(), -1);
}

void ValueEntryControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  IControl::OnMouseOver(x, y, mod);
  SetDirty(false);
}

void ValueEntryControl::OnMouseOut()
{
  IControl::OnMouseOut();
  SetDirty(false);
}

// A number that is not finite (digits beyond the range of a double) is refused like text without one.
void ValueEntryControl::OnTextEntryCompletion(const char* str, int)
{
  if (!mParser || !str)
    return;
  const std::optional<double> parsed = mParser(str);
  const iplug::IParam* param = GetParam();
  iplug::IEditorDelegate* delegate = GetDelegate();
  if (!parsed || !std::isfinite(*parsed) || !param || !delegate)
    return;
  const int paramIdx = GetParamIdx();
  delegate->BeginInformHostOfParamChangeFromUI(paramIdx);
  const double v = param->Constrain(*parsed);
  SetValue(param->ToNormalized(v));
  SetDirty(true);
  delegate->EndInformHostOfParamChangeFromUI(paramIdx);
}

void ValueEntryControl::Draw(IGraphics& g)
{
  mText.mFGColor = mMouseIsOver ? mHoverColor : mNormalColor;
  ICaptionControl::Draw(g);
}
} // namespace skelvane
