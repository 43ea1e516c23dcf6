#pragma once
// A row of rounded buttons for a choice parameter, one per choice; the selected one is filled and
// outlined in the accent. Each button stands for a choice index of its own, so a row may show the
// choices in another order than their indexes.
#include <string>
#include <vector>

#include "IControl.h"

namespace skelvane
{
struct RatioButton
{
  std::string label;
  float width = 0.f; // design units
  int value = -1;    // the choice index it stands for; -1: its own position in the row
};

// A row must hold at least two buttons whose indexes all lie below the number of buttons. A row that
// breaks this is refused when the control is made: it then draws nothing and ignores presses.
class RatioButtonsControl : public iplug::igraphics::IControl
{
public:
  RatioButtonsControl(const iplug::igraphics::IRECT& bounds, int paramIdx, std::vector<RatioButton> buttons,
                      const iplug::igraphics::IText& text, const iplug::igraphics::IColor& accent, float gap);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

private:
  static bool IsValidRow(const std::vector<RatioButton>& buttons);
  int IndexOf(size_t button) const;
  iplug::igraphics::IRECT ButtonRect(size_t button) const;

  std::vector<RatioButton> mButtons;
  iplug::igraphics::IText mButtonText;
  iplug::igraphics::IColor mAccentColor;
  iplug::igraphics::IColor mAccentFillColor;
  iplug::igraphics::IColor mOutlineColor{64, 250, 250, 250};
  iplug::igraphics::IColor mSelectedTextColor{255, 250, 250, 250};
  iplug::igraphics::IColor mTextColor{107, 250, 250, 250};
  float mGap;
};
} // namespace skelvane
