// Window-pixel entry points as the X11 view calls them: pixel to design mapping at a draw scale of 1.5
// and a platform scale of 2, drags, double clicks made from two presses, and the wheel buttons.
#include <functional>

#include "GraphicsTestSupport.h"

namespace graphics_test
{
namespace
{
using Calls = std::vector<std::string>;

// Both probes write to one log, so the order of events across controls can be checked. At a total
// scale of 3 the knob covers window pixels 300 to 600 both ways, and the other control 900 to 1200
// across.
struct Window
{
  // Declared before g, which is constructed with a reference to it and is destroyed first.
  TestDelegate dlg;
  IGraphics g{dlg, 720, 508, 60, 1.5f};
  std::vector<std::string> log;
  // Plain pointers that nothing here deletes. The rebuild case empties the editor with
  // RemoveAllControls, and after that the tests read only the logs.
  ProbeControl* knob;
  ProbeControl* other;

  Window()
  {
    g.SetPlatformWindowScale(2.f);
    // Bound to parameter 0, so presses on it show up as "begin 0" and "end 0" in the delegate's
    // calls. The other control is given no parameter and causes none.
    knob = new ProbeControl(IRECT(100, 100, 200, 200), COLOR_GRAY, &log, 0);
    knob->name = "knob";
    other = new ProbeControl(IRECT(300, 100, 400, 200), COLOR_GRAY, &log);
    other->name = "other";
    g.AttachControl(knob);
    g.AttachControl(other);
    g.EnableMouseOver(true);
  }
  // Hands over the entries and leaves the log empty but at the same address, so the probes'
  // pointers to it stay good and each call covers only what happened since the last.
  std::vector<std::string> Take() { return std::exchange(log, {}); }
};
} // namespace

TEST(WindowEvents, PixelsMapToDesignUnitsThroughBothScales)
{
  Window w;
  EXPECT_FLOAT_EQ(w.g.GetTotalScale(), 3.f);
  // 720 and 508 design units times 3. WindowWidth below applies the draw scale alone: 720 * 1.5 =
  // 1080.
  EXPECT_EQ(w.g.WindowWidthPixels(), 2160);
  EXPECT_EQ(w.g.WindowHeightPixels(), 1524);
  EXPECT_EQ(w.g.WindowWidth(), 1080);
  w.g.OnWindowMotion(450, 450, {});
  w.g.OnWindowButtonPress(450, 450, 1, {}, 1000); // design (150, 150)
  w.g.OnWindowMotion(480, 420, {});
  // Design (380, 140), inside the other control. The held button keeps the knob as target, so "out
  // knob" and "over other" come only after the release.
  w.g.OnWindowMotion(1140, 420, {}); // over the other control, still the knob's drag
  w.g.OnWindowButtonRelease(1140, 420, 1, {});
  EXPECT_EQ(w.Take(), (Calls{"over knob", "down knob", "drag knob", "drag knob", "up knob", "out knob", "over other"}));
  EXPECT_FLOAT_EQ(w.knob->lastX, 380.f);
  EXPECT_FLOAT_EQ(w.knob->lastY, 140.f);
  EXPECT_FLOAT_EQ(w.knob->lastDX, 220.f); // (1140 - 480) / 3
  EXPECT_FLOAT_EQ(w.knob->lastDY, 0.f);
  // The modifiers passed in are all empty, so the left flag comes from the button number of the
  // press.
  EXPECT_TRUE(w.knob->lastMod.L);
  EXPECT_EQ(w.dlg.TakeCalls(), (Calls{"begin 0", "end 0"}));
  w.g.OnWindowLeave();
  EXPECT_EQ(w.Take(), (Calls{"out other"}));
}

TEST(WindowEvents, TwoQuickPressesOfOneButtonMakeADoubleClick)
{
  struct Case
  {
    const char* name;
    int button2;
    uint32_t t2;
    float x2;
    Calls expect;
  };
  // Compared with a first press at pixel 450 and time 1000: a gap of 300 and 2 pixels still pairs,
  // while a gap of 401, a distance of 15 pixels or a different button does not.
  const std::vector<Case> cases = {
    {"quick and close", 1, 1300, 452, {"down knob", "up knob", "dbl knob", "up knob"}},
    {"too slow", 1, 1401, 450, {"down knob", "up knob", "down knob", "up knob"}},
    {"too far", 1, 1100, 465, {"down knob", "up knob", "down knob", "up knob"}},
    {"other button", 2, 1100, 450, {"down knob", "up knob", "down knob", "up knob"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new window for each case, so no earlier press can pair with this one's first.
    Window w;
    w.g.OnWindowButtonPress(450, 450, 1, {}, 1000);
    w.g.OnWindowButtonRelease(450, 450, 1, {});
    w.g.OnWindowButtonPress(c.x2, 450, c.button2, {}, c.t2);
    w.g.OnWindowButtonRelease(c.x2, 450, c.button2, {});
    Calls got;
    // Hover entries are dropped by their prefix, because a release can add them without any motion
    // and they say nothing about pairing.
    for (const std::string& s : w.Take())
      if (s.rfind("over", 0) != 0 && s.rfind("out", 0) != 0)
        got.push_back(s);
    EXPECT_EQ(got, c.expect);
  }
  Window w; // a third quick press starts a new pair
  for (uint32_t t : {1000u, 1100u, 1200u})
  {
    w.g.OnWindowButtonPress(450, 450, 1, {}, t);
    w.g.OnWindowButtonRelease(450, 450, 1, {});
  }
  // The third press comes just 100 after the second, yet is a plain "down": a press that completed
  // a pair cannot begin another.
  EXPECT_EQ(w.Take(), (Calls{"down knob", "up knob", "over knob", "dbl knob", "up knob", "down knob", "up knob"}));
}

// A pair is two presses on one control object: one that a rebuild replaced or that another control
// covers since is pressed afresh; a control bound to nothing takes the second press as a press.
TEST(WindowEvents, TwoQuickPressesPairOnlyOnTheSameControl)
{
  struct Case
  {
    const char* name;
    float x; // of both presses
    std::function<void(Window&)> between;
    Calls expect;
    Calls edits;
  };
  const auto attach = [](Window& w, const char* name, int param) {
    auto* c = new ProbeControl(IRECT(100, 100, 200, 200), COLOR_GRAY, &w.log, param);
    c->name = name;
    w.g.AttachControl(c);
  };
  const Calls twoEdits = {"begin 0", "end 0", "begin 0", "end 0"};
  // Of these presses only the knob's double click sends a value, 0.5, inside its own begin and
  // end. The unbound control logs both "dbl" and "down" for its second press, and no edit.
  const std::vector<Case> cases = {
    {"the same control", 450, nullptr, {"down knob", "up knob", "dbl knob", "up knob"},
     {"begin 0", "end 0", "begin 0", "send 0 0.500", "end 0"}},
    {"a rebuild in between", 450,
     [&](Window& w) {
       // The new knob has the same rectangle and parameter as the old one, so only the object's
       // identity can keep the presses from pairing.
       w.g.RemoveAllControls();
       attach(w, "new knob", 0);
     },
     {"down knob", "up knob", "down new knob", "up new knob"}, twoEdits},
    {"another control on top since", 450, [&](Window& w) { attach(w, "cover", kNoParameter); },
     {"down knob", "up knob", "down cover", "up cover"}, {"begin 0", "end 0"}},
    {"a control bound to nothing", 1050, nullptr, {"down other", "up other", "dbl other", "down other", "up other"},
     {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Window w;
    w.g.OnWindowButtonPress(c.x, 450, 1, {}, 1000);
    w.g.OnWindowButtonRelease(c.x, 450, 1, {});
    if (c.between)
      c.between(w);
    w.g.OnWindowButtonPress(c.x, 450, 1, {}, 1200);
    w.g.OnWindowButtonRelease(c.x, 450, 1, {});
    Calls got;
    for (const std::string& s : w.Take())
      if (s.rfind("over", 0) != 0 && s.rfind("out", 0) != 0)
        got.push_back(s);
    EXPECT_EQ(got, c.expect);
    EXPECT_EQ(w.dlg.TakeCalls(), c.edits);
  }
}

// As a value box does: the first press opens an entry over the control, the second lands in it.
TEST(WindowEvents, APairWhoseFirstPressOpensATextEntrySelectsAllOfIt)
{
  struct EntryBox : IControl
  {
    EntryBox() : IControl(IRECT(100, 100, 300, 130)) {}
    void Draw(IGraphics&) override {}
    void OnMouseDown(float, float, const IMouseMod&) override
    {
      GetUI()->CreateTextEntry(*this, IText(), GetRECT(), "12.5", -1);
    }
    void OnTextEntryCompletion(const char* str, int) override { entered = str; }
    std::string entered;
  };
  TestDelegate dlg;
  IGraphics g(dlg, 720, 508);
  auto* box = new EntryBox;
  g.AttachControl(box);
  // Both presses hit the same point 200 apart. The first reaches the box and opens the entry; the
  // second goes to the entry as a double click.
  for (uint32_t t : {1000u, 1200u})
  {
    g.OnWindowButtonPress(290, 115, 1, {}, t);
    g.OnWindowButtonRelease(290, 115, 1, {});
  }
  // Replaces the whole selected "12.5". Had the second press merely placed the caret, the old
  // digits would still be there beside the 7.
  g.OnKeyDown(0, 0, IKeyPress("7"));
  g.OnKeyDown(0, 0, IKeyPress("", kVK_RETURN));
  EXPECT_EQ(box->entered, "7");
}

TEST(WindowEvents, ADragThatRescalesTheEditorMeasuresFromThePointersPixel)
{
  struct Grip : ProbeControl
  {
    using ProbeControl::ProbeControl;
    void OnMouseDrag(float x, float y, float dx, float dy, const IMouseMod& m) override
    {
      ProbeControl::OnMouseDrag(x, y, dx, dy, m);
      // Recorded before the resize below, so each delta is in the units of the scale in force when
      // the motion arrived.
      deltas.push_back(dx);
      GetUI()->Resize(720, 508, GetUI()->GetDrawScale() * 2.f, false); // as a resize grip does
    }
    std::vector<float> deltas;
  };
  TestDelegate dlg;
  IGraphics g(dlg, 720, 508, 60, 0.5f);
  auto* grip = new Grip(IRECT(0, 0, 720, 508), COLOR_GRAY, nullptr);
  g.AttachControl(grip);
  g.OnWindowButtonPress(100, 100, 1, {}, 0); // design 200 at scale 0.5
  g.OnWindowMotion(110, 100, {});            // +10 px at 0.5: +20 units, then scale 1
  g.OnWindowMotion(120, 100, {});            // +10 px at 1: +10 units, then scale 2
  g.OnWindowMotion(130, 100, {});            // +10 px at 2: +5 units
  // The previous position has to be kept in pixels. Kept in design units, the second motion would
  // compare 120 / 1 with 110 / 0.5 = 220 and give -100 instead of 10.
  EXPECT_EQ(grip->deltas, (std::vector<float>{20.f, 10.f, 5.f}));
}

TEST(WindowEvents, WheelButtonsScrollAndNeverPress)
{
  Window w;
  w.g.OnWindowButtonPress(450, 450, 4, {}, 1000);
  w.g.OnWindowButtonRelease(450, 450, 4, {});
  w.g.OnWindowButtonPress(450, 450, 5, {}, 1010);
  w.g.OnWindowButtonPress(450, 450, 6, {}, 1020);
  w.g.OnWindowButtonPress(450, 450, 7, {}, 1030);
  w.g.OnWindowButtonPress(450, 450, 1, {}, 1040); // not a double click with anything before
  // Buttons 4 and 5 become one wheel step each, up and down; 6 and 7 leave no entry. The left
  // press follows them by 10 at the same pixel and is still a plain "down".
  EXPECT_EQ(w.Take(), (Calls{"wheel+ knob", "wheel- knob", "down knob"}));
}

TEST(WindowEvents, ASecondButtonWhileOneIsHeldIsIgnored)
{
  Window w;
  w.g.OnWindowButtonPress(450, 450, 1, {}, 1000);
  w.g.OnWindowButtonPress(450, 450, 3, {}, 1010);
  w.g.OnWindowButtonRelease(450, 450, 3, {});
  w.g.OnWindowButtonRelease(450, 450, 1, {});
  // Neither the press nor the release of button 3 is logged, and the delegate sees a single edit,
  // opened and closed once.
  EXPECT_EQ(w.Take(), (Calls{"down knob", "up knob", "over knob"}));
  EXPECT_EQ(w.dlg.TakeCalls(), (Calls{"begin 0", "end 0"}));
}
} // namespace graphics_test
