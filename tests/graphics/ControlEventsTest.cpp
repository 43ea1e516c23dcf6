// How IGraphics routes mouse events to controls: hit order, capture, host edits, right press, double
// click, wheel and mouse-over; values between controls and the plug-in.
#include "GraphicsTestSupport.h"

namespace graphics_test
{
namespace
{
// Common set-up for the tests: a delegate that records host calls, a 200 by 100 editor and one log
// shared by the controls. The delegate is declared before the editor because the editor is
// constructed from it.
struct Editor
{
  TestDelegate dlg;
  IGraphics g{dlg, 200, 100};
  std::vector<std::string> log;

  // Controls attached later lie on top of earlier ones, so the order of calls sets the hit order.
  ProbeControl* Add(const char* name, const IRECT& r, int param = kNoParameter, int tag = kNoTag,
                    const char* group = "")
  {
    auto* c = new ProbeControl(r, COLOR_GRAY, &log, param);
    c->name = name;
    g.AttachControl(c, tag, group);
    return c;
  }
  // Hands over the calls so far and leaves the log empty, so each check sees only what happened
  // since the last one.
  std::vector<std::string> Take() { return std::exchange(log, {}); }
};

using Calls = std::vector<std::string>;
const IMouseMod kLeft(true);
const IMouseMod kRight(false, true);
} // namespace

TEST(ControlEvents, ThePressGoesToTheTopmostVisibleControlThatTakesTheMouse)
{
  Editor e;
  e.Add("bottom", IRECT(0, 0, 100, 100));
  e.Add("top", IRECT(50, 0, 150, 100));
  ProbeControl* hidden = e.Add("hidden", IRECT(0, 0, 200, 100));
  hidden->Hide(true);
  ProbeControl* shade = e.Add("shade", IRECT(0, 0, 200, 100));
  // This control is visible and on top, yet the mouse passes through it to the ones below.
  shade->SetIgnoreMouse(true);
  struct Case
  {
    float x;
    const char* expect; // "" for none
  };
  // The left edge belongs to a control and the right edge doesn't: x = 50 already hits top, which
  // starts there, while x = 150 is just past its end and hits nothing.
  for (const Case c : {Case{10, "bottom"}, Case{60, "top"}, Case{50, "top"}, Case{149.9f, "top"}, Case{150, ""},
                       Case{199, ""}})
  {
    SCOPED_TRACE(c.x);
    IControl* hit = e.g.GetMouseControl(c.x, 50);
    EXPECT_EQ(hit ? static_cast<ProbeControl*>(hit)->name : std::string(), c.expect);
  }
  e.g.OnMouseDown(60, 50, kLeft);
  e.g.OnMouseUp(60, 50, kLeft);
  EXPECT_EQ(e.Take(), (Calls{"down top", "up top"}));
}

TEST(ControlEvents, ThePressedControlCapturesDragsAndTheRelease)
{
  Editor e;
  ProbeControl* a = e.Add("a", IRECT(0, 0, 100, 100));
  e.Add("b", IRECT(100, 0, 200, 100));
  e.g.OnMouseDown(50, 50, kLeft);
  e.g.OnMouseDrag(150, 50, 100, 0, kLeft);
  e.g.OnMouseDrag(300, -20, 150, -70, kLeft); // outside the editor
  e.g.OnMouseUp(300, -20, kLeft);
  EXPECT_EQ(e.Take(), (Calls{"down a", "drag a", "drag a", "up a"}));
  // The movement reaches the control unclipped, although the last drag ended outside the editor.
  EXPECT_FLOAT_EQ(a->lastDX, 150);
  EXPECT_FLOAT_EQ(a->lastDY, -70);
  e.g.OnMouseDrag(150, 50, 0, 0, kLeft); // no press: nobody
  EXPECT_TRUE(e.Take().empty());
}

// A control that changes its parameter on every press and drag, as the knobs and switches do.
class Setter : public ProbeControl
{
public:
  using ProbeControl::ProbeControl;
  // The base call logs the press first; SetDirty(true) then passes the new value on to the
  // delegate, which SetValue alone doesn't do.
  void OnMouseDown(float x, float y, const IMouseMod& m) override
  {
    ProbeControl::OnMouseDown(x, y, m);
    SetValue(0.75);
    SetDirty(true);
  }
  void OnMouseDrag(float x, float y, float dx, float dy, const IMouseMod& m) override
  {
    ProbeControl::OnMouseDrag(x, y, dx, dy, m);
    SetValue(0.25);
    SetDirty(true);
  }
};

TEST(ControlEvents, EveryPressOnABoundControlIsOneHostEdit)
{
  Editor e;
  auto* bound = new Setter(IRECT(0, 0, 100, 100), COLOR_GRAY, &e.log, 2);
  e.g.AttachControl(bound);
  e.Add("free", IRECT(100, 0, 200, 100));
  e.g.OnMouseDown(50, 50, kLeft);
  e.g.OnMouseDrag(60, 40, 10, -10, kLeft);
  e.g.OnMouseUp(60, 40, kLeft);
  // The edit opens before the first value is sent and closes only at the release, so the press and
  // the drag share one begin and one end.
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 2", "send 2 0.750", "send 2 0.250", "end 2"}));
  EXPECT_DOUBLE_EQ(e.dlg.GetParam(2)->GetNormalized(), 0.25);
  e.g.OnMouseDown(150, 50, kLeft);
  e.g.OnMouseUp(150, 50, kLeft);
  EXPECT_TRUE(e.dlg.TakeCalls().empty()); // an unbound control involves no host edit
}

TEST(ControlEvents, ARightPressOnABoundControlAsksForTheHostMenuInstead)
{
  Editor e;
  e.Add("bound", IRECT(0, 0, 100, 100), 1);
  ProbeControl* free = e.Add("free", IRECT(100, 0, 200, 100));
  e.g.OnMouseDown(50, 50, kRight);
  e.g.OnMouseUp(50, 50, kRight);
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"menu 1"}));
  EXPECT_TRUE(e.Take().empty()); // the control never sees it
  // An unbound control has no parameter to show a host menu for, so it gets the right press as an
  // ordinary one.
  e.g.OnMouseDown(150, 50, kRight);
  EXPECT_EQ(e.Take(), (Calls{"down free"}));
  EXPECT_TRUE(free->lastMod.R);
}

TEST(ControlEvents, ADoubleClickResetsTheParameterToItsDefaultAsOneEdit)
{
  Editor e;
  e.dlg.GetParam(0)->InitDouble("Gain", 3., -10., 10., 0.1, "dB");
  ProbeControl* c = e.Add("knob", IRECT(0, 0, 100, 100), 0);
  // Moves the control away from the default without telling the delegate, so the calls checked
  // below come from the double click alone.
  c->SetValue(0.9);
  e.g.OnMouseDblClick(50, 50, kLeft);
  // The release still reaches the control but must not close the edit a second time.
  e.g.OnMouseUp(50, 50, kLeft);
  EXPECT_EQ(e.Take(), (Calls{"dbl knob", "up knob"}));
  // The default 3 on the range -10 to 10 is (3 + 10) / 20 = 0.65.
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 0", "send 0 0.650", "end 0"}));
  EXPECT_NEAR(c->GetValue(), 0.65, 1e-12);
}

TEST(ControlEvents, EachWheelStepOnABoundControlIsOneHostEdit)
{
  Editor e;
  e.Add("bound", IRECT(0, 0, 100, 100), 3);
  e.g.OnMouseWheel(50, 50, {}, 1.f);
  e.g.OnMouseWheel(50, 50, {}, -1.f);
  e.g.OnMouseWheel(150, 50, {}, 1.f); // nothing there
  EXPECT_EQ(e.Take(), (Calls{"wheel+ bound", "wheel- bound"}));
  // Each step opens and closes its own edit, even when no value is sent in between.
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 3", "end 3", "begin 3", "end 3"}));
}

TEST(ControlEvents, MouseOverAndOutFollowTheMouseOnlyWhenEnabled)
{
  Editor e;
  e.Add("a", IRECT(0, 0, 100, 100));
  e.Add("b", IRECT(100, 0, 200, 100));
  e.g.OnMouseOver(50, 50, {});
  // Hover reports are off until enabled, so this first move leaves no trace.
  EXPECT_TRUE(e.Take().empty());
  e.g.EnableMouseOver(true);
  e.g.OnMouseOver(50, 50, {});
  // A second move inside the same control adds no call; only crossing into b does, and a is left
  // before b is entered.
  e.g.OnMouseOver(60, 50, {});
  e.g.OnMouseOver(150, 50, {});
  e.g.OnMouseOut();
  EXPECT_EQ(e.Take(), (Calls{"over a", "out a", "over b", "out b"}));
  // No hover changes during a drag; the release looks again.
  e.g.OnMouseOver(50, 50, {});
  e.g.OnMouseDown(50, 50, kLeft);
  e.g.OnMouseDrag(150, 50, 100, 0, kLeft);
  // The captured control gets the release at x = 150 although b lies there; only then does the
  // hover move from a to b.
  e.g.OnMouseUp(150, 50, kLeft);
  EXPECT_EQ(e.Take(), (Calls{"over a", "down a", "drag a", "up a", "out a", "over b"}));
}

TEST(ControlEvents, TheMouseOverFlagRedrawsOnlyWhenItChanges)
{
  Editor e;
  ProbeControl* c = e.Add("a", IRECT(0, 0, 100, 100));
  e.g.EnableMouseOver(true);
  // Draws the first frame now, so that the results below depend on hover changes only.
  e.g.DrawFrame();
  e.g.OnMouseOver(10, 10, {});
  EXPECT_TRUE(c->GetMouseIsOver());
  EXPECT_TRUE(e.g.DrawFrame());
  // Still inside the same control, so the flag keeps its value and there is nothing to redraw.
  e.g.OnMouseOver(20, 20, {});
  EXPECT_FALSE(e.g.DrawFrame());
  e.g.OnMouseOut();
  EXPECT_FALSE(c->GetMouseIsOver());
  EXPECT_TRUE(e.g.DrawFrame());
}

TEST(ControlEvents, ValuesReachEveryControlOfTheirParameter)
{
  Editor e;
  int actions = 0;
  ProbeControl* a = e.Add("a", IRECT(0, 0, 50, 50), 1);
  ProbeControl* b = e.Add("b", IRECT(50, 0, 100, 50), 1);
  ProbeControl* other = e.Add("other", IRECT(100, 0, 150, 50), 2, 7);
  a->SetActionFunction([&](IControl*) { ++actions; });
  a->SetValue(0.8);
  // One call sends the value to the delegate, updates b, which shares parameter 1, and runs the
  // action function once.
  a->SetDirty(true);
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"send 1 0.800"}));
  EXPECT_DOUBLE_EQ(b->GetValue(), 0.8);
  EXPECT_EQ(actions, 1);
  a->SetDirty(false); // a redraw only
  EXPECT_TRUE(e.dlg.TakeCalls().empty());
  EXPECT_EQ(actions, 1);
  // From the plug-in: shown, not sent back.
  e.g.SetParamValueFromDelegate(1, 0.1);
  EXPECT_DOUBLE_EQ(a->GetValue(), 0.1);
  EXPECT_DOUBLE_EQ(b->GetValue(), 0.1);
  // This path addresses a control by its tag: 7 belongs to the last control, whose parameter 2
  // isn't sent to the delegate.
  e.g.SendControlValueFromDelegate(7, 0.3);
  EXPECT_DOUBLE_EQ(other->GetValue(), 0.3);
  EXPECT_TRUE(e.dlg.TakeCalls().empty());
}

TEST(ControlEvents, AttachingShowsTheParameterValueAndFindsByTagAndGroup)
{
  Editor e;
  // Set before the control exists, so the control can learn the value only by being attached.
  e.dlg.GetParam(1)->Set(5.);
  ProbeControl* a = e.Add("a", IRECT(0, 0, 10, 10), 1, 4, "shade");
  e.Add("b", IRECT(0, 0, 10, 10), kNoParameter, kNoTag, "shade");
  e.Add("c", IRECT(0, 0, 10, 10), kNoParameter, 5);
  EXPECT_DOUBLE_EQ(a->GetValue(), 0.75);
  EXPECT_EQ(e.g.GetControlWithTag(4), a);
  EXPECT_EQ(static_cast<ProbeControl*>(e.g.GetControlWithTag(5))->name, "c");
  EXPECT_EQ(e.g.GetControlWithTag(6), nullptr);
  // Untagged controls can't be looked up: b was attached with kNoTag and still isn't found.
  EXPECT_EQ(e.g.GetControlWithTag(kNoTag), nullptr);
  std::vector<std::string> names;
  e.g.ForControlInGroup("shade", [&](IControl* c) { names.push_back(static_cast<ProbeControl*>(c)->name); });
  // Both members are visited in the order they were attached, the tagged one and the untagged one
  // alike.
  EXPECT_EQ(names, (Calls{"a", "b"}));
  names.clear();
  e.g.ForControlInGroup("", [&](IControl* c) { names.push_back(static_cast<ProbeControl*>(c)->name); });
  EXPECT_TRUE(names.empty());
}
} // namespace graphics_test
