#include "GainReductionMeterControl.h"

#include <algorithm>

#include "IGraphics.h"
#include "MeterText.h"

namespace skelvane
{
using namespace iplug::igraphics;

namespace
{
constexpr float kScaleDb = 20.f;            // a full bar
constexpr float kHoldMarkerMargin = 0.002f; // fraction the held value must exceed the shown one by
constexpr int kScaleMarksDb[] = {0, 3, 6, 10, 20};
} // namespace

GainReductionMeterControl::GainReductionMeterControl(const IRECT& bounds, const IRECT& bar,
                                                     const IText& titleText, const IText& valueText,
                                                     const IText& scaleText)
    : IControl(bounds), mBarRect(bar), mTitleText(titleText), mValueText(valueText), mScaleText(scaleText)
{
  SetIgnoreMouse(true);
}

void GainReductionMeterControl::Draw(IGraphics& g)
{
  const IRECT& bar = mBarRect;
  const float scale = g.GetTotalScale();
  g.FillRect(mBarColor, bar, &mBlend);

  // A value that is not a number stays NaN through the clamp and fails both comparisons: no fill and
  // no hold marker.
  const float f = std::clamp(mShownDb / kScaleDb, 0.f, 1.f);
  if (f > 0.f)
    g.FillRect(mFillColor, IRECT(bar.R - bar.W() * f, bar.T, bar.R, bar.B).GetPixelSnapped(scale), &mBlend);
  const float h = std::clamp(mHeldDb / kScaleDb, 0.f, 1.f);
  if (h > f + kHoldMarkerMargin)
  {
    const float x = bar.R - bar.W() * h;
    g.FillRect(mFillColor, IRECT(x - 1.f, bar.T, x + 1.f, bar.B).GetPixelSnapped(scale), &mBlend);
  }

  g.DrawText(mTitleText.WithAlign(EAlign::Near), "GAIN REDUCTION",
             IRECT(bar.L + 10.f, bar.T - 19.f, bar.R + 10.f, bar.T - 5.f), &mBlend);
  g.DrawText(mValueText.WithAlign(EAlign::Far), GainReductionReadout(mHeldDb).Get(),
             IRECT(bar.L, bar.T - 19.f, bar.R, bar.T - 5.f), &mBlend);

  for (int mark : kScaleMarksDb)
  {
    const float x = bar.R - bar.W() * static_cast<float>(mark) / kScaleDb;
    g.DrawText(mScaleText, GainReductionScaleLabel(mark).Get(),
               IRECT(x - 12.f, bar.B + 4.f, x + 12.f, bar.B + 15.f), &mBlend);
  }
}
} // namespace skelvane
