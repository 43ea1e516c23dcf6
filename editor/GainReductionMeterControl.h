#pragma once
// The gain-reduction meter under a compressor block: a horizontal bar that fills from its right edge
// by the shown reduction on a 20 dB scale, a 2 px hold marker at the held reduction, the title
// "GAIN REDUCTION", a readout of the held reduction and a dB scale under the bar. It has no data path
// of its own: the plug-in's idle tick writes the four public fields and marks it dirty [ui-thread].
// It ignores the mouse.
#include <chrono>
#include <optional>

#include "IControl.h"
#include "IText.h"
#include "MeterText.h"

namespace skelvane
{
class GainReductionMeterControl : public iplug::igraphics::IControl
{
public:
  // bounds holds the texts above and below the bar; all drawing is placed relative to bar.
  GainReductionMeterControl(const iplug::igraphics::IRECT& bounds, const iplug::igraphics::IRECT& bar,
                            const iplug::igraphics::IText& titleText,
                            const iplug::igraphics::IText& valueText,
                            const iplug::igraphics::IText& scaleText);

  void Draw(iplug::igraphics::IGraphics& g) override;
  // The idle tick moved the fields below: redraws the bar when its fill or hold marker changed pixels,
  // the readout when its text changed, nothing when no pixel changed.
  void SetValuesDirty();
  // Any other redraw request redraws the whole meter.
  void SetDirty(bool triggerAction = true, int valIdx = iplug::kNoValIdx) override;
  void GetDirtyRects(std::vector<iplug::igraphics::IRECT>& rects) override;

private:
  // What a draw puts on screen, as far as the fields change it.
  struct Appearance
  {
    iplug::igraphics::IRECT fill; // on whole pixels (empty: none)
    iplug::igraphics::IRECT hold; // on whole pixels (empty: none)
    MeterText readout;
  };
  Appearance CurrentAppearance(float scale) const;
  iplug::igraphics::IRECT TitleRow() const;
  // Where the readout's text may put pixels.
  iplug::igraphics::IRECT ReadoutInk(const MeterText& readout) const;

  iplug::igraphics::IRECT mBarRect;
  iplug::igraphics::IText mTitleText;
  iplug::igraphics::IText mValueText;
  iplug::igraphics::IText mScaleText;
  iplug::igraphics::IColor mBarColor{255, 31, 31, 31};
  iplug::igraphics::IColor mFillColor{235, 250, 250, 250};
  bool mValuesMoved = false;
  bool mWhollyDirty = true;
  std::optional<Appearance> mDrawn; // of the last frame that drew the meter

public:
  // Written by the idle tick, read by Draw.
  float mShownDb = 0.f;     // reduction shown by the bar, dB >= 0
  float mHeldDb = 0.f;      // held maximum reduction, dB: hold marker and readout
  float mHoldSeconds = 0.f; // seconds since the shown value last reached the held one
  std::chrono::steady_clock::time_point mLastUpdate = std::chrono::steady_clock::now();
};
} // namespace skelvane
