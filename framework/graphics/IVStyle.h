#pragma once
// The look of the vector controls (knob, meters): colour roles, what is shown, and proportions.
#include <array>

#include "IText.h"

namespace iplug
{
namespace igraphics
{
// Colour roles of a vector control.
enum EVColor
{
  kBG = 0, // background of the whole control
  kFG,     // foreground: knob body, meter level
  kPR,     // foreground while pressed
  kFR,     // frame, pointer, peak line
  kHL,     // highlight: knob body under the mouse, meter track background
  kSH,     // shadow
  kX1,     // extra 1: a knob's value arc
  kX2,     // extra 2
  kX3,     // extra 3
  kNumVColors
};

struct IVColorSpec
{
  std::array<IColor, kNumVColors> mColors{DEFAULT_BGCOLOR, DEFAULT_FGCOLOR, DEFAULT_PRCOLOR,
                                          DEFAULT_FRCOLOR, DEFAULT_HLCOLOR, DEFAULT_SHCOLOR,
                                          DEFAULT_X1COLOR, DEFAULT_X2COLOR, DEFAULT_X3COLOR};
  const IColor& GetColor(EVColor c) const { return mColors[static_cast<size_t>(c)]; }
  void SetColor(EVColor c, const IColor& color) { mColors[static_cast<size_t>(c)] = color; }
};

struct IVStyle
{
  bool hideCursor = true;   // kept with the style; this editor always leaves the cursor visible
  bool showLabel = true;    // the label row above the widget
  bool showValue = true;    // the value row below the widget
  bool drawFrame = true;    // a frame around the widget
  bool drawShadows = true;  // a shadow below the widget
  float roundness = 0.f;    // corner radius as a fraction of half the shorter side
  float frameThickness = 1.f;
  float shadowOffset = 3.f;
  float widgetFrac = 1.f;   // the widget's share of the room left by label and value (0..1)
  IVColorSpec colorSpec;
  IText labelText = IText(14.f, DEFAULT_TEXT_FGCOLOR, nullptr, EAlign::Center, EVAlign::Top);
  IText valueText = IText(14.f, DEFAULT_TEXT_FGCOLOR, nullptr, EAlign::Center, EVAlign::Bottom);

  IVStyle WithColor(EVColor role, const IColor& color) const
  {
    IVStyle s = *this;
    s.colorSpec.SetColor(role, color);
    return s;
  }
  IVStyle WithHideCursor(bool v) const
  {
    IVStyle s = *this;
    s.hideCursor = v;
    return s;
  }
  IVStyle WithShowLabel(bool v) const
  {
    IVStyle s = *this;
    s.showLabel = v;
    return s;
  }
  IVStyle WithShowValue(bool v) const
  {
    IVStyle s = *this;
    s.showValue = v;
    return s;
  }
  IVStyle WithDrawFrame(bool v) const
  {
    IVStyle s = *this;
    s.drawFrame = v;
    return s;
  }
  IVStyle WithDrawShadows(bool v) const
  {
    IVStyle s = *this;
    s.drawShadows = v;
    return s;
  }
  IVStyle WithWidgetFrac(float v) const
  {
    IVStyle s = *this;
    s.widgetFrac = v;
    return s;
  }
  IVStyle WithLabelText(const IText& t) const
  {
    IVStyle s = *this;
    s.labelText = t;
    return s;
  }
  IVStyle WithValueText(const IText& t) const
  {
    IVStyle s = *this;
    s.valueText = t;
    return s;
  }
};

inline const IVStyle DEFAULT_STYLE{};
} // namespace igraphics
} // namespace iplug
