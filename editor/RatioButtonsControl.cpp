/*
 * Links a row of buttons to a normalised parameter: a press turns the button hit into a choice
 * index and then a value, and drawing turns the value back into an index to find the button to
 * light. Both directions use the same rectangles and the same count, so they must change together.
 * A refused row leaves the list empty, and then neither does anything.
 */
#include "RatioButtonsControl.h"

#include <algorithm>

#include "IGraphics.h"

namespace skelvane
{
using namespace iplug::igraphics;

RatioButtonsControl::RatioButtonsControl(const IRECT& bounds, int paramIdx, std::vector<RatioButton> buttons,
                                         const IText& text, const IColor& accent, float gap)
    : IControl(bounds, paramIdx), mButtonText(text), mAccentColor(accent.WithAlpha(255)),
      mAccentFillColor(accent.WithAlpha(56)), mGap(gap)
{
  if (IsValidRow(buttons))
    mButtons = std::move(buttons);
}

// The selection maps value x (n - 1) to an index, so a row needs two buttons and indexes below n.
bool RatioButtonsControl::IsValidRow(const std::vector<RatioButton>& buttons)
{
  const int n = static_cast<int>(buttons.size());
  return n >= 2 && std::all_of(buttons.begin(), buttons.end(),
                               [n](const RatioButton& b) { return b.value >= -1 && b.value < n; });
}

int RatioButtonsControl::IndexOf(size_t button) const
{
  const int value = mButtons[button].value;
  return value == -1 ? static_cast<int>(button) : value;
}

IRECT RatioButtonsControl::ButtonRect(size_t button) const
{
  // Widths may differ, so the left edge is summed over the buttons before this one: with widths of
  // 44 and a gap of 6, button 2 starts 100 units in.
  float x = mRECT.L;
  for (size_t i = 0; i < button; ++i)
    x += mButtons[i].width + mGap;
  return IRECT(x, mRECT.T, x + mButtons[button].width, mRECT.B);
}

void RatioButtonsControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  const size_t n = mButtons.size();
  for (size_t i = 0; i < n; ++i)
    if (ButtonRect(i).Contains(x, y))
    {
      // With five buttons, index 3 becomes 3 / 4 = 0.75, and Draw gets 0.75 * 4 + 0.5 = 3.5, cut
      // to 3. A valid row has at least two buttons, so the divisor is not 0.
      SetValue(static_cast<double>(IndexOf(i)) / static_cast<double>(n - 1));
      SetDirty(true);
      return;
    }
}

void RatioButtonsControl::Draw(IGraphics& g)
{
  if (mButtons.empty())
    return;
  const int last = static_cast<int>(mButtons.size()) - 1;
  const int sel = std::clamp(static_cast<int>(GetValue() * last + 0.5), 0, last);
  const float r = mRECT.H() / 2.f;
  for (size_t i = 0; i < mButtons.size(); ++i)
  {
    const IRECT button = ButtonRect(i);
    const bool selected = IndexOf(i) == sel;
    if (selected)
      g.FillRoundRect(mAccentFillColor, button, r, &mBlend);
    // Half a unit inwards keeps the outline, 1 wide, inside the button.
    g.DrawRoundRect(selected ? mAccentColor : mOutlineColor, button.GetPadded(-0.5f), r, &mBlend, 1.f);
    g.DrawText(mButtonText.WithFGColor(selected ? mSelectedTextColor : mTextColor), mButtons[i].label.c_str(),
               button, &mBlend);
  }
}
} // namespace skelvane
