#include "GainReductionMeterControl.h"

#include "IGraphics.h"

namespace skelvane
{
using namespace iplug::igraphics;

GainReductionMeterControl::GainReductionMeterControl(const IRECT& bounds, const IRECT& bar, const IText& titleText,
                                                     const IText& valueText, const IText& scaleText)
  : IControl(bounds), mBarRect(bar), mTitleText(titleText), mValueText(valueText), mScaleText(scaleText)
{
  SetIgnoreMouse(true);
}

void GainReductionMeterControl::Draw(IGraphics& g) { g.FillRect(mBarColor, mBarRect, &mBlend); }
} // namespace skelvane
