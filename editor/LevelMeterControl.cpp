#include "LevelMeterControl.h"

#include <algorithm>
#include <cmath>

#include "MeterText.h"

namespace skelvane
{
using namespace iplug::igraphics;

namespace
{
constexpr float kScaleWidth = 20.f; // room beside the bar for ticks and labels
constexpr float kReadoutHalfWidth = 40.f;
constexpr float kPeakMarkerFrac = 0.12f; // marker height as a share of the bar width
constexpr int kScaleMarksDb[] = {0, -12, -24, -36, -48};
constexpr float kLabelInkRoom = 2.f;     // how far a label's glyphs may reach beyond its box

// A 1-unit line at design height y moved to the middle of a pixel row (or onto a row boundary when
// the line is an even number of pixels thick), so that it is drawn crisp at any scale.
float SnapLineY(float y, float scale)
{
  const float px = std::max(1.f, std::round(scale));
  const float offset = static_cast<int>(px) % 2 ? 0.5f : 0.f;
  return (std::round(y * scale - offset) + offset) / scale;
}
// What differs between two level fills that share their sides and their bottom (the rows between their
// tops), or the one that exists; whole rectangles when they do not line up.
IRECT ChangedRows(const IRECT& before, const IRECT& after)
{
  if (before.HasNoArea())
    return after;
  if (after.HasNoArea())
    return before;
  if (before.L != after.L || before.R != after.R || before.B != after.B)
    return before.Union(after);
  return IRECT(before.L, std::min(before.T, after.T), before.R, std::max(before.T, after.T));
}
} // namespace

LevelMeterControl::LevelMeterControl(const IRECT& bounds, const IVStyle& style, float readoutHeight,
                                     float barWidth, const IText& readoutText, const IText& scaleText,
                                     float lowDb, float highDb, int scaleSide)
    : IVPeakAvgMeterControl<1>(bounds, "", style, EDirection::Vertical, EResponse::Log, lowDb, highDb, {}),
      mReadoutHeight(readoutHeight), mBarWidth(barWidth), mReadoutText(readoutText), mScaleText(scaleText),
      mScaleSide(scaleSide)
{
  SetIgnoreMouse(true);
}

void LevelMeterControl::OnMsgFromDelegate(int msgTag, int dataSize, const void* data)
{
  mInMessage = true;
  IVPeakAvgMeterControl<1>::OnMsgFromDelegate(msgTag, dataSize, data);
  mInMessage = false;
}

void LevelMeterControl::SetDirty(bool triggerAction, int valIdx)
{
  mWhollyDirty = mWhollyDirty || !mInMessage;
  IVPeakAvgMeterControl<1>::SetDirty(triggerAction, valIdx);
}

IRECT LevelMeterControl::ReadoutRow() const
{
  // The readout's box, which a long readout fills beyond the control's sides; it holds the peak marker's
  // top half at the bar's top as well.
  const IRECT& bar = mTrackBounds.front();
  return IRECT(std::min(mRECT.L, bar.MW() - kReadoutHalfWidth), mRECT.T,
               std::max(mRECT.R, bar.MW() + kReadoutHalfWidth), bar.T);
}

IRECT LevelMeterControl::MarkerRect(float scale) const
{
  const float stored = GetPeakValue(0);
  if (!std::isfinite(stored)) // read as no signal, like PeakDb
    return IRECT();
  const float p = std::clamp(stored, 0.f, 1.f);
  if (p < 0.001f)
    return IRECT();
  const IRECT& track = GetTrackBounds(0);
  const float y = track.B - track.H() * p;
  const float half = std::max(1.f, kPeakMarkerFrac * track.W()) / 2.f;
  return IRECT(track.L, y - half, track.R, y + half).GetPixelSnapped(scale);
}

LevelMeterControl::Appearance LevelMeterControl::CurrentAppearance(float scale) const
{
  Appearance a;
  const IRECT level =
      TrackSpan(GetTrackBounds(0), mBaseValue, static_cast<float>(GetValue(0))).GetPixelSnapped(scale);
  a.level = level.HasNoArea() ? IRECT() : level;
  a.marker = MarkerRect(scale);
  const float db = PeakDb();
  a.clip = db >= 0.f;
  a.readout = LevelPeakReadout(db, mLowRangeDB);
  return a;
}

void LevelMeterControl::GetDirtyRects(std::vector<IRECT>& rects)
{
  if (mTrackBounds.empty() || !GetUI())
  {
    rects.push_back(mRECT);
    return;
  }
  Appearance now = CurrentAppearance(GetUI()->GetTotalScale());
  const IRECT& bar = mTrackBounds.front();
  if (mWhollyDirty || !mDrawn)
    rects.push_back(mRECT.Union(ReadoutRow()));
  else
  {
    const bool markerMoved = now.marker != mDrawn->marker || now.clip != mDrawn->clip;
    const bool markerInRow = (!now.marker.HasNoArea() && now.marker.T < bar.T) ||
                             (!mDrawn->marker.HasNoArea() && mDrawn->marker.T < bar.T);
    if (now.readout.View() != mDrawn->readout.View() || now.clip != mDrawn->clip ||
        (markerMoved && markerInRow))
      rects.push_back(ReadoutRow());
    // Of the bar only the rows between the old and the new level and the two markers, in one rectangle
    // (each apart region of a frame costs a clip of its own): nothing else of it changes.
    IRECT bar;
    if (now.level != mDrawn->level)
      bar = ChangedRows(mDrawn->level, now.level);
    if (markerMoved) // within the meter's own area, as every redraw of it
    {
      const IRECT area = mRECT.Union(ReadoutRow());
      bar = bar.Union(mDrawn->marker.Intersect(area)).Union(now.marker.Intersect(area));
    }
    rects.push_back(bar);
  }
  mDrawn = now;
  mWhollyDirty = false;
}

void LevelMeterControl::Draw(IGraphics& g)
{
  if (mTrackBounds.empty()) // not laid out yet
    return;
  const IRECT bar = mTrackBounds.front();
  g.FillRect(mBarColor, bar);
  IVPeakAvgMeterControl<1>::Draw(g);
  // The scale stands beside the bar, and a reading's redraw of the bar alone does not reach it.
  const IRECT around = mRECT.GetPadded(mRECT.W());
  const IRECT scaleSide = mScaleSide == 1 ? IRECT(around.L, around.T, bar.L, around.B)
                                          : IRECT(bar.R, around.T, around.R, around.B);
  if (mScaleSide != 0 && g.ClipMeets(scaleSide))
    DrawScale(g, bar);

  const float cx = bar.MW();
  const IRECT readout(cx - kReadoutHalfWidth, mRECT.T, cx + kReadoutHalfWidth, mRECT.T + mReadoutHeight);
  if (!g.ClipMeets(readout))
    return;
  const float db = PeakDb();
  const IText style = db >= 0.f ? mReadoutText.WithFGColor(mClipColor) : mReadoutText;
  g.DrawText(style, LevelPeakReadout(db, mLowRangeDB).Get(), readout);
}

void LevelMeterControl::DrawPeak(IGraphics& g, const IRECT& /*r*/, int /*chIdx*/, bool /*aboveBaseValue*/)
{
  const IRECT marker = MarkerRect(g.GetTotalScale());
  if (marker.HasNoArea())
    return;
  g.FillRect(PeakDb() >= 0.f ? mClipColor : mPeakColor, marker, &mBlend);
}

void LevelMeterControl::MakeTrackRects(const IRECT& /*bounds*/)
{
  IRECT r = mRECT.GetReducedFromTop(mReadoutHeight);
  if (mScaleSide == 1)
    r.L += kScaleWidth;
  else if (mScaleSide == 2)
    r.R -= kScaleWidth;
  const float cx = r.MW();
  IVPeakAvgMeterControl<1>::MakeTrackRects(IRECT(cx - mBarWidth / 2.f, r.T, cx + mBarWidth / 2.f, r.B));
}

void LevelMeterControl::DrawScale(IGraphics& g, const IRECT& bar)
{
  if (mScaleSide == 0)
    return;
  const bool left = mScaleSide == 1;
  const float range = std::max(1.f, mHighRangeDB - mLowRangeDB);
  const IText style = mScaleText.WithAlign(left ? EAlign::Far : EAlign::Near);
  for (int d : kScaleMarksDb)
  {
    const float y = bar.B - ((static_cast<float>(d) - mLowRangeDB) / range) * bar.H();
    const IRECT box = left ? IRECT(bar.L - 22.f, y - 6.f, bar.L - 6.f, y + 6.f)
                           : IRECT(bar.R + 6.f, y - 6.f, bar.R + 22.f, y + 6.f);
    const float tickY = SnapLineY(y, g.GetTotalScale());
    const IRECT tick = left ? IRECT(bar.L - 5.f, tickY - 0.5f, bar.L - 1.f, tickY + 0.5f)
                            : IRECT(bar.R + 1.f, tickY - 0.5f, bar.R + 5.f, tickY + 0.5f);
    if (!g.ClipMeets(box.GetPadded(kLabelInkRoom).Union(tick)))
      continue; // a mark (tick and label) that the redrawn part does not reach
    if (left)
      g.DrawLine(mTickColor, bar.L - 5.f, tickY, bar.L - 1.f, tickY, nullptr, 1.f);
    else
      g.DrawLine(mTickColor, bar.R + 1.f, tickY, bar.R + 5.f, tickY, nullptr, 1.f);
    g.DrawText(style, MeterText().AppendInt(d).Get(), box);
  }
}

float LevelMeterControl::PeakDb() const
{
  const float p = GetPeakValue(0);
  if (!std::isfinite(p))
    return mLowRangeDB;
  return mLowRangeDB + (mHighRangeDB - mLowRangeDB) * std::clamp(p, 0.f, 1.f);
}
} // namespace skelvane
