// The ratio row: selection by choice index (also for a row in another order), presses on buttons and
// gaps, its looks, and rows that it refuses.
#include "RatioButtonsControl.h"

#include "ControlsTestSupport.h"

namespace controls_test
{
namespace
{
using skelvane::RatioButton;
using skelvane::RatioButtonsControl;

constexpr IRECT kRow(24, 14, 268, 40); // five buttons of 44 with gaps of 6; r = 13
const std::vector<RatioButton> kDi76Row{
    {"4", 44.f, -1}, {"8", 44.f, -1}, {"12", 44.f, -1}, {"20", 44.f, -1}, {"ALL", 44.f, -1}};
const std::vector<RatioButton> kRaDeRow{
    {"2", 44.f, 4}, {"4", 44.f, 0}, {"6", 44.f, 1}, {"10", 44.f, 2}, {"NUKE", 44.f, 3}};

IRECT Button(int i)
{
  return IRECT(kRow.L + 50.f * i, kRow.T, kRow.L + 50.f * i + 44.f, kRow.B);
}

struct RowEditor : ControlsEditor
{
  RatioButtonsControl* row;
  RowEditor(int param, std::vector<RatioButton> buttons, float scale = 1.f) : ControlsEditor(292, 54, scale)
  {
    row = Attach(
        new RatioButtonsControl(kRow, param, std::move(buttons), kButtonStyle, kAccent.WithAlpha(90), 6.f));
  }
  void PressButton(int i) { Press(Button(i).MW(), Button(i).MH()); }
  // Inside the left cap, clear of the label and the outline.
  IColor Inside(int i) { return PixelAt(g, Button(i).L + 6, Button(i).MH()); }
  // The 1 px outline (inset by half a unit, so it covers the top pixel row exactly).
  IColor Outline(int i) { return PixelAt(g, Button(i).MW(), kRow.T + 0.25f); }
  int Label(int i) { return BrightestIn(g, Button(i).GetPadded(-6.f)); }
};

// Which buttons look selected: accent fill and outline, bright label; the others plain.
std::vector<int> SelectedLooking(RowEditor& e)
{
  std::vector<int> selected;
  for (int i = 0; i < 5; ++i)
  {
    const bool fill = Near(e.Inside(i), Over(kAccent, 56), 3);
    const bool outline = Near(e.Outline(i), kAccent, 3);
    const bool label = e.Label(i) > 235;
    EXPECT_EQ(fill, outline) << "button " << i;
    EXPECT_EQ(fill, label) << "button " << i;
    if (fill)
      selected.push_back(i);
    else
    {
      EXPECT_TRUE(Near(e.Inside(i), kBackground, 1)) << "button " << i;
      EXPECT_TRUE(Near(e.Outline(i), Over(IColor(64, 250, 250, 250)), 3)) << "button " << i;
      EXPECT_NEAR(e.Label(i), Over(IColor(107, 250, 250, 250)).R, 6) << "button " << i;
    }
  }
  return selected;
}

class RatioLooks : public testing::TestWithParam<float>
{
};

TEST_P(RatioLooks, HighlightsTheButtonOfTheChoice)
{
  RowEditor e(kRatio, kDi76Row, GetParam());
  e.Shot("ratio-di76-4");
  EXPECT_EQ(SelectedLooking(e), (std::vector<int>{0}));
  e.HostSets(kRatio, 3);
  e.Shot("ratio-di76-20");
  EXPECT_EQ(SelectedLooking(e), (std::vector<int>{3}));
  EXPECT_TRUE(Near(PixelAt(e.g, Button(0).R + 3, kRow.MH()), kBackground, 1)) << "gaps stay empty";
}

TEST_P(RatioLooks, RowInAnotherOrderHighlightsByIndex)
{
  RowEditor e(kDsRatio, kRaDeRow, GetParam()); // default choice 1 ("6"): the third button
  e.Shot("ratio-rade-6");
  EXPECT_EQ(SelectedLooking(e), (std::vector<int>{2}));
  e.HostSets(kDsRatio, 4); // the last choice, "2", is the first button
  e.Shot("ratio-rade-2");
  EXPECT_EQ(SelectedLooking(e), (std::vector<int>{0}));
}

INSTANTIATE_TEST_SUITE_P(Scales, RatioLooks, testing::Values(1.f, 2.f));

TEST(RatioPresses, ButtonSendsItsIndexGapSendsNothing)
{
  RowEditor e(kRatio, kDi76Row);
  e.PressButton(2);
  EXPECT_EQ(e.dlg.Plain(kRatio), 2.);
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 3", "send 3 0.500", "end 3"}));
  e.PressButton(2); // already selected: sent again
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 3", "send 3 0.500", "end 3"}));
  for (float x : {Button(0).R, Button(0).R + 3.f, Button(3).R + 5.9f}) // right edges are outside
  {
    e.Press(x, kRow.MH());
    EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 3", "end 3"})) << x;
  }
  e.Press(Button(4).L, kRow.T); // the left and top edges are inside
  EXPECT_EQ(e.dlg.Plain(kRatio), 4.);
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 3", "send 3 1.000", "end 3"}));
}

TEST(RatioPresses, RowInAnotherOrderSendsTheButtonsIndex)
{
  RowEditor e(kDsRatio, kRaDeRow, 2.f);
  e.PressPixels(Button(0).MW(), Button(0).MH(), 1000); // "2"
  EXPECT_EQ(e.dlg.Plain(kDsRatio), 4.);
  e.PressPixels(Button(1).MW(), Button(1).MH(), 3000); // "4"
  EXPECT_EQ(e.dlg.Plain(kDsRatio), 0.);
  e.PressPixels(Button(4).MW(), Button(4).MH(), 5000); // "NUKE"
  EXPECT_EQ(e.dlg.Plain(kDsRatio), 3.);
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 4", "send 4 1.000", "end 4", "begin 4", "send 4 0.000", "end 4",
                                      "begin 4", "send 4 0.750", "end 4"}));
  e.PressPixels(Button(4).MW(), Button(4).MH(), 5200); // double click: the default, "6"
  EXPECT_EQ(e.dlg.Plain(kDsRatio), 1.);
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 4", "send 4 0.250", "end 4"}));
  e.Press(Button(1).MW(), Button(1).MH(), IMouseMod(false, true));
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"menu 4"}));
}

struct BadRow
{
  const char* what;
  std::vector<RatioButton> buttons;
};

class RefusedRows : public testing::TestWithParam<BadRow>
{
};

TEST_P(RefusedRows, DrawNothingAndIgnorePresses)
{
  RowEditor e(kRatio, GetParam().buttons);
  e.Frame();
  EXPECT_EQ(BrightestIn(e.g, kRow), kBackground.R);
  for (int i = 0; i < 5; ++i)
    e.PressButton(i);
  EXPECT_EQ(e.dlg.Plain(kRatio), 0.);
  for (const std::string& call : e.dlg.TakeCalls())
    EXPECT_EQ(call.rfind("send", 0), std::string::npos) << call;
}

INSTANTIATE_TEST_SUITE_P(Rows, RefusedRows,
                         testing::Values(BadRow{"empty", {}}, BadRow{"one button", {{"4", 44.f, -1}}},
                                         BadRow{"index past the end", {{"4", 44.f, -1}, {"8", 44.f, 2}}},
                                         BadRow{"negative index", {{"4", 44.f, -2}, {"8", 44.f, -1}}}),
                         [](const testing::TestParamInfo<BadRow>& info)
                         {
                           std::string name = info.param.what;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });
} // namespace
} // namespace controls_test
