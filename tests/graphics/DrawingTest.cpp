// Drawing into the backing image: primitives, text and SVG land where and in the colour asked for, at
// every scale.
#include "GraphicsTestSupport.h"
#include "IControls.h"

namespace graphics_test
{
namespace
{
constexpr IColor kBg(255, 10, 10, 10);

// A control that runs a drawing function.
class DrawFn : public IControl
{
public:
  DrawFn(const IRECT& r, std::function<void(IGraphics&, const IRECT&)> f) : IControl(r), mF(std::move(f)) {}
  void Draw(IGraphics& g) override { mF(g, mRECT); }

private:
  std::function<void(IGraphics&, const IRECT&)> mF;
};

struct Fixture
{
  TestDelegate dlg;
  IGraphics g{dlg, 200, 100};
};
} // namespace

TEST(Drawing, PrimitivesLandAtTheirDesignPositionsAtEveryScale)
{
  for (float drawScale : {1.f, 1.5f, 2.f})
    for (float platformScale : {1.f, 2.f})
    {
      SCOPED_TRACE(testing::Message() << drawScale << " x " << platformScale);
      Fixture f;
      f.g.Resize(200, 100, drawScale, false);
      f.g.SetPlatformWindowScale(platformScale);
      f.g.AttachPanelBackground(kBg);
      f.g.AttachControl(new DrawFn(IRECT(0, 0, 200, 100), [](IGraphics& g, const IRECT&) {
        g.FillRect(IColor(255, 200, 0, 0), IRECT(10, 10, 30, 30));
        g.FillEllipse(IColor(255, 0, 200, 0), IRECT(40, 10, 60, 30));
        g.FillTriangle(IColor(255, 0, 0, 200), 70, 30, 90, 10, 90, 30); // lower-right half
        g.FillRoundRect(IColor(255, 200, 200, 0), IRECT(100, 10, 140, 30), 10.f);
        g.DrawLine(IColor(255, 250, 250, 250), 10, 50, 190, 50, nullptr, 2.f);
        const IBlend half(EBlend::Default, 0.5f);
        g.FillRect(IColor(255, 255, 255, 255), IRECT(150, 10, 170, 30), &half);
      }));
      ASSERT_TRUE(f.g.DrawFrame());
      EXPECT_TRUE(Near(PixelAt(f.g, 20, 20), IColor(255, 200, 0, 0)));
      EXPECT_TRUE(Near(PixelAt(f.g, 9, 20), kBg));
      EXPECT_TRUE(Near(PixelAt(f.g, 50, 20), IColor(255, 0, 200, 0)));
      EXPECT_TRUE(Near(PixelAt(f.g, 41, 11), kBg)); // outside the circle, inside its box
      EXPECT_TRUE(Near(PixelAt(f.g, 87, 27), IColor(255, 0, 0, 200)));
      EXPECT_TRUE(Near(PixelAt(f.g, 73, 13), kBg));
      EXPECT_TRUE(Near(PixelAt(f.g, 120, 20), IColor(255, 200, 200, 0)));
      EXPECT_TRUE(Near(PixelAt(f.g, 101, 11), kBg)); // the rounded corner
      EXPECT_TRUE(Near(PixelAt(f.g, 100, 50), IColor(255, 250, 250, 250)));
      EXPECT_TRUE(Near(PixelAt(f.g, 100, 52.5f), kBg));
      EXPECT_TRUE(Near(PixelAt(f.g, 160, 20), IColor(255, 133, 133, 133), 3)); // half white over 10
      EXPECT_EQ(f.g.WindowWidthPixels(), static_cast<int>(200 * drawScale * platformScale));
      EXPECT_TRUE(Snapshot(f.g, "primitives"));
    }
}
} // namespace graphics_test
