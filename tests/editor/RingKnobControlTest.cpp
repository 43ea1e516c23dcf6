// The ring knob: the ring under the value arc for ordinary and centre-anchored knobs, and the
// framework knob's dragging, wheel and double click through the editor's entry points.
#include "RingKnobControl.h"

#include <cmath>

#include "ControlsTestSupport.h"

namespace controls_test
{
namespace
{
using skelvane::RingKnobControl;

// The square has its centre at (52, 52) and leaves 20 units free on each side of the 104 x 104
// editor. TrackAt and the mouse gestures start from this centre, so the tests follow if the
// rectangle moves, but the radius check in RingSpansTheTravelUnderTheValueArc has the diameter 64
// written into it.
constexpr IRECT kKnob(20, 20, 84, 84); // the drive knob's size: diameter 64
constexpr IColor kRing(36, 250, 250, 250);
constexpr IColor kBody(255, 19, 19, 19);

const IVStyle kKnobStyle = BareKnobStyle(kBody)
                               .WithColor(kPR, IColor(255, 34, 34, 34))
                               .WithColor(kFR, kPrimary)
                               .WithColor(kX1, kAccent);

struct KnobEditor : ControlsEditor
{
  RingKnobControl* knob;
  KnobEditor(float scale, bool centreAnchored, int param = kInput) : ControlsEditor(104, 104, scale)
  {
    knob = Attach(new RingKnobControl(kKnob, param, kKnobStyle, centreAnchored, kRing));
  }
  // The colour on the track at an angle (degrees from the top, clockwise).
  IColor TrackAt(float degrees)
  {
    // Subtracting 90 turns "from the top, clockwise" into the angle that cos and sin expect with y
    // growing downwards: 0 degrees gives (0, -r), straight above the centre, and 90 gives (r, 0),
    // to its right.
    const float r = knob->GetTrackRadius(), a = (degrees - 90.f) * 3.14159265f / 180.f;
    return PixelAt(g, kKnob.MW() + r * std::cos(a), kKnob.MH() + r * std::sin(a));
  }
  // A whole gesture of press, one movement and release. A negative dY moves up and raises the
  // value.
  void Drag(float dY, const IMouseMod& mod = IMouseMod(true))
  {
    g.OnMouseDown(kKnob.MW(), kKnob.MH(), mod);
    g.OnMouseDrag(kKnob.MW(), kKnob.MH() + dY, 0, dY, mod);
    g.OnMouseUp(kKnob.MW(), kKnob.MH() + dY, mod);
  }
};

bool IsRing(const IColor& c)
{
  return Near(c, Over(kRing), 10);
}
// The tolerance is four times that of IsRing, so a second condition keeps the blue channel above
// 200.
bool IsArc(const IColor& c)
{
  return Near(c, kAccent, 40) && c.B > 200;
}

class KnobLooks : public testing::TestWithParam<float>
{
};

TEST_P(KnobLooks, RingSpansTheTravelUnderTheValueArc)
{
  KnobEditor e(GetParam(), false, kMix); // Mix at 100 %: the arc covers the whole ring
  // The travel runs from -135 to 135 degrees. A quarter of its 270 degrees is 67.5, so the arc
  // ends at -67.5, between the probes at -75 and -60.
  e.HostSets(kMix, 25.);
  e.Shot("knob-mix-25");
  EXPECT_NEAR(e.knob->GetTrackRadius(), 0.5f * 0.92f * 64.f - 1.f, 1e-4) << "widget 0.92, track 2";
  for (float deg : {-125.f, -100.f, -75.f})
    EXPECT_TRUE(IsArc(e.TrackAt(deg))) << deg;
  for (float deg : {-60.f, 0.f, 90.f, 125.f})
    EXPECT_TRUE(IsRing(e.TrackAt(deg))) << deg;
  EXPECT_TRUE(Near(e.TrackAt(180.f), kBackground, 2)) << "open at the bottom";
  EXPECT_TRUE(Near(PixelAt(e.g, kKnob.MW() - 8, kKnob.MH() + 8), kBody, 2)) << "the framework's body";
}

TEST_P(KnobLooks, CentreAnchoredArcStartsAtTheTop)
{
  KnobEditor e(GetParam(), true); // Input at 0 dB: straight up, no arc
  e.Shot("knob-input-0");
  for (float deg : {-120.f, -30.f, 30.f, 120.f})
    EXPECT_TRUE(IsRing(e.TrackAt(deg))) << deg;
  e.HostSets(kInput, 9.); // three quarters: +67.5 degrees
  e.Shot("knob-input-9");
  for (float deg : {10.f, 40.f, 60.f})
    EXPECT_TRUE(IsArc(e.TrackAt(deg))) << deg;
  for (float deg : {-60.f, -10.f, 80.f, 120.f})
    EXPECT_TRUE(IsRing(e.TrackAt(deg))) << deg;
  // The bottom of the range: the arc now runs from the top back to -135 degrees, and the right
  // side, lit at 9 dB, has to show the bare ring again.
  e.HostSets(kInput, -18.);
  e.Frame();
  for (float deg : {-120.f, -60.f, -10.f})
    EXPECT_TRUE(IsArc(e.TrackAt(deg))) << deg;
  EXPECT_TRUE(IsRing(e.TrackAt(30.f)));
}

INSTANTIATE_TEST_SUITE_P(Scales, KnobLooks, testing::Values(1.f, 2.f));

TEST(KnobGestures, DragWheelAndDoubleClickEachInOneHostEdit)
{
  KnobEditor e(1.f, true);
  e.Drag(-20.f); // gearing 4: 200 units cover the range
  // 20 of 200 units is 0.1 of the range: 0.5 becomes 0.6, and 0.1 of the 36 dB between -18 and 18
  // is 3.6.
  EXPECT_NEAR(e.dlg.Plain(kInput), 3.6, 1e-9);
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 0", "send 0 0.600", "end 0"}));
  e.Drag(20.f, IMouseMod(true, false, true)); // Shift: ten times finer
  EXPECT_NEAR(e.dlg.Plain(kInput), 3.24, 1e-9);
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 0", "send 0 0.590", "end 0"}));
  // One wheel step is 0.01 of the range, 0.36 dB, which undoes the fine drag. With Shift it is
  // 0.001, or 0.036 dB.
  e.g.OnMouseWheel(kKnob.MW(), kKnob.MH(), {}, 1.f);
  EXPECT_NEAR(e.dlg.Plain(kInput), 3.6, 1e-9);
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 0", "send 0 0.600", "end 0"}));
  e.g.OnMouseWheel(kKnob.MW(), kKnob.MH(), IMouseMod(false, false, true), -1.f);
  EXPECT_NEAR(e.dlg.Plain(kInput), 3.564, 1e-9);
  // Drops the record of the fine wheel step, so that the next comparison sees the double click
  // alone.
  e.dlg.TakeCalls();
  e.g.OnMouseDblClick(kKnob.MW(), kKnob.MH(), IMouseMod(true));
  e.g.OnMouseUp(kKnob.MW(), kKnob.MH(), IMouseMod(true));
  EXPECT_EQ(e.dlg.Plain(kInput), 0.);
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 0", "send 0 0.500", "end 0"}));
  e.Press(kKnob.MW(), kKnob.MH(), IMouseMod(false, true));
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"menu 0"}));
}

TEST(KnobGestures, WindowPixelsAtDrawScaleTwo)
{
  KnobEditor e(2.f, false);
  const float px = kKnob.MW() * 2.f, py = kKnob.MH() * 2.f;
  e.g.OnWindowButtonPress(px, py, 1, IMouseMod(true), 1000);
  e.g.OnWindowMotion(px, py - 20.f, IMouseMod(true)); // 20 pixels = 10 units up
  e.g.OnWindowMotion(px, py - 40.f, IMouseMod(true));
  e.g.OnWindowButtonRelease(px, py - 40.f, 1, IMouseMod(true));
  EXPECT_NEAR(e.dlg.Plain(kInput), 3.6, 1e-6);
  const Calls calls = e.dlg.TakeCalls();
  // One begin, one send for each of the two motions, one end: the edit stays open across the whole
  // drag.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls.front(), "begin 0");
  EXPECT_EQ(calls.back(), "end 0");
  // 2000 ms after the drag's press, so this press starts a new click. The next one, 100 ms later,
  // completes the double click and restores the default of 0 dB.
  e.PressPixels(kKnob.MW(), kKnob.MH(), 3000);
  e.PressPixels(kKnob.MW(), kKnob.MH(), 3100);
  EXPECT_EQ(e.dlg.Plain(kInput), 0.);
}
} // namespace
} // namespace controls_test
