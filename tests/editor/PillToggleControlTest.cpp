// The pill switch: lit and unlit looks, its texts, toggling by any press, and the double click.
#include "PillToggleControl.h"

#include "ControlsTestSupport.h"

namespace controls_test
{
namespace
{
using skelvane::PillToggleControl;

constexpr IRECT kPill(20, 15, 126, 45); // the global bypass pill's size: 106 x 30, r = 15
constexpr IColor kFill(255, 20, 20, 20);
const IRECT kDot(29, 27.5f, 34, 32.5f); // L + 0.6 r, 5 x 5, centred vertically
const IRECT kTextBox(34, 15, 111, 45);  // from the dot to R - r

// A colour at alpha a over the pill's fill.
IColor OverFill(int a)
{
  return IColor(255, 20 + 230 * a / 255, 20 + 230 * a / 255, 20 + 230 * a / 255);
}

struct PillEditor : ControlsEditor
{
  PillToggleControl* pill;
  explicit PillEditor(float scale, bool inverted = true, const char* off = "ACTIVE",
                      const char* on = "BYPASSED")
      : ControlsEditor(150, 60, scale)
  {
    // The accent arrives half transparent: the lit dot shows it opaque.
    pill = Attach(
        new PillToggleControl(kPill, kBypass, off, on, kButtonStyle, 1.f, kAccent.WithAlpha(128), inverted));
  }
  IColor DotCentre() { return PixelAt(g, kDot.MW(), kDot.MH()); }
  // The outline where it crosses the top edge, on the pixel row just inside it.
  IColor TopOutline()
  {
    return g.GetPixel(static_cast<int>(kPill.MW() * g.GetTotalScale()),
                      static_cast<int>(kPill.T * g.GetTotalScale()));
  }
};

class PillLooks : public testing::TestWithParam<float>
{
};

TEST_P(PillLooks, BypassPillIsLitWhileBypassIsOff)
{
  PillEditor e(GetParam());
  e.Shot("pill-active");
  EXPECT_TRUE(Near(e.DotCentre(), kAccent, 3)) << "accent dot, made opaque";
  const IColor brightOutline = e.TopOutline();
  const int activeWidth = LitColumns(e.g, kTextBox, 150);
  EXPECT_GT(BrightestIn(e.g, kTextBox), 230) << "primary text";
  EXPECT_TRUE(Near(PixelAt(e.g, kPill.L + 20, kPill.T + 4), kFill, 1)) << "pill fill";

  e.HostSets(kBypass, 1.);
  e.Shot("pill-bypassed");
  EXPECT_TRUE(Near(e.DotCentre(), OverFill(56), 3)) << "dim dot";
  const IColor dimOutline = e.TopOutline();
  EXPECT_GT(Brightness(brightOutline), Brightness(dimOutline) + 15);
  if (GetParam() == 2.f) // the row just inside the edge is fully covered by the 1 px stroke
  {
    EXPECT_TRUE(Near(brightOutline, OverFill(107), 3));
    EXPECT_TRUE(Near(dimOutline, OverFill(56), 3));
  }
  // "BYPASSED" is the longer text; each is drawn in its own box right of the dot.
  EXPECT_GT(LitColumns(e.g, kTextBox, 150), activeWidth + 5 * GetParam());
  EXPECT_LT(BrightestIn(e.g, IRECT(kPill.R - 14, 20, kPill.R - 2, 40)), 90) << "no text under the right cap";
}

TEST_P(PillLooks, PlainPillIsLitWhileOn)
{
  PillEditor e(GetParam(), false, "DIST", "DIST");
  e.Frame();
  EXPECT_TRUE(Near(e.DotCentre(), OverFill(56), 3));
  e.HostSets(kBypass, 1.);
  e.Shot("pill-dist-on");
  EXPECT_TRUE(Near(e.DotCentre(), kAccent, 3));
}

INSTANTIATE_TEST_SUITE_P(Scales, PillLooks, testing::Values(1.f, 2.f));

TEST(PillPresses, AnyButtonTogglesInOneHostEdit)
{
  PillEditor e(1.f);
  e.Press(60, 30);
  EXPECT_EQ(e.dlg.Plain(kBypass), 1.);
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 2", "send 2 1.000", "end 2"}));
  e.Press(125, 44, IMouseMod()); // the corner of the rectangle, no left button (a middle press)
  EXPECT_EQ(e.dlg.Plain(kBypass), 0.);
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 2", "send 2 0.000", "end 2"}));
}

TEST(PillPresses, RightPressAsksTheHostAndLeavesTheValue)
{
  PillEditor e(1.f);
  e.Press(60, 30, IMouseMod(false, true));
  EXPECT_EQ(e.dlg.Plain(kBypass), 0.);
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"menu 2"}));
}

TEST(PillPresses, DoubleClickInWindowPixelsTogglesThenResets)
{
  PillEditor e(2.f);
  e.PressPixels(60, 30, 1000);
  e.PressPixels(60, 30, 1150); // within the double-click time: the framework's reset to the default
  EXPECT_EQ(e.dlg.Plain(kBypass), 0.);
  EXPECT_EQ(e.dlg.TakeCalls(),
            (Calls{"begin 2", "send 2 1.000", "end 2", "begin 2", "send 2 0.000", "end 2"}));
}
} // namespace
} // namespace controls_test
