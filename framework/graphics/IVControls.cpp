/*
 * Lays out and draws the styled controls and turns mouse input on a knob into values. OnResize
 * calls MakeRects to split the control's rectangle into label, value and widget bounds; drawing
 * reads those stored rectangles, so layout has to run first. A knob changes its value in the drag
 * and wheel handlers and derives its pointer and arc from it when drawn. Tracks have no mouse
 * handling here and fill from a base value.
 */
#include "IVControls.h"

#include "IParam.h"

namespace iplug
{
namespace igraphics
{
// ---- IVectorBase ----

IVectorBase::IVectorBase(IControl& control, const IVStyle& style, const char* label)
  : mControl(control), mStyle(style), mLabelStr(label ? label : "")
{
}

void IVectorBase::SetStyle(const IVStyle& style)
{
  // Text sizes, widgetFrac and the show flags feed MakeRects, so a new style needs a fresh layout,
  // not just a redraw.
  mStyle = style;
  mControl.OnResize();
  mControl.SetDirty(false);
}

void IVectorBase::SetColor(EVColor role, const IColor& color)
{
  mStyle.colorSpec.SetColor(role, color);
  mControl.SetDirty(false);
}

void IVectorBase::SetLabelStr(const char* str)
{
  mLabelStr = str ? str : "";
  mControl.OnResize();
  mControl.SetDirty(false);
}

void IVectorBase::SetValueStr(const char* str)
{
  mValueStr = str ? str : "";
  mControl.SetDirty(false);
}

IRECT IVectorBase::MakeRects(const IRECT& parent)
{
  IRECT rest = parent;
  // Cleared first because DrawLabel and DrawValue skip a rectangle without area; a row that is
  // switched off must not keep its old bounds.
  mLabelBounds = mValueBounds = IRECT();
  if (mStyle.showLabel && !mLabelStr.empty())
  {
    // A 16-unit text gets a 20-unit row; the value row is then cut from what the label leaves.
    const float h = mStyle.labelText.mSize * 1.25f;
    mLabelBounds = rest.GetFromTop(h);
    rest = rest.GetReducedFromTop(h);
  }
  if (mStyle.showValue && !mValueInWidget)
  {
    const float h = mStyle.valueText.mSize * 1.25f;
    mValueBounds = rest.GetFromBottom(h);
    rest = rest.GetReducedFromBottom(h);
  }
  const float f = std::clamp(mStyle.widgetFrac, 0.f, 1.f);
  mWidgetBounds = rest.GetCentredInside(rest.W() * f, rest.H() * f);
  if (mStyle.showValue && mValueInWidget)
    mValueBounds = mWidgetBounds;
  return mWidgetBounds;
}

void IVectorBase::DrawBackground(IGraphics& g, const IRECT& r) const
{
  if (!GetColor(kBG).IsTransparent())
    g.FillRect(GetColor(kBG), r, &mControl.GetBlend());
}

void IVectorBase::DrawLabel(IGraphics& g) const
{
  if (!mLabelBounds.HasNoArea())
    g.DrawText(mStyle.labelText, mLabelStr.c_str(), mLabelBounds, &mControl.GetBlend());
}

void IVectorBase::DrawValue(IGraphics& g) const
{
  if (!mValueBounds.HasNoArea())
    g.DrawText(mStyle.valueText, mValueStr.c_str(), mValueBounds, &mControl.GetBlend());
}

// ---- IKnobControlBase ----

IKnobControlBase::IKnobControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing)
  : IControl(bounds, paramIdx), mDirection(direction), mGearing(gearing)
{
}

void IKnobControlBase::OnMouseDown(float, float, const IMouseMod&)
{
  mMouseDown = true;
  mDragValue = GetValue();
  SetDirty(false);
}

void IKnobControlBase::OnMouseUp(float, float, const IMouseMod&)
{
  mMouseDown = false;
  SetDirty(false);
}

void IKnobControlBase::OnMouseDrag(float, float, float dX, float dY, const IMouseMod& mod)
{
  // Y grows downwards, so an upward drag has a negative dY, negated here to raise the value.
  const double along = mDirection == EDirection::Vertical ? -dY : dX;
  // With the default gearing the full range takes 50 x 4 = 200 units, so 20 units move the value
  // by 0.1, or by 0.01 with Shift or Control. A gearing of zero or less falls back to the default,
  // which keeps the divisor positive.
  const double range = kKnobDragUnits * (mGearing > 0. ? mGearing : DEFAULT_GEARING) * (mod.S || mod.C ? 10. : 1.);
  mDragValue += along / range;
  // Only the copy is clamped: after overshooting to 1.1, the drag must come back by 0.1 before the
  // value leaves 1.
  const double v = std::clamp(mDragValue, 0., 1.);
  if (v == GetValue())
    return;
  SetValue(v);
  SetDirty(true);
}

void IKnobControlBase::OnMouseWheel(float, float, const IMouseMod& mod, float delta)
{
  const double v = std::clamp(GetValue() + delta * kKnobWheelStep * (mod.S || mod.C ? 0.1 : 1.), 0., 1.);
  // At an end of the range the clamped value is unchanged, so nothing is set or marked dirty.
  if (v == GetValue())
    return;
  SetValue(v);
  SetDirty(true);
}

// ---- IVKnobControl ----

IVKnobControl::IVKnobControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                             bool valueIsEditable, bool valueInWidget, float a1, float a2, float aAnchor,
                             EDirection direction, double gearing, float trackSize)
  : IKnobControlBase(bounds, paramIdx, direction, gearing), IVectorBase(*this, style, label), mAngle1(a1),
    mAngle2(a2), mAnchorAngle(aAnchor), mTrackSize(trackSize), mValueIsEditable(valueIsEditable)
{
  mValueInWidget = valueInWidget;
}

void IVKnobControl::OnResize()
{
  MakeRects(mRECT);
  SetDirty(false);
}

void IVKnobControl::Draw(IGraphics& g)
{
  DrawBackground(g, mRECT);
  DrawWidget(g);
  DrawLabel(g);
  if (mStyle.showValue)
  {
    const IParam* param = GetParam();
    WDL_String display;
    if (param)
      param->GetDisplay(GetValue(), true, display);
    // Refreshed on each draw that shows the value, so text given to SetValueStr is replaced, and
    // without a parameter it becomes empty.
    mValueStr = display.Get();
    DrawValue(g);
  }
}

// Half the stroke lies on either side of this radius, so the arc's outer edge meets the widget's
// sides: width 60 and track 2 give 29.
float IVKnobControl::GetTrackRadius() const { return 0.5f * mWidgetBounds.W() - 0.5f * mTrackSize; }

// Leaves a 3-unit gap inside the track, 29 - 1 - 3 = 25 for the same knob, and stays at least 1 in
// a tiny widget.
float IVKnobControl::GetBodyRadius() const { return std::max(1.f, GetTrackRadius() - 0.5f * mTrackSize - 3.f); }

void IVKnobControl::DrawWidget(IGraphics& g)
{
  const float cx = mWidgetBounds.MW(), cy = mWidgetBounds.MH();
  const float angle = GetAngle();
  DrawIndicatorTrack(g, angle, cx, cy, GetTrackRadius());
  const float r = GetBodyRadius();
  if (mStyle.drawShadows)
    g.FillCircle(GetColor(kSH), cx + mStyle.shadowOffset, cy + mStyle.shadowOffset, r, &mBlend);
  g.FillCircle(GetColor(mMouseDown ? kPR : kFG), cx, cy, r, &mBlend);
  if (mMouseIsOver && !mMouseDown)
    g.FillCircle(GetColor(kHL), cx, cy, r, &mBlend);
  if (mStyle.drawFrame)
    g.DrawCircle(GetColor(kFR), cx, cy, r, &mBlend, mStyle.frameThickness);
  DrawPointer(g, angle, cx, cy, r);
}

void IVKnobControl::DrawIndicatorTrack(IGraphics& g, float angle, float cx, float cy, float radius)
{
  // The ends are ordered because the value may lie below the anchor: anchor 0 and angle -60 draw
  // from -60 to 0.
  if (mTrackSize > 0.f)
    g.DrawArc(GetColor(kX1), cx, cy, radius, std::min(angle, mAnchorAngle), std::max(angle, mAnchorAngle), &mBlend,
              mTrackSize);
}

void IVKnobControl::DrawPointer(IGraphics& g, float angle, float cx, float cy, float radius)
{
  // cos and sin put 0 at the right, knob angles at the top, hence the 90 degrees: angle 0 gives c
  // = 0, s = -1, a pointer straight up.
  const float a = (angle - 90.f) * 3.14159265f / 180.f;
  const float c = std::cos(a), s = std::sin(a);
  g.DrawLine(GetColor(kFR), cx + 0.35f * radius * c, cy + 0.35f * radius * s, cx + 0.85f * radius * c,
             cy + 0.85f * radius * s, &mBlend, std::max(1.5f, mTrackSize));
}

void IVKnobControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // A press on the value text opens the entry and returns before the base handler, so the knob
  // isn't drawn as pressed.
  if (mValueIsEditable && mStyle.showValue && mValueBounds.Contains(x, y) && GetUI() && GetParam())
  {
    WDL_String display;
    GetParam()->GetDisplay(GetValue(), true, display);
    GetUI()->CreateTextEntry(*this, mStyle.valueText, mValueBounds, display.Get(), 0);
    return;
  }
  IKnobControlBase::OnMouseDown(x, y, mod);
}

void IVKnobControl::OnMouseUp(float x, float y, const IMouseMod& mod) { IKnobControlBase::OnMouseUp(x, y, mod); }

// ---- IVTrackControlBase ----

IVTrackControlBase::IVTrackControlBase(const IRECT& bounds, const char* label, const IVStyle& style, int nTracks,
                                       EDirection direction, float baseValue)
  : IControl(bounds, std::vector<int>(static_cast<size_t>(std::max(1, nTracks)), kNoParameter)),
    IVectorBase(*this, style, label), mDirection(direction), mBaseValue(baseValue)
{
}

void IVTrackControlBase::OnResize()
{
  MakeTrackRects(MakeRects(mRECT));
  SetDirty(false);
}

void IVTrackControlBase::MakeTrackRects(const IRECT& bounds)
{
  mTrackBounds.clear();
  const int n = NTracks();
  for (int i = 0; i < n; ++i)
  {
    IRECT t;
    if (mDirection == EDirection::Vertical)
    {
      const float w = bounds.W() / n;
      t = IRECT(bounds.L + w * i, bounds.T, bounds.L + w * (i + 1), bounds.B);
      // Each inner edge gives up half the padding and the outer edges none: two tracks in width
      // 100 with padding 4 span 0 to 48 and 52 to 100.
      t = t.GetPadded(i > 0 ? -0.5f * mTrackPadding : 0.f, 0.f, i < n - 1 ? -0.5f * mTrackPadding : 0.f, 0.f);
    }
    else
    {
      const float h = bounds.H() / n;
      t = IRECT(bounds.L, bounds.T + h * i, bounds.R, bounds.T + h * (i + 1));
      t = t.GetPadded(0.f, i > 0 ? -0.5f * mTrackPadding : 0.f, 0.f, i < n - 1 ? -0.5f * mTrackPadding : 0.f);
    }
    mTrackBounds.push_back(t);
  }
}

IRECT IVTrackControlBase::TrackSpan(const IRECT& track, float from, float to) const
{
  // The two positions may come in either order; equal ones give a rectangle of zero thickness,
  // which the marker and peak lines use as their end points.
  const float a = std::clamp(std::min(from, to), 0.f, 1.f), b = std::clamp(std::max(from, to), 0.f, 1.f);
  // Position 0 is at the bottom: on a track from T = 0 to B = 200, the span 0 to 0.25 covers y 150
  // to 200.
  if (mDirection == EDirection::Vertical)
    return IRECT(track.L, track.B - track.H() * b, track.R, track.B - track.H() * a);
  return IRECT(track.L + track.W() * a, track.T, track.L + track.W() * b, track.B);
}

void IVTrackControlBase::DrawTrackBackground(IGraphics& g, const IRECT& r, int)
{
  g.FillRect(GetColor(kHL), r, &mBlend);
}

void IVTrackControlBase::DrawTrackHandle(IGraphics& g, const IRECT& r, int chIdx, bool)
{
  // On whole pixels, so that the level's edge is crisp at any scale.
  const IRECT fill =
    TrackSpan(r, mBaseValue, static_cast<float>(GetValue(chIdx))).GetPixelSnapped(g.GetTotalScale());
  if (!fill.HasNoArea())
    g.FillRect(GetColor(kFG), fill, &mBlend);
}

void IVTrackControlBase::DrawTrack(IGraphics& g, const IRECT& r, int chIdx)
{
  const bool above = GetValue(chIdx) > mBaseValue;
  DrawTrackBackground(g, r, chIdx);
  // The handle goes over the background, and DrawPeak comes last so that an override's line stays
  // visible on top of the bar.
  DrawTrackHandle(g, r, chIdx, above);
  DrawPeak(g, r, chIdx, above);
}

void IVTrackControlBase::DrawWidget(IGraphics& g)
{
  // Loops over the stored rectangles, so nothing is drawn until MakeTrackRects has filled them.
  for (int i = 0; i < static_cast<int>(mTrackBounds.size()); ++i)
    DrawTrack(g, mTrackBounds[static_cast<size_t>(i)], i);
}
} // namespace igraphics
} // namespace iplug
