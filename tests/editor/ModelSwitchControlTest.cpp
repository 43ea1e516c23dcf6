// The two-name switch: its layout of names and separator, colours by selection and hover, presses on
// the names, and nothing before its first draw.
#include "ModelSwitchControl.h"

#include "ControlsTestSupport.h"

namespace controls_test
{
namespace
{
using skelvane::ModelSwitchControl;

// Left, top, right, bottom: 176 wide and 26 high. The expected name rectangles and the empty area
// to their right are all measured from these bounds.
constexpr IRECT kSwitch(24, 8, 200, 34);
constexpr float kGap = 6.f;

struct SwitchEditor : ControlsEditor
{
  ModelSwitchControl* sw;
  // Worked out here rather than asked of the control, so a layout change in the control shows up
  // as a mismatch.
  IRECT name0, separator, name1; // where the names should be drawn, from the fonts' measures
  explicit SwitchEditor(float scale = 1.f) : ControlsEditor(224, 42, scale)
  {
    sw = Attach(new ModelSwitchControl(kSwitch, kModel, "DI-76", "RA-DE", kBlockTitleStyle,
                                       kModelSeparatorStyle, kGap));
    IRECT m;
    const float w0 = g.MeasureText(kBlockTitleStyle, "DI-76", m);
    const float ws = g.MeasureText(kModelSeparatorStyle, "|", m);
    const float w1 = g.MeasureText(kBlockTitleStyle, "RA-DE", m);
    // Laid out from the left edge at full height, with one gap on each side of the separator, so
    // name1 starts at 24 + w0 + 6 + ws + 6.
    name0 = IRECT(kSwitch.L, kSwitch.T, kSwitch.L + w0, kSwitch.B);
    separator = IRECT(name0.R + kGap, kSwitch.T, name0.R + kGap + ws, kSwitch.B);
    name1 = IRECT(separator.R + kGap, kSwitch.T, separator.R + kGap + w1, kSwitch.B);
  }
};

class SwitchLooks : public testing::TestWithParam<float>
{
};

TEST_P(SwitchLooks, SelectedNameBrightOtherDimBrighterUnderTheMouse)
{
  SwitchEditor e(GetParam());
  e.Shot("switch-di76");
  // IColor takes alpha first: 82, 179 and 51 are the opacities of an unselected name, a hovered
  // one and the separator, all in the same near-white.
  const int selected = kPrimary.R, unselected = Over(IColor(82, 250, 250, 250)).R;
  const int hover = Over(IColor(179, 250, 250, 250)).R, separator = Over(IColor(51, 250, 250, 250)).R;
  EXPECT_NEAR(BrightestIn(e.g, e.name0), selected, 4);
  EXPECT_NEAR(BrightestIn(e.g, e.name1), unselected, 4);
  EXPECT_NEAR(BrightestIn(e.g, e.separator), separator, 4);
  // Starts 2 units past the second name to keep clear of its edge pixels; the exact match then
  // shows that nothing is drawn in the rest of the control.
  EXPECT_EQ(BrightestIn(e.g, IRECT(e.name1.R + 2, kSwitch.T, kSwitch.R, kSwitch.B)), kBackground.R);

  e.g.OnMouseOver(e.name1.MW(), e.name1.MH(), {});
  e.Shot("switch-di76-hover");
  EXPECT_NEAR(BrightestIn(e.g, e.name1), hover, 4);
  e.g.OnMouseOver(e.name0.MW(), e.name0.MH(), {}); // over the selected name: no hover look
  e.Frame();
  EXPECT_NEAR(BrightestIn(e.g, e.name1), unselected, 4);
  // Hovers again first, so that leaving the control has a highlight to clear.
  e.g.OnMouseOver(e.name1.MW(), e.name1.MH(), {});
  e.g.OnMouseOut();
  e.Frame();
  EXPECT_NEAR(BrightestIn(e.g, e.name1), unselected, 4);

  // The selection changes from the host's side here, without a press, and the looks must swap all
  // the same.
  e.HostSets(kModel, 1);
  e.Shot("switch-rade");
  EXPECT_NEAR(BrightestIn(e.g, e.name0), unselected, 4);
  EXPECT_NEAR(BrightestIn(e.g, e.name1), selected, 4);
}

INSTANTIATE_TEST_SUITE_P(Scales, SwitchLooks, testing::Values(1.f, 2.f));

TEST(SwitchHits, SegmentsAreTheNamesAsDrawn)
{
  SwitchEditor e;
  EXPECT_EQ(e.sw->SegmentAt(e.name0.MW(), e.name0.MH()), -1) << "nothing before the first draw";
  e.Frame();
  // Left and top edges belong to a segment, right and bottom edges do not: B - 0.1 still hits,
  // while name1.R and kSwitch.B give -1.
  EXPECT_EQ(e.sw->SegmentAt(e.name0.L, e.name0.T), 0);
  EXPECT_EQ(e.sw->SegmentAt(e.name1.MW(), e.name1.B - 0.1f), 1);
  EXPECT_EQ(e.sw->SegmentAt(e.separator.MW(), e.separator.MH()), -1);
  EXPECT_EQ(e.sw->SegmentAt(e.name1.R, e.name1.MH()), -1);
  EXPECT_EQ(e.sw->SegmentAt(e.name0.MW(), kSwitch.B), -1);
}

TEST(SwitchPresses, BeforeTheFirstDrawNothingIsHit)
{
  SwitchEditor e;
  e.g.OnMouseOver(e.name1.MW(), e.name1.MH(), {});
  e.Press(e.name1.MW(), e.name1.MH());
  EXPECT_EQ(e.dlg.Plain(kModel), 0.);
  // The press still opens and closes a gesture, but no value is sent between the two.
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 5", "end 5"}));
  e.Frame();
  EXPECT_NEAR(BrightestIn(e.g, e.name1), Over(IColor(82, 250, 250, 250)).R, 4) << "no hover remembered";
}

TEST(SwitchPresses, OtherNameSelectsSelectedNameAndGapsDoNothing)
{
  SwitchEditor e(2.f);
  e.Frame();
  uint32_t t = 1000;
  // Times run 2000, 3000 and so on, keeping repeated presses on one name apart from the double
  // click sent explicitly below.
  const auto press = [&](float x) { e.PressPixels(x, kSwitch.MH(), t += 1000); };
  press(e.name0.MW());
  press(e.separator.MW());
  press(kSwitch.R - 2);
  EXPECT_EQ(e.dlg.Plain(kModel), 0.);
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 5", "end 5", "begin 5", "end 5", "begin 5", "end 5"}));
  press(e.name1.MW());
  EXPECT_EQ(e.dlg.Plain(kModel), 1.);
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 5", "send 5 1.000", "end 5"}));
  press(e.name1.MW());
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 5", "end 5"}));
  // The pointer is on the selected name, where a plain press sends nothing, so the 0.000 can only
  // come from the reset.
  e.g.OnMouseDblClick(e.name1.MW(), kSwitch.MH(), IMouseMod(true)); // back to the default
  e.g.OnMouseUp(e.name1.MW(), kSwitch.MH(), IMouseMod(true));
  EXPECT_EQ(e.dlg.Plain(kModel), 0.);
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 5", "send 5 0.000", "end 5"}));
  // The second flag is the right button: it asks for the menu without a gesture or a value, even
  // over the name that is now unselected.
  e.Press(e.name1.MW(), kSwitch.MH(), IMouseMod(false, true));
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"menu 5"}));
}
} // namespace
} // namespace controls_test
