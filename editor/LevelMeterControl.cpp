#include "LevelMeterControl.h"

namespace skelvane
{
using namespace iplug::igraphics;

LevelMeterControl::LevelMeterControl(const IRECT& bounds, const IVStyle& style, float readoutHeight, float barWidth,
                                     const IText& readoutText, const IText& scaleText, float lowDb, float highDb,
                                     int scaleSide)
  : IVPeakAvgMeterControl<1>(bounds, "", style, EDirection::Vertical, EResponse::Log, lowDb, highDb, {}),
    mReadoutHeight(readoutHeight), mBarWidth(barWidth), mReadoutText(readoutText), mScaleText(scaleText),
    mScaleSide(scaleSide)
{
  SetIgnoreMouse(true);
}

void LevelMeterControl::Draw(IGraphics& g) { IVPeakAvgMeterControl<1>::Draw(g); }

void LevelMeterControl::DrawPeak(IGraphics& g, const IRECT& r, int chIdx, bool aboveBaseValue)
{
  IVPeakAvgMeterControl<1>::DrawPeak(g, r, chIdx, aboveBaseValue);
}

void LevelMeterControl::MakeTrackRects(const IRECT& bounds) { IVPeakAvgMeterControl<1>::MakeTrackRects(bounds); }

void LevelMeterControl::DrawScale(IGraphics&, const IRECT&) {}

float LevelMeterControl::PeakDb() const { return GetLowRangeDB(); }
} // namespace skelvane
