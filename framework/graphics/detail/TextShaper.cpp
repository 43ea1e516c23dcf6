/*
 * Turns a UTF-8 string into glyphs placed from left to right, and those glyphs into caret
 * positions. Shape decodes the characters, Itemize gives each a face and a visual position, and
 * ShapeRun passes each uniform run to HarfBuzz and appends the result. These steps share the
 * member arrays, which hold one string at a time, so calls on one shaper must not overlap.
 * PlaceCarets then maps glyphs back to characters through their cluster numbers. Lengths are in
 * ems until PlaceCarets multiplies them by the size.
 */
#include "detail/TextShaper.h"

#include <fontconfig/fontconfig.h>
#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <numeric>

#include "Utf8.h"

namespace iplug
{
namespace igraphics
{
// Fallback fonts for one weight. A null in chosen records that no font has the character; other
// pointers lead into mFiles, so its entries must stay in place while a choice is kept.
struct TextShaper::Fallbacks
{
  int weight = 400;
  FcFontSet* sorted = nullptr; // best first; null when fontconfig has none
  std::unordered_map<char32_t, const ShapeFace*> chosen;
};

namespace
{
bool Has(const ShapeFace& face, char32_t c)
{
  hb_codepoint_t glyph = 0;
  return face.hb && hb_font_get_nominal_glyph(face.hb, c, &glyph);
}

// Marks, joiners and variation selectors belong to the character before them.
bool FollowsPrevious(char32_t c)
{
  // The joiner U+200D is a format character, and variation selectors such as U+FE0F are
  // non-spacing marks.
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c))
  {
  case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
  case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
  case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
  case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
    return true;
  default:
    return false;
  }
}

// A colour font draws its own colours, which the editor's one-colour text masks cannot keep.
bool Usable(FcPattern* font, char32_t c)
{
  // A font without the colour property counts as uncoloured. The character set belongs to the
  // pattern and is not released here.
  FcBool color = FcFalse;
  FcCharSet* chars = nullptr;
  return !(FcPatternGetBool(font, FC_COLOR, 0, &color) == FcResultMatch && color) &&
         FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) == FcResultMatch && FcCharSetHasChar(chars, c);
}
} // namespace

TextShaper::TextShaper(FileLoader load) : mLoad(std::move(load)), mBuffer(hb_buffer_create()) {}

TextShaper::~TextShaper()
{
  for (auto& f : mFallbacks)
    if (f->sorted)
      FcFontSetDestroy(f->sorted);
  hb_buffer_destroy(mBuffer);
}

// The system's sans-serif faces, in the order fontconfig prefers them for this weight.
TextShaper::Fallbacks& TextShaper::FallbacksFor(int weight)
{
  for (auto& f : mFallbacks)
    if (f->weight == weight)
      return *f;
  // Held by pointer, so references returned earlier stay valid when mFallbacks grows.
  auto f = std::make_unique<Fallbacks>();
  f->weight = weight;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // FcTrue trims the list, dropping fonts that add no characters to those sorted before them.
  f->sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
  FcPatternDestroy(pattern);
  mFallbacks.push_back(std::move(f));
  return *mFallbacks.back();
}

const ShapeFace& TextShaper::FaceFor(const ShapeFace& primary, char32_t c)
{
  if (Has(primary, c))
    return primary;
  Fallbacks& f = FallbacksFor(primary.weight);
  if (auto it = f.chosen.find(c); it != f.chosen.end())
    return it->second ? *it->second : primary;
  const ShapeFace* chosen = nullptr;
  for (int i = 0; f.sorted && i < f.sorted->nfont && !chosen; ++i)
  {
    FcPattern* font = f.sorted->fonts[i];
    FcChar8* file = nullptr;
    int index = 0;
    if (!Usable(font, c) || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
      continue;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    // The index is part of the key because one collection file can hold several faces.
    const std::string key = reinterpret_cast<const char*>(file) + std::string("#") + std::to_string(index);
    auto it = mFiles.find(key);
    // A failed load is stored too, so a file that gives no face is not loaded again for the next
    // character.
    if (it == mFiles.end())
      it = mFiles.emplace(key, mLoad(reinterpret_cast<const char*>(file), index)).first;
    if (it->second.cairo && Has(it->second, c))
      chosen = &it->second;
  }
  // Dropping every choice bounds the memory; the loaded faces remain in mFiles, so choosing again
  // needs no reload.
  if (f.chosen.size() >= kMaxKeptChoices)
    f.chosen.clear();
  f.chosen.emplace(c, chosen); // none: the face's own missing-glyph box
  return chosen ? *chosen : primary;
}

// Each character's face, and the levels and visual order of the paragraph.
void TextShaper::Itemize(const ShapeFace& primary)
{
  const auto n = static_cast<FriBidiStrIndex>(mChars.size());
  mFaces.resize(mChars.size());
  // A mark takes the face of its base, so that "e" and U+0301 stay in one run and can be shaped
  // together.
  for (std::size_t i = 0; i < mChars.size(); ++i)
    mFaces[i] = i > 0 && FollowsPrevious(mChars[i]) ? mFaces[i - 1] : &FaceFor(primary, mChars[i]);
  std::vector<FriBidiCharType> types(mChars.size());
  std::vector<FriBidiBracketType> brackets(mChars.size());
  fribidi_get_bidi_types(mChars.data(), n, types.data());
  fribidi_get_bracket_types(mChars.data(), n, types.data(), brackets.data());
  FriBidiParType base = FRIBIDI_PAR_ON; // the first strong character decides
  mLevels.assign(mChars.size(), 0);
  mVisual.resize(mChars.size());
  std::iota(mVisual.begin(), mVisual.end(), 0);
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, mLevels.data()) == 0)
    return; // left to right, as stored
  // mVisual maps visual position to character index: "abc" followed by three Hebrew letters gives
  // 0 1 2 5 4 3. On failure it returns to stored order.
  if (fribidi_reorder_line(0, types.data(), n, 0, base, mLevels.data(), nullptr, mVisual.data()) == 0)
    std::iota(mVisual.begin(), mVisual.end(), 0);
}

// Shapes the characters at these visual positions (one face, one level, logically contiguous).
void TextShaper::ShapeRun(std::size_t visualStart, std::size_t visualEnd, ShapedText& out)
{
  const std::size_t a = static_cast<std::size_t>(mVisual[visualStart]);
  const std::size_t b = static_cast<std::size_t>(mVisual[visualEnd - 1]);
  const bool rtl = mLevels[a] & 1;
  // A right to left run meets its last character first: for visual entries 5 4 3, a is 5 and b is
  // 3, so the run starts at 3 with a count of 3.
  const std::size_t first = rtl ? b : a, count = visualEnd - visualStart;
  const ShapeFace& face = *mFaces[a];
  hb_buffer_clear_contents(mBuffer);
  // HarfBuzz gets the whole text with the run marked inside it, so letters can join across run
  // borders and cluster numbers are indices into mChars, not into the run.
  hb_buffer_add_utf32(mBuffer, mChars.data(), static_cast<int>(mChars.size()), static_cast<unsigned>(first),
                      static_cast<int>(count));
  hb_buffer_set_direction(mBuffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_language(mBuffer, hb_language_from_string("und", -1)); // not the process locale's
  // Fills in only what is still unset, here the script.
  hb_buffer_guess_segment_properties(mBuffer);
  // The font is not null: Shape turns away a primary face without one, and Has accepts no fallback
  // without one.
  hb_shape(face.hb, mBuffer, nullptr, 0);
  unsigned int n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(mBuffer, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(mBuffer, nullptr);
  int xScale = 0, yScale = 0;
  hb_font_get_scale(face.hb, &xScale, &yScale);
  // Font units become ems: an advance of 600 at a scale of 1000 is 0.6. The y offset is negated
  // below because HarfBuzz counts upwards and Cairo downwards.
  const double kx = xScale ? 1. / xScale : 0., ky = yScale ? 1. / yScale : 0.;
  for (unsigned int i = 0; i < n; ++i)
  {
    out.glyphs.push_back(ShapedGlyph{face.cairo, info[i].codepoint, out.width + pos[i].x_offset * kx,
                                     -pos[i].y_offset * ky, pos[i].x_advance * kx, info[i].cluster, rtl});
    out.width += pos[i].x_advance * kx;
  }
}

void TextShaper::Shape(const ShapeFace& primary, std::string_view str, ShapedText& out)
{
  // Cleared before the early return, so empty text or a face without a HarfBuzz font yields no
  // glyphs and zero width.
  out.glyphs.clear();
  out.width = 0.;
  mChars.clear();
  for (std::size_t i = 0; i < str.size();)
    mChars.push_back(utf8::Decode(str, i));
  if (mChars.empty() || !primary.hb)
    return;
  Itemize(primary);
  // Runs of one face and level whose characters follow each other logically in their direction.
  for (std::size_t start = 0, v = 1; v <= mChars.size(); ++v)
  {
    const auto prev = static_cast<std::size_t>(mVisual[v - 1]);
    const bool rtl = mLevels[prev] & 1;
    if (v < mChars.size())
    {
      const auto next = static_cast<std::size_t>(mVisual[v]);
      // For prev = 0 in a right to left run, prev - 1 wraps to a value that no index equals, so
      // the run ends there.
      if (mLevels[next] == mLevels[prev] && mFaces[next] == mFaces[prev] &&
          next == (rtl ? prev - 1 : prev + 1))
        continue;
    }
    ShapeRun(start, v, out);
    start = v;
  }
}

namespace
{
struct CharPlace
{
  double left = 0., right = 0.; // ems
  bool rtl = false;
  bool known = false; // the first character of a cluster
};

// Each cluster's extent, given to its first character.
void PlaceClusters(const ShapedText& shaped, std::vector<CharPlace>& chars)
{
  double pen = 0.;
  for (std::size_t i = 0; i < shaped.glyphs.size();)
  {
    const uint32_t c = shaped.glyphs[i].cluster;
    double l = pen, r = pen;
    bool rtl = false;
    for (; i < shaped.glyphs.size() && shaped.glyphs[i].cluster == c; ++i)
    {
      pen += shaped.glyphs[i].advance;
      l = std::min(l, pen), r = std::max(r, pen);
      rtl = shaped.glyphs[i].rtl;
    }
    if (c >= chars.size())
      continue;
    CharPlace& p = chars[c];
    // A cluster met again further along widens its extent: 2 to 3 and then 4 to 5 become 2 to 5.
    p = p.known ? CharPlace{std::min(p.left, l), std::max(p.right, r), rtl, true} : CharPlace{l, r, rtl, true};
  }
}

// The characters after a cluster's first share its extent evenly, in its reading direction.
void ShareClusters(std::vector<CharPlace>& chars)
{
  chars[0].known = true; // a first character without glyphs keeps an empty extent at 0
  for (std::size_t c = 0; c < chars.size();)
  {
    // A ligature of three characters, 0.9 wide from 0, gives them 0 to 0.3, 0.3 to 0.6 and 0.6 to
    // 0.9; right to left, the first gets 0.6 to 0.9.
    std::size_t end = c + 1;
    while (end < chars.size() && !chars[end].known)
      ++end;
    const CharPlace whole = chars[c];
    const double w = (whole.right - whole.left) / static_cast<double>(end - c);
    for (std::size_t k = c + 1; k < end; ++k)
    {
      const double from = static_cast<double>(k - c) * w;
      chars[k] = whole.rtl ? CharPlace{whole.right - from - w, whole.right - from, true, false}
                           : CharPlace{whole.left + from, whole.left + from + w, false, false};
    }
    if (end > c + 1)
      chars[c] = whole.rtl ? CharPlace{whole.right - w, whole.right, true, true}
                           : CharPlace{whole.left, whole.left + w, false, true};
    c = end;
  }
}
} // namespace

// Needs the same str that was shaped. For n characters it gives n spans and n + 1 carets, so empty
// text still has one caret, at 0.
void PlaceCarets(const ShapedText& shaped, std::string_view str, double size, TextCarets& out)
{
  std::vector<CharPlace> chars(utf8::CountChars(str));
  out.spans.clear();
  out.carets.assign(1, 0.f);
  if (chars.empty())
    return;
  PlaceClusters(shaped, chars);
  ShareClusters(chars);
  const auto scaled = [size](double ems) { return static_cast<float>(ems * size); }; // as Measure scales
  for (const CharPlace& p : chars)
  {
    out.spans.push_back(TextCarets::Span{scaled(p.left), scaled(p.right)});
    out.carets.push_back(scaled(p.rtl ? p.left : p.right));
  }
  // The first caret stands on the leading side. At size 20, a lone character 0.5 em wide has
  // carets 0 and 10, or 10 and 0 when right to left.
  out.carets[0] = scaled(chars[0].rtl ? chars[0].right : chars[0].left);
}
} // namespace igraphics
} // namespace iplug
