#pragma once
// The value box under a knob: the parameter's display text and unit ("+3.5 dB"), brighter while the
// mouse is over it. A left click opens a text entry holding the value; the typed text goes through the
// parser, and a finite number becomes the parameter's value (clamped to its range) inside one host edit.
// Text the parser refuses changes nothing.
#include <functional>
#include <optional>

#include "IControls.h"

namespace skelvane
{
// Turns typed text into a plain parameter value; none when the text holds no number.
using ValueEntryParser = std::function<std::optional<double>(const char*)>;

// The value boxes' parser: the lenient typed-number grammar over the whole text.
std::optional<double> ParseValueEntryText(const char* text);

class ValueEntryControl : public iplug::igraphics::ICaptionControl
{
public:
  ValueEntryControl(const iplug::igraphics::IRECT& bounds, int paramIdx, const iplug::igraphics::IText& text,
                    const iplug::igraphics::IColor& hoverColor, ValueEntryParser parser);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnTextEntryCompletion(const char* str, int valIdx) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

private:
  iplug::igraphics::IColor mNormalColor;
  iplug::igraphics::IColor mHoverColor;
  ValueEntryParser mParser;
};
} // namespace skelvane
