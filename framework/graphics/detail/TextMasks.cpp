#include "detail/TextMasks.h"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

#include "detail/BoxFill.h"
#include "detail/FontCache.h"

namespace iplug
{
namespace igraphics
{
namespace
{
// Cairo's rounding of a glyph's device position to its pixel: arithmetic rounding, floor(d + 0.5)
// computed exactly.
int RoundToPixel(double d)
{
  const double f = std::floor(d);
  return static_cast<int>(d - f >= 0.5 ? f + 1. : f);
}

uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001B3ull + (h >> 29); }

constexpr int kMaskMargin = 2; // pixels around the glyphs' ink
} // namespace

TextMasks::~TextMasks()
{
  Clear();
  if (mPen)
    cairo_destroy(mPen);
}

void TextMasks::Clear()
{
  for (Set& set : mSets)
  {
    set.hashes.fill(0);
    for (Entry& e : set.entries)
    {
      if (e.mask)
        pixman_image_unref(e.mask);
      e = Entry{};
    }
  }
}

TextMasks::Entry& TextMasks::Find(const IText& text, std::string_view str, float scale, double fractionX,
                                  double fractionY)
{
  const void* face = mFonts.Get(text.mFont);
  const float size = text.mSize > 0.f ? text.mSize : 1.f;
  uint64_t h = std::hash<std::string_view>{}(str);
  h = Mix(h, reinterpret_cast<uintptr_t>(face));
  h = Mix(h, std::bit_cast<uint32_t>(size));
  h = Mix(h, std::bit_cast<uint32_t>(scale));
  h = Mix(h, std::bit_cast<uint64_t>(fractionX));
  h = Mix(h, std::bit_cast<uint64_t>(fractionY));
  h |= 1; // 0 marks an empty way
  Set& set = mSets[(h >> 1) % kSets];
  for (std::size_t w = 0; w < kWays; ++w)
  {
    Entry& e = set.entries[w];
    if (set.hashes[w] == h && e.face == face && e.size == size && e.scale == scale && e.fractionX == fractionX &&
        e.fractionY == fractionY && e.text == str)
    {
      e.lastUse = ++mClock;
      return e;
    }
  }
  std::size_t oldest = 0;
  for (std::size_t w = 1; w < kWays; ++w)
    if (set.entries[w].lastUse < set.entries[oldest].lastUse)
      oldest = w;
  Entry& e = set.entries[oldest];
  set.hashes[oldest] = h;
  e.face = face;
  e.size = size;
  e.scale = scale;
  e.fractionX = fractionX;
  e.fractionY = fractionY;
  e.text.assign(str);
  e.glyphs.clear();
  e.places.clear();
  e.placed = e.cairoOnly = false;
  e.lastUse = ++mClock;
  if (e.mask)
    pixman_image_unref(e.mask);
  e.mask = nullptr;
  return e;
}

// The shaped glyphs at the text's size, and each one's ink in the scaled font that Cairo draws it with
// (the pen's, at the entry's scale).
bool TextMasks::MakeGlyphs(Entry& e, const IText& text, const ShapedText& shaped)
{
  const double size = e.size;
  const void* selected = nullptr;
  cairo_scaled_font_t* font = nullptr;
  bool ok = !shaped.glyphs.empty();
  for (const ShapedGlyph& g : shaped.glyphs)
  {
    if (g.face != selected)
    {
      mFonts.Select(mPen, g.face, text);
      font = cairo_get_scaled_font(mPen);
      selected = g.face;
    }
    cairo_glyph_t one{g.index, 0., 0.};
    cairo_text_extents_t te;
    cairo_scaled_font_glyph_extents(font, &one, 1, &te);
    ok = ok && cairo_scaled_font_status(font) == CAIRO_STATUS_SUCCESS;
    e.glyphs.push_back(Glyph{g.face, g.index, g.x * size, g.y * size,
                             {te.x_bearing, te.y_bearing, te.x_bearing + te.width, te.y_bearing + te.height}});
  }
  e.width = shaped.width * size;
  if (!ok)
    e.glyphs.clear();
  return ok;
}

bool TextMasks::GlyphsApart(const Entry& e) const
{
  const double s = e.scale;
  auto box = [&](std::size_t i, int (&b)[4]) {
    const Glyph& g = e.glyphs[i];
    const int x = RoundToPixel(mDevice[2 * i]), y = RoundToPixel(mDevice[2 * i + 1]);
    b[0] = x + static_cast<int>(std::floor(g.ink[0] * s)) - 1;
    b[1] = y + static_cast<int>(std::floor(g.ink[1] * s)) - 1;
    b[2] = x + static_cast<int>(std::ceil(g.ink[2] * s)) + 1;
    b[3] = y + static_cast<int>(std::ceil(g.ink[3] * s)) + 1;
    return g.ink[2] > g.ink[0] && g.ink[3] > g.ink[1]; // a space has no ink
  };
  for (std::size_t i = 0; i < e.glyphs.size(); ++i)
  {
    int a[4];
    if (!box(i, a))
      continue;
    for (std::size_t j = i + 1; j < e.glyphs.size(); ++j)
    {
      int b[4];
      if (box(j, b) && a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3])
        return false;
    }
  }
  return true;
}

bool TextMasks::Fits(const Entry& e, int& maskX, int& maskY) const
{
  if (!e.placed || e.places.size() != mDevice.size())
    return false;
  maskX = RoundToPixel(mDevice[0]) - e.originX;
  maskY = RoundToPixel(mDevice[1]) - e.originY;
  for (std::size_t i = 0; i < mDevice.size(); i += 2)
    if (mDevice[i] - maskX != e.places[i] || mDevice[i + 1] - maskY != e.places[i + 1] ||
        e.places[i] + maskX != mDevice[i] || e.places[i + 1] + maskY != mDevice[i + 1])
      return false; // elsewhere in the mask, or not shifted by whole pixels exactly
  return true;
}

namespace
{
// The pixel box (x, y, w, h) that the glyphs' ink covers on the target, with a margin.
bool InkBox(float scale, const std::vector<cairo_glyph_t>& glyphs, const std::vector<double>& inks, int (&box)[4])
{
  double l = 0., t = 0., r = 0., b = 0.;
  bool any = false;
  for (std::size_t i = 0; i < glyphs.size(); ++i)
  {
    const double* ink = &inks[4 * i];
    if (!(ink[2] > ink[0] && ink[3] > ink[1]))
      continue; // a space has no ink
    const double gl = glyphs[i].x + ink[0], gt = glyphs[i].y + ink[1], gr = glyphs[i].x + ink[2],
                 gb = glyphs[i].y + ink[3];
    l = any ? std::min(l, gl) : gl;
    t = any ? std::min(t, gt) : gt;
    r = any ? std::max(r, gr) : gr;
    b = any ? std::max(b, gb) : gb;
    any = true;
  }
  const double s = scale;
  box[0] = static_cast<int>(std::floor(l * s)) - kMaskMargin;
  box[1] = static_cast<int>(std::floor(t * s)) - kMaskMargin;
  box[2] = static_cast<int>(std::ceil(r * s)) + kMaskMargin - box[0];
  box[3] = static_cast<int>(std::ceil(b * s)) + kMaskMargin - box[1];
  return any && box[2] > 0 && box[3] > 0 && box[2] < 4096 && box[3] < 4096;
}

// Shows the glyphs, each run of one face with that face selected.
void ShowByFace(cairo_t* cr, const FontCache& fonts, const IText& text, const std::vector<cairo_glyph_t>& glyphs,
                const std::vector<const void*>& faces, std::size_t from, std::size_t to)
{
  for (std::size_t i = from; i < to;)
  {
    std::size_t j = i + 1;
    while (j < to && faces[j] == faces[i])
      ++j;
    fonts.Select(cr, static_cast<cairo_font_face_t*>(const_cast<void*>(faces[i])), text);
    cairo_show_glyphs(cr, &glyphs[i], static_cast<int>(j - i));
    i = j;
  }
}

// Cairo draws the glyphs into bits, an a8 image of the box (its device space the target's pixels,
// shifted): all at once when they are apart, else each on its own, so that two sharing a pixel are
// noticed (false then, and when Cairo fails).
bool PaintGlyphs(const FontCache& fonts, const IText& text, float scale, const std::vector<cairo_glyph_t>& glyphs,
                 const std::vector<const void*>& faces, bool apart, const int (&box)[4], std::vector<uint8_t>& bits,
                 int& stride)
{
  stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, box[2]);
  const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(box[3]);
  bits.assign(bytes, 0);
  std::vector<uint8_t> one(apart ? 0 : bytes);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(apart ? bits.data() : one.data(), CAIRO_FORMAT_A8,
                                                                 box[2], box[3], stride);
  cairo_surface_set_device_offset(surface, -box[0], -box[1]);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  cairo_set_source_rgba(cr, 0., 0., 0., 1.);
  bool shared = false;
  if (apart)
    ShowByFace(cr, fonts, text, glyphs, faces, 0, glyphs.size());
  for (std::size_t i = 0; !apart && i < glyphs.size() && !shared; ++i)
  {
    cairo_surface_flush(surface);
    std::fill(one.begin(), one.end(), uint8_t{0});
    cairo_surface_mark_dirty(surface);
    ShowByFace(cr, fonts, text, glyphs, faces, i, i + 1);
    cairo_surface_flush(surface);
    for (std::size_t k = 0; k < bytes; ++k)
      if (one[k])
      {
        shared = shared || bits[k] != 0;
        bits[k] = one[k];
      }
  }
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS && !shared;
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return ok;
}
} // namespace

// Cairo draws the glyphs at this draw's positions into a coverage mask of their own, shifted by whole
// pixels (an exact shift, else nothing is kept).
bool TextMasks::Render(Entry& e, const IText& text, int& maskX, int& maskY)
{
  std::vector<cairo_glyph_t> glyphs(e.glyphs.size());
  std::vector<const void*> faces(e.glyphs.size());
  std::vector<double> inks(4 * e.glyphs.size());
  for (std::size_t i = 0; i < glyphs.size(); ++i)
  {
    glyphs[i] = {e.glyphs[i].index, mUser[2 * i], mUser[2 * i + 1]};
    faces[i] = e.glyphs[i].face;
    std::copy(std::begin(e.glyphs[i].ink), std::end(e.glyphs[i].ink), &inks[4 * i]);
  }
  int box[4];
  if (!InkBox(e.scale, glyphs, inks, box))
    return false;
  const int l = box[0], t = box[1];
  e.places.resize(mDevice.size());
  for (std::size_t i = 0; i < mDevice.size(); i += 2)
  {
    e.places[i] = mDevice[i] - l;
    e.places[i + 1] = mDevice[i + 1] - t;
    if (e.places[i] + l != mDevice[i] || e.places[i + 1] + t != mDevice[i + 1])
      return false; // the shift would move a glyph by a fraction: Cairo draws this one
  }
  e.originX = RoundToPixel(mDevice[0]) - l;
  e.originY = RoundToPixel(mDevice[1]) - t;
  e.placed = true;
  e.cairoOnly = true; // until the mask is made
  maskX = l;
  maskY = t;
  int stride = 0;
  if (!PaintGlyphs(mFonts, text, e.scale, glyphs, faces, GlyphsApart(e), box, e.bits, stride))
    return false;
  e.mask = pixman_image_create_bits(PIXMAN_a8, box[2], box[3], reinterpret_cast<uint32_t*>(e.bits.data()), stride);
  e.cairoOnly = e.mask == nullptr;
  return !e.cairoOnly;
}

bool TextMasks::Draw(const IText& text, std::string_view str, const ShapedText& shaped, double x, double y,
                     float scale, const int (&clip)[4], BoxFill& fill, const double (&color)[4], double (&end)[2])
{
  if (str.empty() || str.size() > kMaxBytes || !(text.mSize * scale <= kMaxPixelSize) || !(scale > 0.f))
    return false;
  if (!mPen)
  {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    mPen = cairo_create(s);
    cairo_surface_destroy(s);
  }
  if (mPenScale != scale)
  {
    cairo_identity_matrix(mPen);
    cairo_scale(mPen, scale, scale);
    mPenScale = scale;
  }
  // The glyphs as FontCache::Show places them: from the current point (which Cairo keeps in fixed
  // point), at their offsets in user space; device positions as Cairo transforms them.
  cairo_move_to(mPen, x, y);
  double penX = 0., penY = 0.;
  cairo_get_current_point(mPen, &penX, &penY);
  cairo_new_path(mPen);
  const double s = scale;
  Entry& e = Find(text, str, scale, penX * s - RoundToPixel(penX * s), penY * s - RoundToPixel(penY * s));
  if (e.glyphs.empty() && !MakeGlyphs(e, text, shaped))
    return false;
  mUser.clear();
  mDevice.clear();
  for (const Glyph& g : e.glyphs)
  {
    mUser.push_back(penX + g.x);
    mUser.push_back(penY + g.y);
    mDevice.push_back((penX + g.x) * s);
    mDevice.push_back((penY + g.y) * s);
  }
  int maskX = 0, maskY = 0;
  if (Fits(e, maskX, maskY))
  {
    if (e.cairoOnly)
      return false;
  }
  else
  {
    if (e.mask)
      pixman_image_unref(e.mask);
    e.mask = nullptr;
    if (!Render(e, text, maskX, maskY))
      return false;
  }
  end[0] = penX + e.width;
  end[1] = penY;
  const int maskW = pixman_image_get_width(e.mask), maskH = pixman_image_get_height(e.mask);
  const int l = std::max(clip[0], maskX), t = std::max(clip[1], maskY);
  const int r = std::min(clip[2], maskX + maskW), b = std::min(clip[3], maskY + maskH);
  if (r > l && b > t)
    fill.Composite(color[0], color[1], color[2], color[3], e.mask, l - maskX, t - maskY, l, t, r - l, b - t);
  return true;
}
} // namespace igraphics
} // namespace iplug
