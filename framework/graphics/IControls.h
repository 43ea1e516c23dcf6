#pragma once
// Stock controls: a filled panel, a text label, a caption showing a parameter's value, an SVG image.
#include <string>

#include "IControl.h"
#include "ISVG.h"

namespace iplug
{
namespace igraphics
{
// A rectangle filled with a solid colour, optionally framed (1 unit, black). Ignores nothing by itself:
// call SetIgnoreMouse(true) for a panel that must not take clicks.
class IPanelControl : public IControl
{
public:
  IPanelControl(const IRECT& bounds, const IPattern& pattern, bool drawFrame = false);
  void Draw(IGraphics& g) override;
  // An opaque colour drawn with the default blend at full weight.
  bool IsOpaque() const override;
  void SetPattern(const IPattern& pattern);
  const IPattern& GetPattern() const { return mPattern; }

private:
  IPattern mPattern;
  bool mDrawFrame;
};

// One line of text in its rectangle (clipped to it) over an optional background colour. With setBoundsBasedOnStr the
// rectangle shrinks to the measured text (when attached).
class ITextControl : public IControl
{
public:
  ITextControl(const IRECT& bounds, const char* str = "", const IText& text = DEFAULT_TEXT,
               const IColor& bgColor = DEFAULT_BGCOLOR, bool setBoundsBasedOnStr = false);
  // A text wider than the control ends in "…" at a character boundary.
  void Draw(IGraphics& g) override;
  void OnResize() override;
  void SetText(const IText& text) override;
  // Sets the text; requests a redraw only when it changed.
  virtual void SetStr(const char* str);
  const char* GetStr() const { return mStr.c_str(); }
  void SetBoundsBasedOnStr();

protected:
  // str fitted into the control's width; cached by text and width.
  const std::string& FittedStr(IGraphics& g, const std::string& str);

  std::string mStr;
  IColor mBGColor;
  bool mSetBoundsBasedOnStr;

private:
  std::string mFitStr;
  std::string mFitResult;
  float mFitWidth = -1.f;
};

// Shows the bound parameter's display text for its current value, followed by a space and the
// parameter's unit label when showParamLabel is set and the label is not empty. While this control's
// own text entry is open, only the background is drawn. A left press opens a text entry for value 0,
// which the framework converts through the parameter.
class ICaptionControl : public ITextControl
{
public:
  ICaptionControl(const IRECT& bounds, int paramIdx, const IText& text = DEFAULT_TEXT,
                  const IColor& bgColor = DEFAULT_BGCOLOR, bool showParamLabel = true);
  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  // The text the caption shows for the current value.
  std::string GetDisplayText() const;

protected:
  bool mShowParamLabel;
};

// An SVG scaled into the control's rectangle.
class ISVGControl : public IControl
{
public:
  ISVGControl(const IRECT& bounds, const ISVG& svg);
  void Draw(IGraphics& g) override;
  void SetSVG(const ISVG& svg);

private:
  ISVG mSVG;
};
} // namespace igraphics
} // namespace iplug
