// Message boxes: asynchronous answers by button or key, one box at a time, modal over the controls.
#include "OverlayTestSupport.h"

namespace graphics_test
{
namespace
{
// Drives an IGraphics with simulated pointer and key events and compares what its message boxes
// report with what is expected. Most tests build a BoxEditor and pass Record() as the completion,
// which appends each result to answers, so that vector shows both how many answers came and in
// which order. A button's rectangle is asked for while its box is open, then clicked at that
// place.
struct BoxEditor
{
  TestDelegate dlg;
  // Members are destroyed in reverse order, so g goes before the delegate it was built on but
  // after answers. A box left open at the end of a test must therefore not run its completion.
  IGraphics g{dlg, 720, 508};
  std::vector<EMsgBoxResult> answers;
  BoxEditor()
  {
    LoadRoboto(g);
    g.AttachPanelBackground(IColor(255, 10, 10, 10));
  }
  // The completion captures this, so the editor must stay where it is while a box is open.
  std::function<void(EMsgBoxResult)> Record()
  {
    return [this](EMsgBoxResult r) { answers.push_back(r); };
  }
};
} // namespace

TEST(MessageBox, TheAnswerArrivesThroughTheCompletion)
{
  struct Case
  {
    const char* name;
    EMsgBoxType type;
    std::function<void(IGraphics&)> answer;
    EMsgBoxResult expect;
  };
  // Escape picks the declining answer where there is one: kNO for a yes/no box, but kOK where OK
  // is the sole button.
  const std::vector<Case> cases = {
    {"click yes", kMB_YESNO, [](IGraphics& g) { ClickRect(g, g.GetMessageBoxButtonRect(kYES)); }, kYES},
    {"click no", kMB_YESNO, [](IGraphics& g) { ClickRect(g, g.GetMessageBoxButtonRect(kNO)); }, kNO},
    {"return", kMB_YESNO, [](IGraphics& g) { Key(g, kVK_RETURN); }, kYES},
    {"escape", kMB_YESNO, [](IGraphics& g) { Key(g, kVK_ESCAPE); }, kNO},
    {"ok", kMB_OK, [](IGraphics& g) { ClickRect(g, g.GetMessageBoxButtonRect(kOK)); }, kOK},
    {"escape ok", kMB_OK, [](IGraphics& g) { Key(g, kVK_ESCAPE); }, kOK},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    BoxEditor e;
    EXPECT_EQ(e.g.ShowMessageBox("A preset named \"Vox\" already exists. Replace it?", "Save preset", c.type,
                                 e.Record()),
              kNoResult);
    EXPECT_TRUE(e.g.IsMessageBoxOpen());
    EXPECT_TRUE(e.answers.empty());
    c.answer(e.g);
    EXPECT_FALSE(e.g.IsMessageBoxOpen());
    // Comparing the whole vector also catches a completion that runs twice.
    EXPECT_EQ(e.answers, std::vector<EMsgBoxResult>{c.expect});
  }
}

TEST(MessageBox, IsModalAndShowsOneBoxAtATime)
{
  BoxEditor e;
  std::vector<std::string> log;
  // The probe fills the editor, so a click or wheel event that got past the box would show in its
  // log.
  auto* c = new ProbeControl(IRECT(0, 0, 720, 508), IColor(255, 40, 40, 40), &log, 0);
  c->name = "below";
  e.g.AttachControl(c);
  e.g.ShowMessageBox("Could not load the preset: its state is damaged and the rest of this long text wraps "
                     "onto further lines inside the box.",
                     "Load preset", kMB_OK, e.Record());
  e.g.ShowMessageBox("Second", "Load preset", kMB_YESNO, e.Record());
  e.g.DrawFrame();
  EXPECT_TRUE(Snapshot(e.g, "message-box"));
  // rfind with position 0 matches at the start alone, so this is a prefix test: the first box is
  // still the one shown.
  EXPECT_EQ(e.g.GetMessageBoxText().rfind("Could not load", 0), 0u);
  Click(e.g, 10, 10);
  e.g.OnMouseWheel(10, 10, {}, 1.f);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(e.dlg.TakeCalls().empty());
  ClickRect(e.g, e.g.GetMessageBoxButtonRect(kOK));
  ASSERT_TRUE(e.g.IsMessageBoxOpen());
  EXPECT_EQ(e.g.GetMessageBoxText(), "Second");
  ClickRect(e.g, e.g.GetMessageBoxButtonRect(kYES));
  EXPECT_EQ(e.answers, (std::vector<EMsgBoxResult>{kOK, kYES}));
  // The same click now reaches the probe, which shows that the log stayed empty earlier because of
  // the box.
  Click(e.g, 10, 10);
  EXPECT_FALSE(log.empty());
}

TEST(MessageBox, PressingOneButtonAndReleasingOnAnotherAnswersNothing)
{
  BoxEditor e;
  e.g.ShowMessageBox("Replace it?", "Save preset", kMB_YESNO, e.Record());
  const IRECT yes = e.g.GetMessageBoxButtonRect(kYES), no = e.g.GetMessageBoxButtonRect(kNO);
  e.g.OnMouseDown(yes.MW(), yes.MH(), IMouseMod(true));
  e.g.OnMouseUp(no.MW(), no.MH(), IMouseMod(true));
  EXPECT_TRUE(e.g.IsMessageBoxOpen());
  EXPECT_TRUE(e.answers.empty());
}

// The control that was hovered when the box opened hears that the mouse is gone once the box closes
// with the pointer elsewhere, and the control under the pointer is hovered; with the pointer out of
// the editor, none is.
TEST(MessageBox, OnceItClosesOnlyTheControlUnderThePointerIsHovered)
{
  BoxEditor e;
  e.g.EnableMouseOver(true);
  std::vector<std::string> log;
  auto* a = static_cast<ProbeControl*>(
      e.g.AttachControl(new ProbeControl(IRECT(0, 0, 100, 100), COLOR_GRAY, &log)));
  auto* b = static_cast<ProbeControl*>(
      e.g.AttachControl(new ProbeControl(IRECT(0, 400, 720, 508), COLOR_GRAY, &log)));
  a->name = "a";
  b->name = "b";
  e.g.OnMouseOver(50, 50, {});
  e.g.ShowMessageBox("Text", "Title", kMB_OK, e.Record());
  const IRECT ok = e.g.GetMessageBoxButtonRect(kOK);
  // Control b starts at y = 400, so a button ending above that leaves the pointer off b and the
  // log gets no "over b".
  ASSERT_LT(ok.B, 400.f) << "the button lies over neither control";
  ClickRect(e.g, ok);
  EXPECT_EQ(log, (std::vector<std::string>{"over a", "out a"}));
  EXPECT_FALSE(a->GetMouseIsOver());

  log.clear();
  e.g.ShowMessageBox("Text", "Title", kMB_OK, e.Record());
  e.g.OnMouseOver(300, 450, {}); // the box has the pointer
  e.g.OnMouseOut();
  // A key closes the box without giving a new pointer position.
  Key(e.g, kVK_RETURN);
  EXPECT_TRUE(log.empty()) << "the pointer left: nothing is hovered";

  e.g.ShowMessageBox("Text", "Title", kMB_OK, e.Record());
  e.g.OnMouseOver(300, 450, {});
  // The pointer last moved to (300, 450), inside b, so closing alone must hover b.
  Key(e.g, kVK_RETURN);
  EXPECT_EQ(log, (std::vector<std::string>{"over b"}));
  EXPECT_TRUE(b->GetMouseIsOver());
}

TEST(MessageBox, ABoxStillOpenWhenTheEditorClosesIsDropped)
{
  // Declared outside the inner scope, so the count outlives g and can be read after its destructor
  // ran.
  int calls = 0;
  {
    TestDelegate dlg;
    IGraphics g(dlg, 300, 200);
    g.ShowMessageBox("Bye", "Title", kMB_YESNO, [&](EMsgBoxResult) { ++calls; });
  }
  EXPECT_EQ(calls, 0);
}
} // namespace graphics_test
