#pragma once
// Short texts kept as coverage masks, so that a frame draws a readout it drew before with one pixman
// composite instead of Cairo's text path (the scaled-font lookups, the compositor).
// Each text is rendered once by Cairo itself, with the same scaled font and its glyphs at the same
// device positions (to a whole-pixel shift) as Cairo's own drawing would place them, so the pixels are
// Cairo's; a text drawn at other sub-pixel positions is rendered again. A text whose glyphs share
// pixels is left to Cairo (its pixels there depend on how Cairo combines the glyphs). Kept per
// face, size, draw scale, text and sub-pixel position in a small set-associative table; nothing is allocated for a text
// met before. [ui-thread]
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "IText.h"
#include "detail/TextShaper.h"

typedef struct _cairo cairo_t;
typedef union pixman_image pixman_image_t;

namespace iplug
{
namespace igraphics
{
class BoxFill;
class FontCache;

class TextMasks
{
public:
  explicit TextMasks(const FontCache& fonts) : mFonts(fonts) {}
  ~TextMasks();
  TextMasks(const TextMasks&) = delete;
  TextMasks& operator=(const TextMasks&) = delete;

  // Draws str (valid UTF-8, shaped as the fonts shape it) with its baseline starting at (x, y) in a user
  // space that is the target's pixels scaled by `scale` alone, into fill's target, clipped to the pixel
  // box (l, t, r, b); color components as to cairo_set_source_rgba. end is where FontCache::Show
  // would leave the current point. False, with nothing drawn, when the text cannot be drawn this way.
  bool Draw(const IText& text, std::string_view str, const ShapedText& shaped, double x, double y, float scale,
            const int (&clip)[4], BoxFill& fill, const double (&color)[4], double (&end)[2]);
  static constexpr std::size_t kSets = 256, kWays = 4;
  static constexpr std::size_t kMaxBytes = 64; // longer texts go through Cairo
  static constexpr float kMaxPixelSize = 64.f; // font size in pixels; larger ones too

private:
  struct Glyph
  {
    const void* face = nullptr; // cairo_font_face_t
    unsigned long index = 0;
    double x = 0., y = 0.; // from the text's origin, user space
    double ink[4] = {};    // left, top, right, bottom from the glyph's origin, user space
  };
  struct Entry
  {
    const void* face = nullptr;
    float size = 0.f, scale = 0.f;
    double fractionX = 0., fractionY = 0.;
    std::string text;
    std::vector<Glyph> glyphs;
    double width = 0.; // the pen's advance, user space
    std::vector<double> places; // x, y of each glyph in the mask's pixels
    std::vector<uint8_t> bits;
    pixman_image_t* mask = nullptr;
    int originX = 0, originY = 0; // mask pixel of the first glyph's rounded position
    bool placed = false;    // places and origin are those of a render
    bool cairoOnly = false; // two glyphs share pixels there: Cairo's order of compositing decides
    uint64_t lastUse = 0;
  };
  struct Set
  {
    std::array<uint64_t, kWays> hashes{};
    std::array<Entry, kWays> entries;
  };

  void Clear(); // releases every mask
  // The entry of the text drawn from this sub-pixel position of its first glyph.
  Entry& Find(const IText& text, std::string_view str, float scale, double fractionX, double fractionY);
  bool MakeGlyphs(Entry& e, const IText& text, const ShapedText& shaped);
  // Where the mask's pixel (0, 0) lies on the target for this draw's glyphs, when they sit in the mask
  // exactly where the entry was rendered with them.
  bool Fits(const Entry& e, int& maskX, int& maskY) const;
  bool Render(Entry& e, const IText& text, int& maskX, int& maskY);
  // No two glyphs of this draw can share a pixel (their ink boxes, a pixel wider, are apart).
  bool GlyphsApart(const Entry& e) const;

  const FontCache& mFonts;
  // Where Cairo turns a point into its current point, at mPenScale; also measures glyphs.
  cairo_t* mPen = nullptr;
  float mPenScale = 0.f;
  std::vector<Set> mSets = std::vector<Set>(kSets);
  std::vector<double> mUser, mDevice; // scratch: this draw's glyph positions (x, y pairs)
  uint64_t mClock = 0;
};
} // namespace igraphics
} // namespace iplug
