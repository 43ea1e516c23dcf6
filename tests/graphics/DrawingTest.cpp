// Drawing into the backing image: primitives, text and SVG land where and in the colour asked for, at
// every scale.
#include <random>

#include "CairoImages.h"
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
  // The function runs at each Draw and is given the control's own rectangle as its second
  // argument. Whatever it captures by reference must therefore still exist when a frame is drawn,
  // not only when the control is attached.
  DrawFn(const IRECT& r, std::function<void(IGraphics&, const IRECT&)> f) : IControl(r), mF(std::move(f)) {}
  void Draw(IGraphics& g) override { mF(g, mRECT); }

private:
  std::function<void(IGraphics&, const IRECT&)> mF;
};

// The delegate is declared before the editor because the editor is built from it. Members are
// destroyed in reverse order, so the editor also goes first and never outlives its delegate.
struct Fixture
{
  TestDelegate dlg;
  IGraphics g{dlg, 200, 100};
};

// Both redraw a part of themselves, under its own clip, and still hold the same pixels.
::testing::AssertionResult SamePartRedrawn(IGraphics& a, IGraphics& b)
{
  for (IGraphics* g : {&a, &b})
  {
    // The left, right and lower-scale edges need not fall on whole pixels: at scale 1 the area
    // starts at 33.3 and ends at 120.7, inside pixels. Both editors get the same area, so a
    // difference can only come from how they draw it.
    g->SetAreaDirty(IRECT(33.3f, 10.f, 120.7f, 77.f));
    // A frame that drew nothing would leave the old, equal pixels in place, and the comparison
    // below would pass without testing a redraw.
    if (!g->DrawFrame())
      return ::testing::AssertionFailure() << "the part was not drawn";
  }
  return SameImages(a.GetSurface(), b.GetSurface());
}
} // namespace

TEST(Drawing, PrimitivesLandAtTheirDesignPositionsAtEveryScale)
{
  // The two scales multiply into six combinations. The sampled positions stay the same in all of
  // them because they are given in design units.
  for (float drawScale : {1.f, 1.5f, 2.f})
    for (float platformScale : {1.f, 2.f})
    {
      SCOPED_TRACE(testing::Message() << drawScale << " x " << platformScale);
      Fixture f;
      // The last argument is false, so the new scale is applied without asking the host for
      // another window size.
      f.g.Resize(200, 100, drawScale, false);
      f.g.SetPlatformWindowScale(platformScale);
      f.g.AttachPanelBackground(kBg);
      f.g.AttachControl(new DrawFn(IRECT(0, 0, 200, 100), [](IGraphics& g, const IRECT&) {
        g.FillRect(IColor(255, 200, 0, 0), IRECT(10, 10, 30, 30));
        g.FillEllipse(IColor(255, 0, 200, 0), IRECT(40, 10, 60, 30));
        g.FillTriangle(IColor(255, 0, 0, 200), 70, 30, 90, 10, 90, 30); // lower-right half
        g.FillRoundRect(IColor(255, 200, 200, 0), IRECT(100, 10, 140, 30), 10.f);
        // The line is 2 units thick and centred on y = 50, so it covers 49 to 51. The sample at
        // 52.5 below is clear of it even with a softened edge.
        g.DrawLine(IColor(255, 250, 250, 250), 10, 50, 190, 50, nullptr, 2.f);
        const IBlend half(EBlend::Default, 0.5f);
        g.FillRect(IColor(255, 255, 255, 255), IRECT(150, 10, 170, 30), &half);
      }));
      ASSERT_TRUE(f.g.DrawFrame());
      EXPECT_TRUE(Near(PixelAt(f.g, 20, 20), IColor(255, 200, 0, 0)));
      EXPECT_TRUE(Near(PixelAt(f.g, 9, 20), kBg));
      EXPECT_TRUE(Near(PixelAt(f.g, 50, 20), IColor(255, 0, 200, 0)));
      // The circle has its centre at (50, 20) and a radius of 10. This point is 9 units away on
      // both axes, about 12.7 in all.
      EXPECT_TRUE(Near(PixelAt(f.g, 41, 11), kBg)); // outside the circle, inside its box
      // The slanted side runs from (70, 30) to (90, 10), where x + y is 100. This point gives 114
      // and is inside; the next one, (73, 13), gives 86 and is outside.
      EXPECT_TRUE(Near(PixelAt(f.g, 87, 27), IColor(255, 0, 0, 200)));
      EXPECT_TRUE(Near(PixelAt(f.g, 73, 13), kBg));
      EXPECT_TRUE(Near(PixelAt(f.g, 120, 20), IColor(255, 200, 200, 0)));
      EXPECT_TRUE(Near(PixelAt(f.g, 101, 11), kBg)); // the rounded corner
      EXPECT_TRUE(Near(PixelAt(f.g, 100, 50), IColor(255, 250, 250, 250)));
      EXPECT_TRUE(Near(PixelAt(f.g, 100, 52.5f), kBg));
      // Half of 255 plus half of 10 is 132.5, so 133 is expected, and the wider tolerance of 3
      // leaves room for rounding in the blend.
      EXPECT_TRUE(Near(PixelAt(f.g, 160, 20), IColor(255, 133, 133, 133), 3)); // half white over 10
      // The window counts both scales: 200 units at 1.5 x 2 are 600 pixels.
      EXPECT_EQ(f.g.WindowWidthPixels(), static_cast<int>(200 * drawScale * platformScale));
      EXPECT_TRUE(Snapshot(f.g, "primitives"));
    }
}
} // namespace graphics_test

namespace graphics_test
{
namespace
{
// Leftmost and rightmost column (design units) whose pixels differ from the background in a row band.
std::pair<float, float> InkExtent(const IGraphics& g, const IRECT& band, const IColor& bg)
{
  // The band comes in design units but GetPixel takes pixels, so the scan runs in pixels and only
  // the result is turned back.
  const float s = g.GetTotalScale();
  // -1 means that no ink has been found. A band without ink returns a right edge of 0 and a left
  // edge below it, so callers should pass a band that has some.
  int lo = -1, hi = -1;
  for (int px = static_cast<int>(band.L * s); px < static_cast<int>(band.R * s); ++px)
    for (int py = static_cast<int>(band.T * s); py < static_cast<int>(band.B * s); ++py)
      if (!Near(g.GetPixel(px, py), bg, 40))
      {
        // Columns are visited from left to right, so the first hit fixes the left end while each
        // later hit moves the right end. One differing pixel settles a column. The tolerance of 40
        // keeps faint edge pixels from counting as ink.
        lo = lo < 0 ? px : lo;
        hi = px;
        break;
      }
  // The right end is the far side of the last column, hence the + 1. At a scale of 3, ink in
  // columns 30 to 89 gives 10 to 30.
  return {lo / s, (hi + 1) / s};
}
} // namespace

TEST(Text, WidthsAreInDesignUnitsAndScaleLinearly)
{
  TestDelegate dlg;
  IGraphics g(dlg, 200, 100);
  LoadRoboto(g);
  const IText style(20.f, COLOR_WHITE, "Roboto-Regular");
  IRECT r;
  // The width comes back twice, as the return value and as the width of the rectangle, and the two
  // must agree.
  const float w = g.MeasureText(style, "GAIN REDUCTION", r);
  EXPECT_GT(w, 100.f);
  EXPECT_LT(w, 180.f);
  EXPECT_FLOAT_EQ(r.W(), w);
  IRECT r2;
  EXPECT_NEAR(g.MeasureText(style.WithSize(10.f), "GAIN REDUCTION", r2), 0.5f * w, 0.01f);
  // From here a unit is 2 x 1.5 = 3 pixels, yet the same text must measure the same, or layouts
  // would shift with the scale.
  g.Resize(200, 100, 2.f, false);
  g.SetPlatformWindowScale(1.5f);
  IRECT r3;
  EXPECT_FLOAT_EQ(g.MeasureText(style, "GAIN REDUCTION", r3), w); // unhinted: no dependence on pixels
  IRECT bold;
  // A different width shows that the font name is honoured. Without this, a fallback to one font
  // for every name would pass the checks above.
  EXPECT_NE(g.MeasureText(IText(20.f, COLOR_WHITE, "RobotoCondensed-Bold"), "GAIN REDUCTION", bold), w);
}

TEST(Text, MeasureTextPlacesTheBoxByAlignment)
{
  TestDelegate dlg;
  IGraphics g(dlg, 200, 100);
  LoadRoboto(g);
  struct Case
  {
    EAlign align;
    EVAlign valign;
  };
  for (const Case c : {Case{EAlign::Near, EVAlign::Top}, Case{EAlign::Center, EVAlign::Middle},
                       Case{EAlign::Far, EVAlign::Bottom}})
  {
    // The rectangle is input and output: it goes in as the area to align within and comes back as
    // the box of the text. It is made anew for each case, since a used one would already be
    // shrunk.
    IRECT box(10, 10, 190, 90);
    const float w = g.MeasureText(IText(14.f, COLOR_WHITE, "Roboto-Regular", c.align, c.valign), "Mix", box);
    // For a width of 24, the left edge would be 10 when near, 190 - 24 = 166 when far, and 100 -
    // 12 = 88 when centred.
    const float expectL = c.align == EAlign::Near ? 10.f : c.align == EAlign::Far ? 190.f - w : 100.f - 0.5f * w;
    EXPECT_NEAR(box.L, expectL, 1e-3);
    EXPECT_NEAR(box.W(), w, 1e-3);
    if (c.valign == EVAlign::Top)
      EXPECT_NEAR(box.T, 10.f, 1e-3);
    else if (c.valign == EVAlign::Bottom)
      EXPECT_NEAR(box.B, 90.f, 1e-3);
    else
      EXPECT_NEAR(box.MH(), 50.f, 1e-3);
  }
  // An empty rectangle gives no area to align in, but the text's width must still come back in it.
  IRECT empty;
  const float w = g.MeasureText(IText(14.f, COLOR_WHITE, "Roboto-Regular"), "Mix", empty);
  EXPECT_NEAR(empty.W(), w, 1e-4);
}

TEST(Text, DrawnInkMatchesTheMeasuredBoxAndAlignment)
{
  TestDelegate dlg;
  // The draw scale of 1.5 and the platform scale of 2 make 3 pixels per unit, fine enough to find
  // the ink to a third of a unit.
  IGraphics g(dlg, 300, 90, 60, 1.5f);
  g.SetPlatformWindowScale(2.f);
  LoadRoboto(g);
  g.AttachPanelBackground(kBg);
  const char* str = "RATIO -12.5 dB";
  const IText base(16.f, COLOR_WHITE, "Roboto-Regular");
  // The three rows are 30 units high and do not overlap, so each band scanned below holds the ink
  // of one alignment only.
  g.AttachControl(new ITextControl(IRECT(10, 0, 290, 30), str, base.WithAlign(EAlign::Near)));
  g.AttachControl(new ITextControl(IRECT(10, 30, 290, 60), str, base.WithAlign(EAlign::Center)));
  g.AttachControl(new ITextControl(IRECT(10, 60, 290, 90), str, base.WithAlign(EAlign::Far)));
  ASSERT_TRUE(g.DrawFrame());
  EXPECT_TRUE(Snapshot(g, "text-alignment"));
  IRECT m;
  const float w = g.MeasureText(base, str, m);
  const auto [l0, r0] = InkExtent(g, IRECT(0, 0, 300, 30), kBg);
  const auto [l1, r1] = InkExtent(g, IRECT(0, 30, 300, 60), kBg);
  const auto [l2, r2] = InkExtent(g, IRECT(0, 60, 300, 90), kBg);
  // Ink seldom starts exactly at the edge of the measured box, as glyphs carry some empty space at
  // their sides. The tolerances of about 2 units here and below allow for it.
  EXPECT_NEAR(l0, 10.f, 2.f);
  EXPECT_NEAR(r0 - l0, w, 2.5f);
  // The boxes run from 10 to 290, so their middle is 150.
  EXPECT_NEAR(0.5f * (l1 + r1), 150.f, 1.5f);
  EXPECT_NEAR(r2, 290.f, 2.f);
}

TEST(Text, InvalidUtf8IsDrawnWithReplacementsAndBreaksNothing)
{
  TestDelegate dlg;
  IGraphics g(dlg, 200, 60);
  LoadRoboto(g);
  g.AttachPanelBackground(kBg);
  // 0xC3 opens a two-byte sequence but 0x28 cannot continue it, and 0xFF occurs nowhere in valid
  // UTF-8.
  g.AttachControl(new ITextControl(IRECT(0, 0, 200, 30), "bad \xC3\x28 \xFF name", IText(14.f, COLOR_WHITE)));
  // This panel is attached after the text and so drawn after it. A Cairo context that has met an
  // error ignores later drawing, so a text that put it into one would leave this area in the
  // background colour.
  g.AttachControl(new IPanelControl(IRECT(0, 40, 200, 60), IColor(255, 0, 200, 0)));
  ASSERT_TRUE(g.DrawFrame());
  EXPECT_TRUE(Near(PixelAt(g, 100, 50), IColor(255, 0, 200, 0))); // drawing went on after the text
  IRECT r;
  // Text made only of invalid bytes still takes up room, in line with being shown as replacements
  // and not dropped.
  EXPECT_GT(g.MeasureText(IText(14.f), "\xFF\xFE", r), 0.f);
}

// A clip limits only the control that set it: a very long text stays inside its box, and the next
// control draws unclipped.
TEST(Drawing, ClipToRectLimitsTheRestOfOneControlsDrawing)
{
  TestDelegate dlg;
  IGraphics g(dlg, 200, 60, 60, 2.f);
  LoadRoboto(g);
  g.AttachPanelBackground(kBg);
  const std::string longText(20'000, 'W');
  g.AttachControl(new DrawFn(IRECT(80, 0, 120, 30), [&longText](IGraphics& g, const IRECT& r) {
    g.ClipToRect(r);
    // The fill spans the whole width on purpose. Without the clip it would colour both points
    // sampled beside the 80 to 120 box.
    g.FillRect(IColor(255, 200, 0, 0), IRECT(0, 0, 200, 30));
    g.DrawText(IText(14.f, COLOR_WHITE), longText.c_str(), r);
  }));
  g.AttachControl(new DrawFn(IRECT(0, 40, 200, 60), [](IGraphics& g, const IRECT& r) {
    g.FillRect(IColor(255, 0, 200, 0), r);
  }));
  ASSERT_TRUE(g.DrawFrame());
  EXPECT_TRUE(Near(PixelAt(g, 79, 15), kBg));
  EXPECT_TRUE(Near(PixelAt(g, 120.5f, 15), kBg));
  // Half a unit inside the left edge and near the top, where the red fill shows and the white text
  // does not.
  EXPECT_TRUE(Near(PixelAt(g, 80.5f, 2), IColor(255, 200, 0, 0)));
  // Both this point and the one at 195 lie outside the first control's 80 to 120 clip, so green
  // there means that the clip ended with that control.
  EXPECT_TRUE(Near(PixelAt(g, 5, 50), IColor(255, 0, 200, 0)));
  EXPECT_TRUE(Near(PixelAt(g, 195, 50), IColor(255, 0, 200, 0)));
}

TEST(Text, UnknownFontFallsBackToTheFirstFontLoaded)
{
  TestDelegate dlg;
  IGraphics g(dlg, 200, 60);
  LoadRoboto(g);
  IRECT a, b;
  // The test above found that the other font gives another width, so equal widths here do tell
  // which font was used.
  EXPECT_FLOAT_EQ(g.MeasureText(IText(14.f, COLOR_WHITE, "NoSuchFont"), "Level", a),
                  g.MeasureText(IText(14.f, COLOR_WHITE, "Roboto-Regular"), "Level", b));
  // A missing resource and bytes that are no font are both reported by a false return.
  EXPECT_FALSE(g.LoadFont("Broken", "no-such-resource.ttf"));
  const uint8_t junk[16] = {1, 2, 3};
  EXPECT_FALSE(g.LoadFont("Junk", junk, sizeof(junk)));
}

TEST(Svg, LoadsFromMemoryWithItsSizeAndDrawsScaledIntoItsRectangle)
{
  const std::string svgText = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">
      <rect x="0" y="0" width="20" height="20" fill="rgb(250,250,250)"/>
      <rect x="20" y="0" width="20" height="20" fill="rgb(0,0,250)"/></svg>)svg";
  TestDelegate dlg;
  IGraphics g(dlg, 200, 100, 60, 1.5f);
  RegisterResource("test-logo.svg", svgText.data(), svgText.size());
  // The image is found by the name registered just above, so registering has to come first.
  const ISVG svg = g.LoadSVG("test-logo.svg", "px", 72.f);
  ASSERT_TRUE(svg.IsValid());
  EXPECT_FLOAT_EQ(svg.W(), 40.f);
  EXPECT_FLOAT_EQ(svg.H(), 20.f);
  EXPECT_FALSE(g.LoadSVG("missing.svg").IsValid());
  // The text breaks off inside its first tag. Failure shows as an image that is not valid, so
  // callers must ask IsValid before they use one.
  EXPECT_FALSE(g.LoadSVGFromData("<svg", 4).IsValid());
  g.AttachPanelBackground(kBg);
  // The 40 x 20 image is drawn into 80 x 40, twice its size. The halves then meet at x = 60: 40
  // falls in the light one, 80 in the blue one, and 110 is past the right edge at 100.
  g.AttachControl(new ISVGControl(IRECT(20, 20, 100, 60), svg));
  ASSERT_TRUE(g.DrawFrame());
  EXPECT_TRUE(Snapshot(g, "svg"));
  EXPECT_TRUE(Near(PixelAt(g, 40, 40), IColor(255, 250, 250, 250)));
  EXPECT_TRUE(Near(PixelAt(g, 80, 40), IColor(255, 0, 0, 250)));
  EXPECT_TRUE(Near(PixelAt(g, 110, 40), kBg));
}

// A frame fills boxes of whole pixels itself, without Cairo; every pixel must still be the one Cairo
// draws. The frame's image is compared byte for byte with Cairo's drawing of the same controls (all of
// the editor, and frames that fill through Cairo): fills of every kind of colour, edges on and between
// pixels, clips of whole and of part pixels, blends, and a redraw of a part only.
TEST(Drawing, FramesDrawTheSamePixelsAsCairoAtEveryScale)
{
  // The seed is fixed, so the generator gives the same sequence of numbers on each run and a
  // failure can be repeated.
  std::mt19937 random(11);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Edges mostly on whole units (whole pixels at scale 1 and 2), else on halves, thirds and anywhere.
  auto coord = [&](float hi) {
    // The whole part runs from 0 to hi - 1. Five of the eight choices below return it unchanged.
    const float whole = static_cast<float>(pick(static_cast<int>(hi)));
    switch (pick(8))
    {
    case 0: return whole + 0.5f;
    case 1: return whole + 1.f / 3.f;
    case 2: return whole + static_cast<float>(pick(1000)) / 1000.f;
    default: return whole;
    }
  };
  // Fully clear and fully opaque each come with their nearest neighbour, 1 and 254, where a
  // shortcut for the two ends could be taken wrongly.
  const int alphas[] = {0, 1, 18, 77, 128, 209, 254, 255};
  struct Fill
  {
    IColor color;
    IRECT r;
    IBlend blend;
  };
  std::vector<Fill> fills;
  for (int i = 0; i < 300; ++i)
  {
    const int a = pick(3) == 0 ? pick(256) : alphas[pick(8)];
    const IColor color(a, pick(256), pick(256), pick(256));
    const float l = coord(190.f), t = coord(90.f);
    // Sides are at least 1 unit long, so no fill is empty. Some reach past the editor: a left edge
    // of 189 with a width of 60 ends at 249, beyond 200, so cutting at the image's border is
    // covered too.
    const IRECT r(l, t, l + 1.f + coord(60.f), t + 1.f + coord(40.f));
    // About one fill in six is drawn at 0.37. Of the others, one in twelve is additive, and the
    // rest use the default blend.
    const IBlend blend = pick(6) == 0 ? IBlend(EBlend::Default, 0.37f) : pick(12) == 0 ? IBlend(EBlend::Add, 1.f) : IBlend();
    fills.push_back({color, r, blend});
  }
  for (float scale : {0.75f, 1.f, 1.5f, 2.f})
  {
    SCOPED_TRACE(scale);
    Fixture f, throughCairo;
    // This editor is the reference: with direct fills off, its boxes go through Cairo.
    throughCairo.g.SetDirectFills(false);
    f.g.Resize(200, 100, scale, false);
    throughCairo.g.Resize(200, 100, scale, false);
    // The colours are picked once per scale, before either editor draws, and both read the same
    // list. Picking inside the drawing function would give them different colours.
    std::vector<IColor> cells; // opaque cells of many colours below everything
    for (int cell = 0; cell < 200; ++cell)
      cells.emplace_back(255, pick(256), pick(256), pick(256));
    // The range is half open, so the three calls below, 0 to 150, 150 to 225 and 225 to 300, use
    // each fill once.
    auto drawFills = [&fills](IGraphics& g, size_t from, size_t to) {
      for (size_t i = from; i < to; ++i)
        g.FillRect(fills[i].color, fills[i].r, &fills[i].blend);
    };
    for (IGraphics* g : {&f.g, &throughCairo.g})
    {
      g->AttachControl(new DrawFn(IRECT(0, 0, 200, 100), [&](IGraphics& g, const IRECT&) {
        for (size_t c = 0; c < cells.size(); ++c)
        {
          // The cells form 20 columns and 10 rows of 10 units, which cover the editor fully. Cell
          // 37 is in column 17 of row 1, at (170, 10).
          const float x = 10.f * static_cast<float>(c % 20), y = 10.f * static_cast<float>(c / 20);
          g.FillRect(cells[c], IRECT(x, y, x + 10.f, y + 10.f));
        }
        drawFills(g, 0, 150);
      }));
      g->AttachControl(new DrawFn(IRECT(0, 0, 200, 100), [&](IGraphics& g, const IRECT&) {
        g.ClipToRect(IRECT(20, 10, 150, 80)); // whole pixels at every scale but 0.75
        drawFills(g, 150, 225);
        // This box lies wholly inside the first clip, so their overlap is this box itself.
        g.ClipToRect(IRECT(30.5f, 12.25f, 140.3f, 70.f)); // edges inside pixels
        drawFills(g, 225, 300);
      }));
      ASSERT_TRUE(g->DrawFrame());
    }
    EXPECT_TRUE(SameAsCairoAlone(f.g));
    EXPECT_TRUE(SameImages(f.g.GetSurface(), throughCairo.g.GetSurface()));
    // This comes last because it draws a further frame into both editors.
    EXPECT_TRUE(SamePartRedrawn(f.g, throughCairo.g));
  }
}

// Texts that a frame draws from kept masks, and lines along an axis that it fills as boxes, are
// Cairo's own pixels: readout-like texts of both fonts and many sizes (kerned, and with glyphs of the
// system's fonts and a right-to-left run), on any sub-pixel position, in any alignment and colour, whole
// or cut by the clip, drawn cold and again warm, and more of them than the masks kept; lines of several
// widths.
TEST(Text, FramesDrawTheSameTextAndLinesAsCairoAtEveryScale)
{
  std::mt19937 random(5);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto coord = [&](float hi) {
    const float whole = static_cast<float>(pick(static_cast<int>(hi)));
    switch (pick(6))
    {
    case 0: return whole + 0.5f;
    case 1: return whole + 0.25f;
    case 2: return whole + static_cast<float>(pick(1000)) / 1000.f;
    default: return whole;
    }
  };
  const char* words[] = {"-inf", "0.0 dB", "\xE2\x88\x92" "3.3 dB", "GAIN REDUCTION", "W", "ii", "Skelvane \xC2\xB7 0",
                         "RATIO SAT", "\xE3\x83\x9C\xE3\x83\xBC\xE3\x82\xAB\xE3\x83\xAB", "\xF0\x9F\xA5\x81 Kit",
                         "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 2"}; // kerned, ボーカル, 🥁 Kit, שלום 2
  const char* fonts[] = {"Roboto-Regular", "RobotoCondensed-Bold"};
  const EAlign aligns[] = {EAlign::Near, EAlign::Center, EAlign::Far};
  const EVAlign valigns[] = {EVAlign::Top, EVAlign::Middle, EVAlign::Bottom};
  struct Item
  {
    IText style;
    std::string str;
    IRECT box;
    IBlend blend;
  };
  std::vector<Item> items;
  for (int i = 0; i < 400; ++i)
  {
    const int a = pick(4) == 0 ? pick(256) : 255;
    IText style(static_cast<float>(7 + pick(14)) + (pick(3) == 0 ? 0.5f : 0.f), IColor(a, pick(256), pick(256), pick(256)),
                fonts[pick(2)], aligns[pick(3)], valigns[pick(3)]);
    std::string str = pick(2) ? std::string(words[pick(static_cast<int>(std::size(words)))])
                              : std::to_string(-pick(600) / 10) + "." + std::to_string(pick(10)) + " dB";
    const float l = coord(170.f) - 10.f, t = coord(90.f) - 5.f;
    const IRECT box(l, t, l + coord(60.f), t + 4.f + coord(20.f));
    items.push_back({style, str, box, pick(8) == 0 ? IBlend(EBlend::Default, 0.5f) : IBlend()});
  }
  struct Line
  {
    IColor color;
    float x1, y1, x2, y2, thickness;
  };
  std::vector<Line> lines;
  const float widths[] = {1.f, 0.5f, 2.f, 1.5f, 1.f / 0.75f};
  for (int i = 0; i < 120; ++i)
  {
    const float x = coord(200.f), y = coord(100.f), length = coord(40.f);
    const bool across = pick(2) == 0;
    lines.push_back({IColor(pick(3) ? 255 : pick(256), pick(256), pick(256), pick(256)), x, y,
                     across ? x + length : x, across ? y : y + length, widths[pick(5)]});
  }
  for (float scale : {0.75f, 1.f, 1.25f, 1.5f, 2.f})
  {
    SCOPED_TRACE(scale);
    Fixture f, throughCairo;
    throughCairo.g.SetDirectText(false);
    for (IGraphics* g : {&f.g, &throughCairo.g})
    {
      LoadRoboto(*g);
      g->Resize(200, 100, scale, false);
      g->AttachPanelBackground(kBg);
      g->AttachControl(new DrawFn(IRECT(0, 0, 200, 100), [&](IGraphics& g, const IRECT&) {
        for (size_t i = 0; i < 300; ++i)
          g.DrawText(items[i].style, items[i].str.c_str(), items[i].box, &items[i].blend);
        for (const Line& l : lines)
          g.DrawLine(l.color, l.x1, l.y1, l.x2, l.y2, nullptr, l.thickness);
      }));
      g->AttachControl(new DrawFn(IRECT(0, 0, 200, 100), [&](IGraphics& g, const IRECT&) {
        g.ClipToRect(IRECT(20, 10, 150, 80)); // whole pixels at every scale but 0.75 and 1.25
        for (size_t i = 300; i < items.size(); ++i)
          g.DrawText(items[i].style, items[i].str.c_str(), items[i].box, &items[i].blend);
      }));
    }
    for (int frame = 0; frame < 2; ++frame) // cold, then from the kept masks
    {
      for (IGraphics* g : {&f.g, &throughCairo.g})
      {
        g->SetAllControlsDirty();
        ASSERT_TRUE(g->DrawFrame());
      }
      EXPECT_TRUE(SameAsCairoAlone(f.g));
      EXPECT_TRUE(SameImages(f.g.GetSurface(), throughCairo.g.GetSurface()));
    }
    EXPECT_TRUE(SamePartRedrawn(f.g, throughCairo.g));
    if (scale == 1.5f)
    {
      EXPECT_TRUE(Snapshot(f.g, "text-masks"));
    }
  }
}
} // namespace graphics_test
