/*
 * Both repaint planning and painting go through CurrentAppearance, which turns the shown and held
 * reductions into pixel-snapped rectangles and a readout text. GetDirtyRects compares that result
 * with the one kept from the previous frame and reports just the regions that differ, while Draw
 * computes it afresh and skips whatever the clip misses. A value tick enters through
 * SetValuesDirty after the fields are written; a direct SetDirty call requests the full area.
 */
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
// On the 20 dB scale this is 0.04 dB, so a held value 0.03 dB above the shown one gets no marker.
constexpr float kHoldMarkerMargin = 0.002f; // fraction the held value must exceed the shown one by
constexpr int kScaleMarksDb[] = {0, 3, 6, 10, 20};
constexpr float kInkRoom = 2.f; // how far a text's glyphs may reach beyond its measured box
constexpr const char* kTitle = "GAIN REDUCTION";
} // namespace

GainReductionMeterControl::GainReductionMeterControl(const IRECT& bounds, const IRECT& bar,
                                                     const IText& titleText, const IText& valueText,
                                                     const IText& scaleText)
    : IControl(bounds), mBarRect(bar), mTitleText(titleText), mValueText(valueText), mScaleText(scaleText)
{
  SetIgnoreMouse(true);
}

GainReductionMeterControl::Appearance GainReductionMeterControl::CurrentAppearance(float scale) const
{
  const IRECT& bar = mBarRect;
  Appearance a;
  // A value that is not a number stays NaN through the clamp and fails both comparisons: no fill and
  // no hold marker.
  const float f = std::clamp(mShownDb / kScaleDb, 0.f, 1.f);
  // The fill grows leftward: 5 dB gives f = 0.25, which on a 200-unit bar covers the rightmost 50
  // units.
  if (f > 0.f)
    a.fill = IRECT(bar.R - bar.W() * f, bar.T, bar.R, bar.B).GetPixelSnapped(scale);
  const float h = std::clamp(mHeldDb / kScaleDb, 0.f, 1.f);
  if (h > f + kHoldMarkerMargin)
  {
    const float x = bar.R - bar.W() * h;
    a.hold = IRECT(x - 1.f, bar.T, x + 1.f, bar.B).GetPixelSnapped(scale);
  }
  // Rectangles without area become the default one, so two invisible results at different
  // positions compare equal in GetDirtyRects and cause no redraw.
  a.fill = a.fill.HasNoArea() ? IRECT() : a.fill;
  a.hold = a.hold.HasNoArea() ? IRECT() : a.hold;
  a.readout = GainReductionReadout(mHeldDb);
  return a;
}

IRECT GainReductionMeterControl::TitleRow() const
{
  return IRECT(mBarRect.L + 10.f, mBarRect.T - 19.f, mBarRect.R + 10.f, mBarRect.T - 5.f);
}

IRECT GainReductionMeterControl::ReadoutInk(const MeterText& readout) const
{
  IRECT box(mBarRect.L, mBarRect.T - 19.f, mBarRect.R, mBarRect.T - 5.f);
  // Measuring shrinks the box from the full row to the right-aligned text; with no graphics
  // context the whole row stands in for it.
  if (IGraphics* ui = GetUI())
    ui->MeasureText(mValueText.WithAlign(EAlign::Far), readout.Get(), box);
  return box.GetPadded(kInkRoom);
}

void GainReductionMeterControl::SetValuesDirty()
{
  // The flag is up only during this call, which is how SetDirty tells a value tick from other
  // requests.
  mValuesMoved = true;
  SetDirty(false);
  mValuesMoved = false;
}

void GainReductionMeterControl::SetDirty(bool triggerAction, int valIdx)
{
  // Once set, this stays set until GetDirtyRects clears it, so a later value tick cannot narrow a
  // pending full redraw.
  mWhollyDirty = mWhollyDirty || !mValuesMoved;
  IControl::SetDirty(triggerAction, valIdx);
}

void GainReductionMeterControl::GetDirtyRects(std::vector<IRECT>& rects)
{
  if (!GetUI())
  {
    rects.push_back(mRECT);
    return;
  }
  Appearance now = CurrentAppearance(GetUI()->GetTotalScale());
  if (mWhollyDirty || !mDrawn)
    rects.push_back(mRECT);
  else
  {
    // The old text's area is included because a shorter new text, such as one going from 10.0 to
    // 9.9, would leave the old leftmost glyph behind.
    if (now.readout.View() != mDrawn->readout.View())
      rects.push_back(ReadoutInk(now.readout).Union(ReadoutInk(mDrawn->readout)));
    // A hold marker at the bar's left end reaches a unit beyond it.
    if (now.fill != mDrawn->fill || now.hold != mDrawn->hold)
      rects.push_back(mBarRect.Union(now.hold).Union(mDrawn->hold));
  }
  // Stored even when no region was reported, so the next comparison starts from this state.
  mDrawn = now;
  mWhollyDirty = false;
}

void GainReductionMeterControl::Draw(IGraphics& g)
{
  const IRECT& bar = mBarRect;
  const Appearance a = CurrentAppearance(g.GetTotalScale());
  if (g.ClipMeets(bar.Union(a.hold)))
  {
    g.FillRect(mBarColor, bar, &mBlend);
    if (!a.fill.HasNoArea())
      g.FillRect(mFillColor, a.fill, &mBlend);
    if (!a.hold.HasNoArea())
      g.FillRect(mFillColor, a.hold, &mBlend);
  }

  // The texts are drawn only where the part being redrawn reaches their glyphs.
  const IText title = mTitleText.WithAlign(EAlign::Near);
  // The row test comes first to avoid measuring the title when the clip is nowhere near it.
  if (IRECT titleInk = TitleRow(); g.ClipMeets(titleInk))
  {
    g.MeasureText(title, kTitle, titleInk);
    if (g.ClipMeets(titleInk.GetPadded(kInkRoom)))
      g.DrawText(title, kTitle, TitleRow(), &mBlend);
  }
  if (g.ClipMeets(ReadoutInk(a.readout)))
    g.DrawText(mValueText.WithAlign(EAlign::Far), a.readout.Get(),
               IRECT(bar.L, bar.T - 19.f, bar.R, bar.T - 5.f), &mBlend);

  for (int mark : kScaleMarksDb)
  {
    // Marks run right to left like the fill: 0 sits at the right edge, 10 in the middle and 20 at
    // the left edge.
    const float x = bar.R - bar.W() * static_cast<float>(mark) / kScaleDb;
    const IRECT box(x - 12.f, bar.B + 4.f, x + 12.f, bar.B + 15.f);
    if (g.ClipMeets(box.GetPadded(kInkRoom)))
      g.DrawText(mScaleText, GainReductionScaleLabel(mark).Get(), box, &mBlend);
  }
}
} // namespace skelvane
