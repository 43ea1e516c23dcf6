/*
 * Turns a press into a flipped parameter value and draws the button from the hover flag that the
 * base class keeps. A press marks the control dirty with its action, which passes the value on;
 * hover changes only ask for a redraw.
 */
#include "SwapOrderControl.h"

#include <array>

#include "IGraphics.h"

namespace skelvane
{
using namespace iplug::igraphics;

namespace
{
struct IconLine
{
  float x1, y1, x2, y2;
};

// In units of a 16 x 16 box: an arrow pointing right above an arrow pointing left.
constexpr std::array<IconLine, 6> kIconLines{{{2.5f, 5.5f, 12.5f, 5.5f},
                                              {10.f, 3.f, 12.5f, 5.5f},
                                              {12.5f, 5.5f, 10.f, 8.f},
                                              {13.5f, 10.5f, 3.5f, 10.5f},
                                              {6.f, 8.f, 3.5f, 10.5f},
                                              {3.5f, 10.5f, 6.f, 13.f}}};
constexpr float kUnitsAcross = 28.f; // the control's width in icon units
constexpr float kIconBox = 16.f;
constexpr float kIconThickness = 1.5f;
} // namespace

// The ring colour is made opaque whatever alpha the accent has.
SwapOrderControl::SwapOrderControl(const IRECT& bounds, int paramIdx, const IColor& accent)
    : IControl(bounds, paramIdx), mHoverRingColor(accent.WithAlpha(255))
{
}

void SwapOrderControl::OnMouseDown(float, float, const IMouseMod&)
{
  // Exactly 0.5 counts as off and becomes 1.
  SetValue(GetValue() > 0.5 ? 0. : 1.);
  SetDirty(true);
}

void SwapOrderControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  // The base call updates mMouseIsOver, which Draw reads.
  IControl::OnMouseOver(x, y, mod);
  SetDirty(false);
}

void SwapOrderControl::OnMouseOut()
{
  IControl::OnMouseOut();
  SetDirty(false);
}

void SwapOrderControl::Draw(IGraphics& g)
{
  const bool hovered = mMouseIsOver;
  g.FillEllipse(mFillColor, mRECT, &mBlend);
  // Half a pixel inward keeps the 1-pixel stroke inside mRECT.
  g.DrawEllipse(hovered ? mHoverRingColor : mRingColor, mRECT.GetPadded(-0.5f), &mBlend, 1.f);
  const float u = mRECT.W() / kUnitsAcross;
  // Centres the icon box: 42 wide from x = 100 gives u = 1.5 and ox = 121 - 12 = 109.
  const float ox = mRECT.MW() - kIconBox / 2.f * u;
  const float oy = mRECT.MH() - kIconBox / 2.f * u;
  const IColor& color = hovered ? mIconHoverColor : mIconColor;
  for (const IconLine& l : kIconLines)
    g.DrawLine(color, ox + l.x1 * u, oy + l.y1 * u, ox + l.x2 * u, oy + l.y2 * u, &mBlend,
               kIconThickness * u);
}
} // namespace skelvane
