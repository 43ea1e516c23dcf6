// The value box: its text and hover colour, the typed entry it opens, and what typed text does to the
// parameter (the lenient grammar, clamping, bad and huge input), each change inside one host edit.
#include "ValueEntryControl.h"

#include <cmath>
#include <limits>

#include "ControlsTestSupport.h"
#include "OverlayTestSupport.h"

namespace controls_test
{
namespace
{
using skelvane::ParseValueEntryText;
using skelvane::ValueEntryControl;

constexpr IRECT kBox(10, 10, 130, 24); // a value box: 120 x 14
constexpr IRECT kMixBox(10, 30, 130, 44);

// Two value boxes, one above the other, on two different parameters. In the recorded host calls
// kInput is parameter 0 and kMix is parameter 1. Both boxes get the same parser, so a test that
// passes its own replaces it for both.
struct BoxEditor : ControlsEditor
{
  ValueEntryControl* box;
  ValueEntryControl* mixBox;
  explicit BoxEditor(float scale = 1.f, skelvane::ValueEntryParser parser = ParseValueEntryText)
      : ControlsEditor(140, 54, scale)
  {
    box = Attach(new ValueEntryControl(kBox, kInput, kKnobValueStyle, kPrimary, parser));
    mixBox = Attach(new ValueEntryControl(kMixBox, kMix, kKnobValueStyle, kPrimary, parser));
  }
};

// Brightness tells the two states apart. The second box is checked too, since hovering one must
// not light the other.
TEST(ValueBox, ShowsValueAndUnitBrighterUnderTheMouse)
{
  for (float scale : {1.f, 2.f})
  {
    BoxEditor e(scale);
    e.HostSets(kInput, 3.5);
    EXPECT_EQ(e.box->GetDisplayText(), "+3.5 dB");
    EXPECT_EQ(e.mixBox->GetDisplayText(), "100 %");
    e.Shot("value-box");
    EXPECT_NEAR(BrightestIn(e.g, kBox), Over(kKnobValueStyle.mFGColor).R, 5);
    // The width is counted in pixels, so its limits grow with the scale: 25 to 60 at scale 1, 50
    // to 120 at scale 2.
    const int width = LitColumns(e.g, kBox, 40);
    EXPECT_GT(width, 25 * scale);
    EXPECT_LT(width, 60 * scale);
    e.g.OnMouseOver(kBox.MW(), kBox.MH(), {});
    e.Shot("value-box-hover");
    EXPECT_GT(BrightestIn(e.g, kBox), 235);
    EXPECT_NEAR(BrightestIn(e.g, kMixBox), Over(kKnobValueStyle.mFGColor).R, 5);
    // Moving straight onto the other box, without leaving the editor, must still dim the first
    // one.
    e.g.OnMouseOver(kMixBox.MW(), kMixBox.MH(), {});
    e.Frame();
    EXPECT_NEAR(BrightestIn(e.g, kBox), Over(kKnobValueStyle.mFGColor).R, 5);
  }
}

TEST(ValueBox, LeftClickOpensEntryWithTheValueTypedValueIsOneHostEdit)
{
  BoxEditor e(2.f);
  e.HostSets(kInput, 3.5);
  e.PressPixels(kBox.MW(), kBox.MH(), 1000);
  ASSERT_EQ(e.g.GetTextEntryControl(), e.box);
  EXPECT_EQ(e.g.GetTextEntryText(), "+3.5") << "the display text, without the unit";
  EXPECT_EQ(e.box->GetTextEntryLength(), 24);
  // Taking the calls also empties the record, so the check after Return sees the typed edit alone.
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 0", "end 0"})) << "the press itself changes nothing";
  e.Shot("value-box-entry");
  // The typographic minus sign and a decimal comma must read like "-3.5". The literal is split
  // because a hex escape takes in every hex digit after it, and the 3 would become part of the
  // last byte.
  Type(e.g, "\xE2\x88\x92"
            "3,5"); // the text was selected: typing replaces it
  Key(e.g, kVK_RETURN);
  EXPECT_FALSE(e.g.IsTextEntryOpen());
  EXPECT_DOUBLE_EQ(e.dlg.Plain(kInput), -3.5);
  // The host gets the normalized value over -18 to 18 dB: (-3.5 + 18) / 36 = 0.403.
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 0", "send 0 0.403", "end 0"}));
  EXPECT_EQ(e.box->GetDisplayText(), "-3.5 dB");
}

TEST(ValueBox, EntryHoldsTwentyFourCharacters)
{
  BoxEditor e;
  ClickRect(e.g, kBox);
  Type(e.g, "\xE2\x88\x92"
            "0,00000000000000000000000000001"); // the minus sign is one character
  // The limit counts characters, not bytes: the sign, "0," and 21 zeros make 24. Counting the
  // sign's three bytes would leave room for 19 zeros only.
  EXPECT_EQ(e.g.GetTextEntryText(), std::string("\xE2\x88\x92"
                                                "0,") +
                                        std::string(21, '0'));
  Key(e.g, kVK_RETURN);
  // The final 1 no longer fitted, so the text reads as zero. Committing it still sends an edit.
  EXPECT_EQ(e.dlg.Plain(kInput), 0.);
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 0", "end 0", "begin 0", "send 0 0.500", "end 0"}));
}

TEST(ValueBox, EntryWithoutNumberOrCancelledChangesNothing)
{
  BoxEditor e;
  e.HostSets(kInput, 3.5);
  ClickRect(e.g, kBox);
  Type(e.g, "abc");
  Key(e.g, kVK_RETURN);
  ClickRect(e.g, kBox);
  Type(e.g, "7");
  Key(e.g, kVK_ESCAPE);
  EXPECT_EQ(e.dlg.Plain(kInput), 3.5);
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 0", "end 0", "begin 0", "end 0"})) << "only the two presses";
  e.Frame();
  EXPECT_NEAR(BrightestIn(e.g, kBox), 250, 15) << "the value is shown again (hovered)";
}

TEST(ValueBox, AClickAwayFromTheEntryCommitsIt)
{
  BoxEditor e;
  ClickRect(e.g, kBox);
  Type(e.g, "2");
  // At y 50 the click is inside the editor, which is 54 high, but under the second box's lower
  // edge at 44.
  Click(e.g, 70.f, 50.f); // below both boxes
  EXPECT_FALSE(e.g.IsTextEntryOpen());
  EXPECT_EQ(e.dlg.Plain(kInput), 2.);
}

TEST(ValueBox, OnlyTheLeftButtonOpensTheEntry)
{
  BoxEditor e;
  e.Press(kBox.MW(), kBox.MH(), IMouseMod(false, true));
  EXPECT_FALSE(e.g.IsTextEntryOpen());
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"menu 0"}));
  e.PressPixels(kBox.MW(), kBox.MH(), 1000, 3);
  EXPECT_FALSE(e.g.IsTextEntryOpen());
  e.Press(kBox.MW(), kBox.MH(), IMouseMod()); // middle
  EXPECT_FALSE(e.g.IsTextEntryOpen());
}

TEST(ValueBox, DoubleClickResetsToTheDefault)
{
  BoxEditor e;
  e.HostSets(kInput, 3.5);
  e.PressPixels(kBox.MW(), kBox.MH(), 1000);
  e.PressPixels(kBox.MW(), kBox.MH(), 1100); // inside the entry: selects its text
  EXPECT_TRUE(e.g.IsTextEntryOpen());
  Key(e.g, kVK_ESCAPE);
  // Drops the calls of the presses above, so the last check sees only the reset.
  e.dlg.TakeCalls();
  // Sent straight to the editor once the entry is closed: while it is open, a second press lands
  // in its text and never reaches the box as a double click.
  e.g.OnMouseDblClick(kBox.MW(), kBox.MH(), IMouseMod(true));
  e.g.OnMouseUp(kBox.MW(), kBox.MH(), IMouseMod(true));
  EXPECT_EQ(e.dlg.Plain(kInput), 0.);
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 0", "send 0 0.500", "end 0"}));
}

struct Typed
{
  std::string text;
  std::optional<double> want; // none: nothing changes
};

std::string Repeat(char c, size_t n)
{
  return std::string(n, c);
}

class TypedInput : public testing::TestWithParam<Typed>
{
};

// Hands the text to the box without opening an entry, so the 24-character limit does not apply and
// no press adds calls of its own. The starting 1.5 is none of the wanted values, so an ignored
// text cannot pass for one that was set.
TEST_P(TypedInput, SetsFiniteNumbersClampedOtherwiseNothing)
{
  BoxEditor e;
  e.HostSets(kInput, 1.5);
  e.box->OnTextEntryCompletion(GetParam().text.c_str(), -1);
  if (!GetParam().want)
  {
    EXPECT_EQ(e.dlg.Plain(kInput), 1.5);
    EXPECT_EQ(e.dlg.TakeCalls(), Calls{});
    return;
  }
  EXPECT_NEAR(e.dlg.Plain(kInput), *GetParam().want, 1e-9);
  // The box's own value must follow the clamped parameter: "100" gives 18 dB, so (18 + 18) / 36 =
  // 1.
  EXPECT_NEAR(e.box->GetValue(), (*GetParam().want + 18.) / 36., 1e-9);
  const Calls calls = e.dlg.TakeCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], "begin 0");
  // Tests the start of the call only, as the number after it differs from case to case.
  EXPECT_EQ(calls[1].rfind("send 0 ", 0), 0u);
  EXPECT_EQ(calls[2], "end 0");
}

// Reading stops at the first character that cannot continue the number: "1.2.3" gives 1.2, and
// "1e999" gives 1 because exponents are not read. Blanks may come before the sign but not after
// it, so "- 3" is no number. A broken minus sign, as in the two bytes before the 5, is not
// skipped. The texts of a million characters must neither fail nor be cut short: a 7 after that
// many blanks still counts.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypedInput,
    testing::Values(Typed{"\xE2\x88\x92"
                          "3,5",
                          -3.5},
                    Typed{"-3.5", -3.5}, Typed{"  -3.5 dB", -3.5}, Typed{"\t+2", 2.}, Typed{".5", 0.5},
                    Typed{"5.", 5.}, Typed{"1.2.3", 1.2}, Typed{"12abc", 12.}, Typed{"1e999", 1.},
                    Typed{"100", 18.}, Typed{"-100", -18.}, Typed{"0", 0.},
                    Typed{Repeat(' ', 1 << 20) + "7", 7.}, Typed{"0." + Repeat('1', 1 << 20), 1. / 9.},
                    Typed{"", std::nullopt}, Typed{"   ", std::nullopt}, Typed{"abc", std::nullopt},
                    Typed{"-", std::nullopt}, Typed{"- 3", std::nullopt}, Typed{"nan", std::nullopt},
                    Typed{"inf", std::nullopt}, Typed{"-inf", std::nullopt}, Typed{"dB 3", std::nullopt},
                    Typed{"\xFF\xFE"
                          "3",
                          std::nullopt},
                    Typed{"\xE2\x88"
                          "5",
                          std::nullopt},
                    Typed{"\xE2\x88", std::nullopt}, Typed{Repeat('x', 1 << 20), std::nullopt},
                    Typed{Repeat('.', 1 << 20), std::nullopt},
                    Typed{Repeat('9', 1 << 20), std::nullopt})); // beyond any double: not finite

TEST(TypedInputOfMix, PercentSignIsIgnored)
{
  BoxEditor e;
  for (const char* text : {"50%", "50 %", " 50"})
  {
    // Set back each time, or the 50 left by the previous text would hide one that did nothing.
    // Changes from the host add no calls to the record.
    e.HostSets(kMix, 100.);
    e.mixBox->OnTextEntryCompletion(text, -1);
    EXPECT_EQ(e.dlg.Plain(kMix), 50.) << text;
    EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 1", "send 1 0.500", "end 1"})) << text;
  }
}

TEST(TypedInputParsers, NothingWithoutParserOrNumberOrText)
{
  const double inf = std::numeric_limits<double>::infinity();
  // A missing parser, one that finds no number, and three that return infinities or NaN. An
  // infinity must be dropped, not clamped to the end of the range.
  const std::vector<skelvane::ValueEntryParser> parsers{
      nullptr, [](const char*) { return std::optional<double>(); },
      [inf](const char*) { return std::optional(inf); }, [inf](const char*) { return std::optional(-inf); },
      [](const char*) { return std::optional(std::numeric_limits<double>::quiet_NaN()); }};
  for (const auto& parser : parsers)
  {
    BoxEditor e(1.f, parser);
    e.HostSets(kInput, 1.5);
    // The standard parser would accept this text, so only the parser under test can be why nothing
    // changes.
    e.box->OnTextEntryCompletion("5", -1);
    EXPECT_EQ(e.dlg.Plain(kInput), 1.5);
    EXPECT_EQ(e.dlg.TakeCalls(), Calls{});
  }
  BoxEditor e;
  e.box->OnTextEntryCompletion(nullptr, -1);
  EXPECT_EQ(e.dlg.TakeCalls(), Calls{});
  EXPECT_FALSE(ParseValueEntryText(nullptr));
}

TEST(TypedInputParsers, ParserSeesTheWholeText)
{
  // Declared before the editor because the parser holds a reference to it.
  std::string seen;
  BoxEditor e(1.f,
              [&seen](const char* text)
              {
                seen = text;
                return std::optional(4.);
              });
  // The standard parser finds no number in text that starts with a word, so the 4 can only come
  // from the custom one.
  e.box->OnTextEntryCompletion("about 4 dB", -1);
  EXPECT_EQ(seen, "about 4 dB");
  EXPECT_EQ(e.dlg.Plain(kInput), 4.);
  EXPECT_EQ(ParseValueEntryText("  -6 dB"), -6.);
}
} // namespace
} // namespace controls_test
