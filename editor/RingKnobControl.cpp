/*
 * Draws a faint ring across the full travel, then lets the framework knob draw its value arc over
 * it at the same centre and radius.
 */
#include "RingKnobControl.h"

namespace skelvane
{
using namespace iplug::igraphics;

namespace
{
constexpr float kMinAngle = -135.f;
constexpr float kMaxAngle = 135.f;
constexpr float kWidgetFrac = 0.92f;
constexpr double kGearing = 4.0;
constexpr float kTrackSize = 2.f;
} // namespace

// The widget fraction of the style passed in is replaced by kWidgetFrac. The value arc is anchored
// by angle, where 0 degrees is the top.
RingKnobControl::RingKnobControl(const IRECT& bounds, int paramIdx, const IVStyle& style, bool centreAnchored,
                                 const IColor& ringColor)
    : IVKnobControl(bounds, paramIdx, "", style.WithWidgetFrac(kWidgetFrac), false, false, kMinAngle,
                    kMaxAngle, centreAnchored ? 0.f : kMinAngle, EDirection::Vertical, kGearing, kTrackSize),
      mRingColor(ringColor)
{
}

void RingKnobControl::DrawIndicatorTrack(IGraphics& g, float angle, float cx, float cy, float radius)
{
  if (mTrackSize > 0.f)
    g.DrawArc(mRingColor, cx, cy, radius, kMinAngle, kMaxAngle, &mBlend, mTrackSize);
  IVKnobControl::DrawIndicatorTrack(g, angle, cx, cy, radius);
}
} // namespace skelvane
