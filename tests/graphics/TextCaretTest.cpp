// Carets from the shaped text: in Latin a caret lies at the measured prefix (kerned pairs closer), in
// Hebrew it starts at the right and moves left as characters are typed; the text entry draws its
// caret and selection there (a selection across runs of both directions in pieces) and a click lands
// on the caret nearest to it.
#include <cmath>
#include <string>
#include <vector>

#include "detail/TextShaper.h"

#include "OverlayTestSupport.h"
#include "Utf8.h"

namespace graphics_test
{
namespace
{
const std::string kShalom = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"; // שלום
const std::string kMixed = "abc " + kShalom;

std::vector<std::string> Prefixes(const std::string& s)
{
  std::vector<std::string> out{""};
  for (size_t i = 0; i < s.size();)
  {
    i = utf8::Next(s, i);
    out.push_back(s.substr(0, i));
  }
  return out;
}

constexpr IColor kEntryBg(255, 30, 30, 30), kEntryFg(255, 250, 250, 250);
const IRECT kBox(20, 20, 260, 42);

struct Span
{
  float l, r; // pixel columns, r exclusive
};

// An editor with a save-as style entry (the preset bar's text: 11 units, centred) at a draw scale.
struct CaretEntry
{
  TestDelegate dlg;
  IGraphics g;
  OpenerControl* opener = nullptr;
  const IText style{11.f, COLOR_WHITE, "Roboto-Regular", EAlign::Center, EVAlign::Middle, 0.f, kEntryBg, kEntryFg};

  explicit CaretEntry(float scale) : g(dlg, 300, 60, 60, scale)
  {
    LoadRoboto(g);
    g.AttachPanelBackground(IColor(255, 10, 10, 10));
    opener = static_cast<OpenerControl*>(g.AttachControl(new OpenerControl(kBox)));
    opener->SetTextEntryLength(80);
  }
  void Open(const std::string& text)
  {
    g.CreateTextEntry(*opener, style, kBox, text.c_str(), 0, ETextEntryLeave::Cancel);
  }
  void Draw()
  {
    g.SetAllControlsDirty();
    ASSERT_TRUE(g.DrawFrame());
  }
  int Px(float design) const { return static_cast<int>(std::floor(design * g.GetTotalScale())); }
  // The caret's column: the centre of the ink in a row below the glyphs' baseline, inside the caret.
  float CaretX() const
  {
    const int y = Px(kBox.MH() + 5.5f);
    float sum = 0.f, weight = 0.f;
    for (int x = Px(kBox.L); x < Px(kBox.R); ++x)
    {
      const float w = std::max(0.f, (g.GetPixel(x, y).R - kEntryBg.R) / float(kEntryFg.R - kEntryBg.R));
      sum += w * (x + 0.5f), weight += w;
    }
    return weight > 0.f ? sum / weight : -1.f;
  }
  // Columns with the glyphs' bright ink (on the background or the selection), the caret left out.
  Span Ink(float caretX) const
  {
    Span s{1e9f, -1e9f};
    for (int y = Px(kBox.MH() - 6.f); y <= Px(kBox.MH() + 3.5f); ++y)
      for (int x = Px(kBox.L); x < Px(kBox.R); ++x)
      {
        const IColor c = g.GetPixel(x, y);
        if (std::min({c.R, c.G, c.B}) > 120 && std::fabs(x + 0.5f - caretX) > 1.5f * g.GetTotalScale())
          s = Span{std::min(s.l, float(x)), std::max(s.r, float(x + 1))};
      }
    return s;
  }
  // The selection's pieces, along a row above the glyphs and the caret.
  std::vector<Span> Selection() const
  {
    std::vector<Span> pieces;
    const int y = Px(kBox.T + 3.f);
    for (int x = Px(kBox.L); x < Px(kBox.R); ++x)
      if (!Near(g.GetPixel(x, y), kEntryBg, 12))
      {
        if (pieces.empty() || pieces.back().r < x)
          pieces.push_back(Span{float(x), float(x + 1)});
        pieces.back().r = float(x + 1);
      }
    return pieces;
  }
  void Home() { Key(g, kVK_HOME); }
  void Right(int n, bool shift = false)
  {
    for (int i = 0; i < n; ++i)
      Key(g, kVK_RIGHT, shift);
  }
};
} // namespace

// Latin carets are the measured prefixes; "AV" kerned puts the caret between them closer than "A"'s
// own advance; a cluster's characters share its width; Hebrew's carets run from the right edge to the
// left one.
TEST(TextCarets, CaretsLieWhereTheShapedTextPutsItsCharacters)
{
  TestDelegate dlg;
  IGraphics g(dlg, 300, 60);
  LoadRoboto(g);
  IRECT r;
  for (const char* text : {"Hello", "min 10 dB", "\xC3\xBC" "ber 5 \xE2\x82\xAC"})
  {
    const IText style(14.f, COLOR_WHITE, "Roboto-Regular");
    TextCarets c;
    g.MeasureCarets(style, text, c);
    const std::vector<std::string> prefixes = Prefixes(text);
    ASSERT_EQ(c.carets.size(), prefixes.size()) << text;
    for (size_t i = 0; i < prefixes.size(); ++i)
      EXPECT_FLOAT_EQ(c.carets[i], g.MeasureText(style, prefixes[i].c_str(), r)) << text << " at " << i;
  }
  const IText big(40.f, COLOR_WHITE, "Roboto-Regular");
  TextCarets av;
  g.MeasureCarets(big, "AV", av);
  const float wA = g.MeasureText(big, "A", r), wV = g.MeasureText(big, "V", r), wAV = g.MeasureText(big, "AV", r);
  EXPECT_LT(av.carets[1], wA - 1.f);
  EXPECT_NEAR(av.carets[1], wAV - wV, 1e-3f) << "the kerned A's advance";
  EXPECT_FLOAT_EQ(av.carets[2], wAV);

  // e and a combining acute are one cluster: the caret between them lies halfway across it.
  TextCarets mark;
  g.MeasureCarets(big, "xe\xCC\x81x", mark);
  ASSERT_EQ(mark.carets.size(), 5u);
  EXPECT_GT(mark.carets[1], 0.f);
  EXPECT_GT(mark.carets[3], mark.carets[1] + 10.f);
  EXPECT_NEAR(mark.carets[2], 0.5f * (mark.carets[1] + mark.carets[3]), 1e-3f) << "halfway";
  EXPECT_FLOAT_EQ(mark.carets[4], g.MeasureText(big, "xe\xCC\x81x", r));

  TextCarets he;
  const IText style(14.f, COLOR_WHITE, "Roboto-Regular");
  g.MeasureCarets(style, kShalom.c_str(), he);
  const float w = g.MeasureText(style, kShalom.c_str(), r);
  ASSERT_EQ(he.carets.size(), 5u);
  EXPECT_FLOAT_EQ(he.carets[0], w);
  EXPECT_FLOAT_EQ(he.carets[4], 0.f);
  for (size_t i = 0; i < 4; ++i)
  {
    EXPECT_GT(he.carets[i], he.carets[i + 1]);
    EXPECT_FLOAT_EQ(he.spans[i].right, he.carets[i]);
    EXPECT_FLOAT_EQ(he.spans[i].left, he.carets[i + 1]);
  }
}

// Typed one by one, Latin keeps the caret right of the last glyph, Hebrew left of it, and after
// "abc ש" it lies between the Latin and the Hebrew.
TEST(TextCarets, TypingLeavesTheCaretAfterTheLastCharacterInItsDirection)
{
  struct Case
  {
    const char* name;
    std::string typed;
    int side; // of the caret against the ink: 1 right, -1 left, 0 inside
  };
  const Case cases[] = {{"latin", "Test", 1}, {"hebrew", kShalom, -1}, {"mixed", "abc \xD7\xA9", 0}};
  for (float scale : {1.f, 2.f})
    for (const Case& c : cases)
    {
      CaretEntry e(scale);
      e.Open("");
      for (const std::string& prefix : Prefixes(c.typed))
      {
        if (prefix.empty())
          continue;
        Type(e.g, prefix.substr(utf8::Prev(prefix, prefix.size())));
        ASSERT_NO_FATAL_FAILURE(e.Draw());
        const float cx = e.CaretX();
        const Span ink = e.Ink(cx);
        ASSERT_GE(cx, 0.f);
        const float gap = 3.f * scale;
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale) + ": " + prefix);
        const bool placed = c.side > 0 ? cx > ink.r && cx < ink.r + gap : c.side < 0 ? cx < ink.l && cx > ink.l - gap : true;
        EXPECT_TRUE(placed) << cx << " against " << ink.l << "-" << ink.r;
      }
      if (c.side == 0)
      {
        const float cx = e.CaretX();
        e.Home();
        ASSERT_NO_FATAL_FAILURE(e.Draw());
        const float start = e.CaretX();
        e.Right(3); // after "abc"
        ASSERT_NO_FATAL_FAILURE(e.Draw());
        const Span ink = e.Ink(-100.f);
        EXPECT_TRUE(cx > e.CaretX() && cx < ink.r - 2.f * scale) << "between the space and the Hebrew";
        EXPECT_LT(start, e.CaretX());
      }
      EXPECT_TRUE(Snapshot(e.g, std::string("caret-") + c.name + (scale == 1.f ? "-1x" : "-2x")));
    }
}

// The first character read of שלום is its rightmost glyph; "c ש" of "abc שלום" lies in two pieces,
// one in the Latin run and one at the right end of the Hebrew.
TEST(TextCarets, ASelectionHighlightsTheGlyphsOfItsCharacters)
{
  for (float scale : {1.f, 2.f})
  {
    CaretEntry e(scale);
    e.Open(kShalom);
    e.Home();
    e.Right(1, true);
    ASSERT_NO_FATAL_FAILURE(e.Draw());
    Span ink = e.Ink(e.CaretX());
    std::vector<Span> pieces = e.Selection();
    ASSERT_EQ(pieces.size(), 1u) << scale;
    EXPECT_GE(pieces[0].r, ink.r - scale);
    EXPECT_GT(pieces[0].l, ink.l + 0.4f * (ink.r - ink.l)) << "one glyph of four";
    EXPECT_TRUE(Snapshot(e.g, scale == 1.f ? "caret-selection-hebrew-1x" : "caret-selection-hebrew-2x"));

    e.Open(kMixed);
    e.Home();
    e.Right(2);
    e.Right(3, true);
    ASSERT_NO_FATAL_FAILURE(e.Draw());
    ink = e.Ink(-100.f);
    pieces = e.Selection();
    ASSERT_EQ(pieces.size(), 2u) << scale;
    EXPECT_GT(pieces[0].l, ink.l + 2.f * scale) << "\"ab\" is not selected";
    EXPECT_GE(pieces[1].r, ink.r - scale);
    EXPECT_LT(pieces[1].r - pieces[1].l, 0.3f * (ink.r - ink.l));
    EXPECT_TRUE(Snapshot(e.g, scale == 1.f ? "caret-selection-mixed-1x" : "caret-selection-mixed-2x"));
  }
}

// A text wider than the box scrolls so that the caret stays inside it: Latin's start on the box's
// left and its end on the right, Hebrew's start (its right end) on the right and its end on the left.
TEST(TextCarets, ALongTextScrollsToKeepTheCaretInTheBox)
{
  struct Case
  {
    const char* name;
    std::string word;
    bool rtl;
  };
  const Case cases[] = {{"latin", "Hello ", false}, {"hebrew", kShalom + " ", true}};
  for (float scale : {1.f, 2.f})
    for (const Case& c : cases)
    {
      std::string text;
      for (int i = 0; i < 12; ++i)
        text += c.word;
      CaretEntry e(scale);
      e.Open(text);
      IRECT r;
      ASSERT_GT(e.g.MeasureText(e.style, text.c_str(), r), kBox.W());
      const float l = kBox.L * scale, r0 = kBox.R * scale, mid = kBox.MW() * scale;
      const auto onRight = [&] { return e.CaretX() > mid && e.CaretX() < r0 - scale; };
      const auto onLeft = [&] { return e.CaretX() > l + scale && e.CaretX() < mid; };
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
      e.Home();
      ASSERT_NO_FATAL_FAILURE(e.Draw());
      EXPECT_TRUE(c.rtl ? onRight() : onLeft()) << "start at " << e.CaretX();
      EXPECT_TRUE(Snapshot(e.g, std::string("caret-scrolled-") + c.name + (scale == 1.f ? "-1x" : "-2x")));
      Key(e.g, kVK_END);
      ASSERT_NO_FATAL_FAILURE(e.Draw());
      EXPECT_TRUE(c.rtl ? onLeft() : onRight()) << "end at " << e.CaretX();
    }
}

// A click where the caret is drawn puts the caret there; in a text of one direction it is the same
// boundary (the next character typed goes in there).
TEST(TextCarets, AClickLandsOnTheCaretDrawnThere)
{
  struct Case
  {
    std::string text;
    bool oneDirection;
  };
  const Case cases[] = {{"Test", true}, {kShalom, true}, {kMixed, false}};
  for (float scale : {1.f, 2.f})
    for (const Case& c : cases)
    {
      const std::vector<std::string> prefixes = Prefixes(c.text);
      for (size_t i = 0; i < prefixes.size(); ++i)
      {
        SCOPED_TRACE(c.text + " at " + std::to_string(i) + ", scale " + std::to_string(scale));
        CaretEntry e(scale);
        e.Open(c.text);
        e.Home();
        e.Right(static_cast<int>(i));
        ASSERT_NO_FATAL_FAILURE(e.Draw());
        const float placed = e.CaretX();
        e.Right(static_cast<int>(prefixes.size())); // away, to the end
        Click(e.g, placed / scale, kBox.MH());
        ASSERT_NO_FATAL_FAILURE(e.Draw());
        EXPECT_NEAR(e.CaretX(), placed, 0.5f);
        if (!c.oneDirection)
          continue;
        Type(e.g, "X");
        EXPECT_EQ(e.g.GetTextEntryText(), prefixes[i] + "X" + c.text.substr(prefixes[i].size()));
      }
    }
}
} // namespace graphics_test
