#pragma once
// The gain-reduction meter under a compressor block: a horizontal bar that fills from its right edge
// by the shown reduction on a 20 dB scale, a 2 px hold marker at the held reduction, the title
// "GAIN REDUCTION", a readout of the held reduction and a dB scale under the bar. It has no data path
// of its own: the plug-in's idle tick writes the four public fields and marks it dirty [ui-thread].
// It ignores the mouse.
#include <chrono>

#include "IControl.h"
#include "IText.h"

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

private:
  iplug::igraphics::IRECT mBarRect;
  iplug::igraphics::IText mTitleText;
  iplug::igraphics::IText mValueText;
  iplug::igraphics::IText mScaleText;
  iplug::igraphics::IColor mBarColor{255, 31, 31, 31};
  iplug::igraphics::IColor mFillColor{235, 250, 250, 250};

public:
  // Written by the idle tick, read by Draw.
  float mShownDb = 0.f;     // reduction shown by the bar, dB >= 0
  float mHeldDb = 0.f;      // held maximum reduction, dB: hold marker and readout
  float mHoldSeconds = 0.f; // seconds since the shown value last reached the held one
  std::chrono::steady_clock::time_point mLastUpdate = std::chrono::steady_clock::now();
};
} // namespace skelvane
