// The text entry: UTF-8 editing with a caret, a length limit, Return commits, Escape cancels, a click
// outside commits or cancels as the entry was opened to; bound values are converted by the framework.
#include "IControls.h"
#include "OverlayTestSupport.h"

namespace graphics_test
{
namespace
{
struct EntryEditor
{
  TestDelegate dlg;
  IGraphics g{dlg, 300, 100};
  OpenerControl* opener = nullptr;
  std::vector<bool> focus;
  std::vector<std::string> otherLog;

  EntryEditor()
  {
    LoadRoboto(g);
    g.AttachPanelBackground(IColor(255, 10, 10, 10));
    opener = static_cast<OpenerControl*>(g.AttachControl(new OpenerControl(IRECT(20, 20, 220, 44))));
    g.SetKeyboardFocusHook([this](bool on) { focus.push_back(on); });
  }
  // A control beside the entry, logging the presses it gets.
  const std::vector<std::string>& AttachOther()
  {
    auto* other = new ProbeControl(IRECT(230, 20, 290, 80), COLOR_GRAY, &otherLog);
    other->name = "other";
    g.AttachControl(other);
    return otherLog;
  }
  void Open(const char* text, int maxChars = 16, ETextEntryLeave onLeave = ETextEntryLeave::Commit)
  {
    opener->SetTextEntryLength(maxChars);
    g.CreateTextEntry(*opener, IText(14.f, COLOR_WHITE, "Roboto-Regular"), opener->GetRECT(), text, -1,
                      onLeave);
  }
};
} // namespace

TEST(TextEntry, TypingReplacesTheSelectedTextAndReturnCommits)
{
  EntryEditor e;
  e.Open("old");
  EXPECT_EQ(e.focus, std::vector<bool>{true});
  // The entry opens with its whole text selected, so the first character typed replaces "old".
  Type(e.g, "Tëst €");
  EXPECT_EQ(e.g.GetTextEntryText(), "Tëst €");
  Key(e.g, kVK_BACK); // one character, three bytes
  Key(e.g, kVK_LEFT);
  Key(e.g, kVK_LEFT);
  // Without the euro sign the text is "Tëst " with the caret at its end. Three steps left pass the
  // space, the t and the s, which puts the caret right after the ë.
  Key(e.g, kVK_LEFT);
  Key(e.g, kVK_BACK); // the ë
  Type(e.g, "e");
  e.g.DrawFrame();
  // Taken before Return, because the commit closes the entry.
  EXPECT_TRUE(Snapshot(e.g, "text-entry"));
  Key(e.g, kVK_RETURN);
  EXPECT_FALSE(e.g.IsTextEntryOpen());
  EXPECT_EQ(e.opener->entries, std::vector<std::string>{"Test "});
  EXPECT_EQ(e.opener->lastValIdx, -1);
  EXPECT_EQ(e.focus, (std::vector<bool>{true, false}));
}

TEST(TextEntry, TheLengthLimitCountsCharacters)
{
  EntryEditor e;
  e.Open("", 4);
  // Each ä is two bytes in UTF-8, so the four that fit take eight bytes; a limit counted in bytes
  // would stop at two.
  Type(e.g, "ääääää");
  EXPECT_EQ(e.g.GetTextEntryText(), "ääää");
  Key(e.g, kVK_HOME);
  Key(e.g, kVK_DELETE);
  // Delete left three characters, so the x fills the last free place and the y is dropped.
  Type(e.g, "xy");
  EXPECT_EQ(e.g.GetTextEntryText(), "xäää");
  e.g.OnKeyDown(0, 0, IKeyPress("a", kVK_NONE, false, true)); // Ctrl+A selects all
  Type(e.g, "z");
  EXPECT_EQ(e.g.GetTextEntryText(), "z");
  e.g.OnKeyDown(0, 0, IKeyPress("\xC3", kVK_NONE)); // a broken sequence is refused
  e.g.OnKeyDown(0, 0, IKeyPress("\x07", kVK_NONE)); // so is a control character
  EXPECT_EQ(e.g.GetTextEntryText(), "z");
}

TEST(TextEntry, EscapeCancelsWithoutACallback)
{
  EntryEditor e;
  e.Open("keep");
  Type(e.g, "new");
  Key(e.g, kVK_ESCAPE);
  EXPECT_FALSE(e.g.IsTextEntryOpen());
  EXPECT_TRUE(e.opener->entries.empty());
}

TEST(TextEntry, AClickOutsideCommitsAndStillActs)
{
  EntryEditor e;
  const std::vector<std::string>& log = e.AttachOther();
  e.Open("");
  Type(e.g, "abc");
  Click(e.g, 25, 30); // inside: moves the caret to the start
  Type(e.g, "X");
  EXPECT_EQ(e.g.GetTextEntryText(), "Xabc");
  Click(e.g, 250, 50);
  EXPECT_EQ(e.opener->entries, std::vector<std::string>{"Xabc"});
  EXPECT_EQ(log, (std::vector<std::string>{"down other", "up other"}));
  EXPECT_EQ(e.opener->presses, 0);
}

TEST(TextEntry, AnEntryOpenedToCancelOnLeavingDropsItsTextWhenLeft)
{
  EntryEditor e;
  const std::vector<std::string>& log = e.AttachOther();
  e.Open("keep", 16, ETextEntryLeave::Cancel);
  Type(e.g, "new");
  Click(e.g, 250, 50);
  EXPECT_FALSE(e.g.IsTextEntryOpen());
  EXPECT_TRUE(e.opener->entries.empty());
  EXPECT_EQ(log, (std::vector<std::string>{"down other", "up other"})) << "the press still acts";
  EXPECT_EQ(e.focus, (std::vector<bool>{true, false}));
  // Left for another entry: dropped as well; Return still commits.
  e.Open("first", 16, ETextEntryLeave::Cancel);
  e.Open("second", 16, ETextEntryLeave::Cancel);
  EXPECT_TRUE(e.opener->entries.empty());
  Key(e.g, kVK_RETURN);
  EXPECT_EQ(e.opener->entries, std::vector<std::string>{"second"});
}

TEST(TextEntry, ABoundValueIsConvertedThroughItsParameterAsOneEdit)
{
  TestDelegate dlg;
  IGraphics g(dlg, 300, 100);
  LoadRoboto(g);
  auto* caption = new ICaptionControl(IRECT(20, 20, 220, 44), 1, IText(14.f, COLOR_WHITE), COLOR_TRANSPARENT, true);
  g.AttachControl(caption);
  EXPECT_EQ(caption->GetDisplayText(), "0.0 dB");
  struct Case
  {
    const char* typed;
    bool changes;
    double plain;
  };
  // The cases share one parameter and depend on their order: "+42" is held to 10, and "loud" is no
  // number, so it must leave that 10 in place and send the host nothing.
  for (const Case c : {Case{"-3.5", true, -3.5}, Case{"+42", true, 10.}, Case{"loud", false, 10.}})
  {
    SCOPED_TRACE(c.typed);
    Click(g, 50, 30);
    ASSERT_EQ(g.GetTextEntryControl(), caption);
    dlg.TakeCalls(); // the press itself is a host edit
    Type(g, c.typed);
    Key(g, kVK_RETURN);
    EXPECT_DOUBLE_EQ(dlg.GetParam(1)->Value(), c.plain);
    if (c.changes)
      EXPECT_EQ(dlg.TakeCalls().size(), 3u); // begin, send, end
    else
      EXPECT_TRUE(dlg.TakeCalls().empty());
  }
  EXPECT_EQ(caption->GetDisplayText(), "10.0 dB");
}
} // namespace graphics_test
