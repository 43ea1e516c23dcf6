// The swap button: disc, ring and arrows with and without the mouse over it, and flipping the order.
#include "SwapOrderControl.h"

#include "ControlsTestSupport.h"

namespace controls_test
{
namespace
{
using skelvane::SwapOrderControl;

constexpr IRECT kButton(20.5f, 10, 48.5f, 38); // 28 x 28, as in the layout: one icon unit per unit
constexpr IColor kDisc(255, 20, 20, 20);

IColor OverDisc(int a)
{
  return IColor(255, 20 + 230 * a / 255, 20 + 230 * a / 255, 20 + 230 * a / 255);
}

struct SwapEditor : ControlsEditor
{
  SwapOrderControl* button;
  explicit SwapEditor(float scale = 1.f) : ControlsEditor(70, 50, scale)
  {
    button = Attach(new SwapOrderControl(kButton, kOrder, kAccent.WithAlpha(60)));
  }
  // On the upper arrow's shaft (box y 5.5, 1.5 thick) and the lower arrow's shaft (box y 10.5).
  IColor UpperShaft() { return PixelAt(g, kButton.MW() - 0.5f, kButton.MH() - 2.4f); }
  IColor LowerShaft() { return PixelAt(g, kButton.MW() - 0.5f, kButton.MH() + 2.6f); }
  IColor Ring() { return PixelAt(g, kButton.MW() - 0.5f, kButton.T + 0.25f); }
};

class SwapLooks : public testing::TestWithParam<float>
{
};

TEST_P(SwapLooks, RingAndArrowsLightUnderTheMouse)
{
  SwapEditor e(GetParam());
  e.Shot("swap");
  EXPECT_TRUE(Near(e.UpperShaft(), OverDisc(107), 4));
  EXPECT_TRUE(Near(e.LowerShaft(), OverDisc(107), 4));
  EXPECT_TRUE(Near(PixelAt(e.g, kButton.MW() - 0.5f, kButton.MH()), kDisc, 1)) << "disc between the arrows";
  EXPECT_NEAR(Brightness(e.Ring()), OverDisc(82).R, 12);
  EXPECT_TRUE(Near(PixelAt(e.g, kButton.L + 1, kButton.T + 1), kBackground, 2)) << "round, not square";

  e.g.OnMouseOver(kButton.MW(), kButton.MH(), {});
  e.Shot("swap-hover");
  EXPECT_TRUE(Near(e.UpperShaft(), kPrimary, 4));
  EXPECT_TRUE(Near(e.LowerShaft(), kPrimary, 4));
  EXPECT_GT(e.Ring().B, 200) << "accent ring, made opaque";
  EXPECT_LT(e.Ring().R, 60);
  e.g.OnMouseOut();
  e.Frame();
  EXPECT_TRUE(Near(e.UpperShaft(), OverDisc(107), 4));
}

INSTANTIATE_TEST_SUITE_P(Scales, SwapLooks, testing::Values(1.f, 2.f));

TEST(SwapPresses, EachPressFlipsTheOrderInOneHostEdit)
{
  SwapEditor e(2.f);
  e.PressPixels(kButton.MW(), kButton.MH(), 1000);
  EXPECT_EQ(e.dlg.Plain(kOrder), 1.);
  e.Press(kButton.MW(), kButton.MH(), IMouseMod()); // any button but the right one
  EXPECT_EQ(e.dlg.Plain(kOrder), 0.);
  EXPECT_EQ(e.dlg.TakeCalls(),
            (Calls{"begin 6", "send 6 1.000", "end 6", "begin 6", "send 6 0.000", "end 6"}));
  e.PressPixels(kButton.MW(), kButton.MH(), 3000);
  e.PressPixels(kButton.MW(), kButton.MH(), 3200); // double click: back to the default
  EXPECT_EQ(e.dlg.Plain(kOrder), 0.);
  EXPECT_EQ(e.dlg.TakeCalls(),
            (Calls{"begin 6", "send 6 1.000", "end 6", "begin 6", "send 6 0.000", "end 6"}));
  e.PressPixels(kButton.MW(), kButton.MH(), 5000, 3);
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"menu 6"}));
}
} // namespace
} // namespace controls_test
