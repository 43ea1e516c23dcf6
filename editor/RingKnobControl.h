#pragma once
// A round knob for a continuous parameter: a faint ring over the whole travel (-135 to +135 degrees)
// under the framework knob's value arc, body and pointer. The value arc starts at -135 degrees, or at
// the top for a centre-anchored knob. Dragging, the wheel and the double click are the framework's.
#include "IVControls.h"

namespace skelvane
{
class RingKnobControl : public iplug::igraphics::IVKnobControl
{
public:
  RingKnobControl(const iplug::igraphics::IRECT& bounds, int paramIdx, const iplug::igraphics::IVStyle& style,
                  bool centreAnchored, const iplug::igraphics::IColor& ringColor);

  void DrawIndicatorTrack(iplug::igraphics::IGraphics& g, float angle, float cx, float cy,
                          float radius) override;

private:
  iplug::igraphics::IColor mRingColor;
};
} // namespace skelvane
