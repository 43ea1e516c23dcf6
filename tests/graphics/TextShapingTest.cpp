// Shaped text: characters the embedded faces lack are drawn from the system's fonts (glyphs, not the
// missing-glyph box), pairs the face kerns close up, the measured width is the drawn one, and Hebrew
// reads right to left; without the system's fonts Latin is drawn as before.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "GraphicsTestSupport.h"
#include "Utf8.h"

namespace graphics_test
{
namespace
{
constexpr IColor kBg(255, 10, 10, 10);
constexpr const char* kNoGlyph = "\xCD\xB8"; // U+0378, unassigned: every face draws its missing-glyph box

// One drawing function run by a frame of an editor of its own.
class DrawFn : public IControl
{
public:
  DrawFn(const IRECT& r, std::function<void(IGraphics&)> f) : IControl(r), mF(std::move(f)) {}
  void Draw(IGraphics& g) override { mF(g); }

private:
  std::function<void(IGraphics&)> mF;
};

struct Canvas
{
  TestDelegate dlg;
  IGraphics g;
  explicit Canvas(float scale) : g(dlg, 400, 80, 60, scale) { LoadRoboto(g); }
  // Draws the texts, each (Near, Middle aligned) from its left edge x in the band 10 to 70.
  void Draw(const IText& style, const std::vector<std::pair<std::string, float>>& texts)
  {
    g.RemoveAllControls();
    g.AttachPanelBackground(kBg);
    g.AttachControl(new DrawFn(IRECT(0, 0, 400, 80), [&](IGraphics& gr) {
      for (const auto& [str, x] : texts)
        gr.DrawText(style.WithAlign(EAlign::Near), str.c_str(), IRECT(x, 10, 400, 70));
    }));
    g.SetAllControlsDirty();
    ASSERT_TRUE(g.DrawFrame());
  }
  bool InkAt(int px, int py) const { return !Near(g.GetPixel(px, py), kBg, 40); }
  // The ink's bounding pixel box (l, t, r, b exclusive), all -1 when there is none.
  std::array<int, 4> InkBox() const
  {
    std::array<int, 4> b{-1, -1, -1, -1};
    for (int y = 0; y < g.WindowHeightPixels(); ++y)
      for (int x = 0; x < g.WindowWidthPixels(); ++x)
        if (InkAt(x, y))
        {
          b = b[0] < 0 ? std::array<int, 4>{x, y, x + 1, y + 1}
                       : std::array<int, 4>{std::min(b[0], x), b[1], std::max(b[2], x + 1), y + 1};
        }
    return b;
  }
  std::vector<bool> Ink() const
  {
    std::vector<bool> ink;
    for (int y = 0; y < g.WindowHeightPixels(); ++y)
      for (int x = 0; x < g.WindowWidthPixels(); ++x)
        ink.push_back(InkAt(x, y));
    return ink;
  }
  // Ink columns of the band as a string of '#' and '.', for comparing where text lies.
  std::string Columns(int from, int to) const
  {
    std::string s;
    for (int x = from; x < to; ++x)
    {
      bool ink = false;
      for (int y = 0; y < g.WindowHeightPixels() && !ink; ++y)
        ink = InkAt(x, y);
      s += ink ? '#' : '.';
    }
    return s;
  }
};

// Pixels inked in one image and not the other.
int Differing(const std::vector<bool>& a, const std::vector<bool>& b)
{
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i)
    n += a[i] != b[i];
  return n;
}

std::vector<std::string> Characters(const std::string& s)
{
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();)
  {
    const size_t start = i;
    utf8::Decode(s, i);
    out.push_back(s.substr(start, i - start));
  }
  return out;
}
} // namespace

// Each character of the texts, drawn alone where the missing-glyph box would be drawn, is not that box.
TEST(TextScripts, CharactersTheFacesLackAreDrawnFromTheSystemsFonts)
{
  const char* texts[] = {"\xE3\x83\x9C\xE3\x83\xBC\xE3\x82\xAB\xE3\x83\xAB", // ボーカル
                         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x97\xE3\x83\xAA\xE3\x82\xBB\xE3\x83"
                         "\x83\xE3\x83\x88",                 // 日本語プリセット
                         "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", // שלום
                         "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", // سلام
                         "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5", // สวัสดี
                         "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", // 한국어
                         "\xF0\x9F\xA5\x81",                     // 🥁
                         "\xE2\x9C\x93\xE2\x98\x85"};            // ✓★
  for (float scale : {1.f, 2.f})
    for (const char* font : {"Roboto-Regular", "RobotoCondensed-Bold"})
    {
      Canvas c(scale);
      const IText style(16.f, COLOR_WHITE, font);
      c.Draw(style, {{kNoGlyph, 20.f}});
      const std::vector<bool> box = c.Ink();
      const int boxInk = static_cast<int>(std::count(box.begin(), box.end(), true));
      ASSERT_GT(boxInk, 20);
      for (const char* text : texts)
        for (const std::string& ch : Characters(text))
        {
          c.Draw(style, {{ch, 20.f}});
          EXPECT_GE(Differing(c.Ink(), box), boxInk / 2)
              << font << " at " << scale << ": " << ch << " is a box";
        }
      c.Draw(style, {{"\xE3\x83\x9C\xE3\x83\xBC\xE3\x82\xAB\xE3\x83\xAB \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D "
                      "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 "
                      "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5 "
                      "\xF0\x9F\xA5\x81 Kit \xE2\x9C\x93\xE2\x98\x85 " +
                          std::string(kNoGlyph),
                      10.f}});
      EXPECT_TRUE(Snapshot(c.g, std::string("scripts-") + font + (scale == 1.f ? "-1x" : "-2x")));
    }
}

// The fallback glyphs sit on the text's baseline at its size: an ideograph is about as tall as a
// capital, and its foot lies at the capital's, or a little below (ideographs fill their em box).
TEST(TextScripts, FallbackGlyphsShareTheSizeAndBaseline)
{
  for (const char* font : {"Roboto-Regular", "RobotoCondensed-Bold"})
  {
    Canvas c(2.f);
    const IText style(16.f, COLOR_WHITE, font);
    c.Draw(style, {{"H", 20.f}});
    const std::array<int, 4> h = c.InkBox();
    c.Draw(style, {{"\xE6\x97\xA5", 20.f}}); // 日
    const std::array<int, 4> kanji = c.InkBox();
    EXPECT_GE(kanji[3], h[3] - 1) << font;
    EXPECT_LE(kanji[3], h[3] + 0.15 * 16 * 2) << font;
    EXPECT_NEAR(kanji[3] - kanji[1], h[3] - h[1], 0.25 * (h[3] - h[1])) << font;
  }
}

// At 40 units Roboto closes "AV" and "TA" by about 1.5 units.
TEST(TextKerning, KernedPairsAreNarrowerThanTheirLettersApart)
{
  for (float scale : {1.f, 2.f})
  {
    Canvas c(scale);
    const IText style(40.f, COLOR_WHITE, "Roboto-Regular");
    for (const char* pair : {"AV", "TA"})
    {
      const std::string first(pair, 1), second(pair + 1, 1);
      IRECT r;
      const float w1 = c.g.MeasureText(style, first.c_str(), r);
      const float w2 = c.g.MeasureText(style, second.c_str(), r);
      EXPECT_LT(c.g.MeasureText(style, pair, r), w1 + w2 - 1.2f) << pair;
      c.Draw(style, {{pair, 20.f}});
      const std::array<int, 4> kerned = c.InkBox();
      c.Draw(style, {{first, 20.f}, {second, 20.f + w1}});
      const std::array<int, 4> apart = c.InkBox();
      EXPECT_EQ(kerned[0], apart[0]) << pair;
      EXPECT_LE(kerned[2], apart[2] - scale) << pair << " drawn narrower";
    }
  }
}

// A bar drawn at the measured end of a text lands where the bar drawn as part of the text does.
TEST(TextKerning, MeasuredWidthIsTheDrawnAdvance)
{
  const char* texts[] = {"AV", "TA", "RATIO SAT", "\xE3\x83\x9C\xE3\x83\xBC\xE3\x82\xAB\xE3\x83\xAB",
                         "\xF0\x9F\xA5\x81 Kit"};
  for (float scale : {1.f, 2.f})
  {
    Canvas c(scale);
    const IText style(20.f, COLOR_WHITE, "Roboto-Regular");
    for (const char* text : texts)
    {
      IRECT r;
      const float w = c.g.MeasureText(style, text, r);
      c.Draw(style, {{std::string(text) + "|", 20.f}});
      const std::string together = c.Columns(0, c.g.WindowWidthPixels());
      c.Draw(style, {{text, 20.f}, {"|", 20.f + w}});
      EXPECT_EQ(c.Columns(0, c.g.WindowWidthPixels()), together) << text << " at " << scale;
    }
  }
}

// שלום: the first character read is the rightmost one drawn; the rest lie where they lie without it.
TEST(TextScripts, HebrewReadsRightToLeft)
{
  const std::string shin = "\xD7\xA9", rest = "\xD7\x9C\xD7\x95\xD7\x9D";
  for (float scale : {1.f, 2.f})
  {
    Canvas c(scale);
    const IText style(20.f, COLOR_WHITE, "Roboto-Regular");
    IRECT r;
    const float wRest = c.g.MeasureText(style, rest.c_str(), r);
    const float wAll = c.g.MeasureText(style, (shin + rest).c_str(), r);
    const int restEnd = static_cast<int>(std::floor((20.f + wRest) * scale));
    const int allEnd = static_cast<int>(std::ceil((20.f + wAll) * scale)) + 2;
    c.Draw(style, {{shin + rest, 20.f}});
    const std::string word = c.Columns(0, allEnd);
    EXPECT_TRUE(Snapshot(c.g, scale == 1.f ? "hebrew-1x" : "hebrew-2x"));
    c.Draw(style, {{rest, 20.f}, {shin, 20.f + wRest}});
    EXPECT_EQ(c.Columns(0, allEnd), word) << "the first character drawn rightmost";
    c.Draw(style, {{rest, 20.f}});
    EXPECT_EQ(c.Columns(0, restEnd - 1), word.substr(0, restEnd - 1));
  }
}

// Without any system font (fontconfig's current configuration one with no fonts), Latin is measured
// and drawn as with them, and a character no embedded face has is the embedded face's box.
TEST(TextScripts, WithoutSystemFontsLatinIsDrawnAsBefore)
{
  const IText style(20.f, COLOR_WHITE, "Roboto-Regular");
  const std::string latin = "RATIO SAT", kanji = "\xE6\x97\xA5"; // 日
  Canvas with(2.f);
  IRECT r;
  const float width = with.g.MeasureText(style, latin.c_str(), r);
  with.Draw(style, {{latin + " " + kanji, 20.f}});
  const std::vector<bool> withFonts = with.Ink();
  with.Draw(style, {{latin + " " + kNoGlyph, 20.f}});
  EXPECT_NE(with.Ink(), withFonts) << "with the system's fonts the ideograph is no box";

  FcConfig* system = FcConfigReference(nullptr);
  FcConfig* empty = FcConfigCreate();
  ASSERT_TRUE(FcConfigSetCurrent(empty));
  {
    Canvas without(2.f);
    EXPECT_EQ(without.g.MeasureText(style, latin.c_str(), r), width);
    without.Draw(style, {{latin + " " + kNoGlyph, 20.f}});
    const std::vector<bool> boxes = without.Ink();
    without.Draw(style, {{latin + " " + kanji, 20.f}});
    EXPECT_EQ(without.Ink(), boxes) << "the ideograph is the box";
    without.Draw(style, {{latin, 20.f}});
    with.Draw(style, {{latin, 20.f}});
    EXPECT_EQ(without.Ink(), with.Ink());
  }
  FcConfigSetCurrent(system);
  FcConfigDestroy(system);
  FcConfigDestroy(empty);
}
} // namespace graphics_test
