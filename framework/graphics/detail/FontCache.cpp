/*
 * Loads fonts for Cairo and HarfBuzz, shapes each text at size 1 and scales the result to measure,
 * place carets and draw at the wanted size. Load registers a face under an id, and Get turns a
 * text's font name into a face, which keys the caches of shaped texts and font extents. Shape
 * fills the first through HarfBuzz, or through Cairo when the face has no HarfBuzz font; Measure,
 * Carets and Show work from its result. Faces opened from files while shaping are kept beside the
 * registered ones until the cache is destroyed.
 */
#include "detail/FontCache.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Utf8.h"

namespace iplug
{
namespace igraphics
{
// One FreeType library for the process, alive while any face or cache uses it: Cairo may keep a face
// in its own caches after the IGraphics that loaded it is gone.
struct FtLibrary
{
  FT_Library library = nullptr;
  std::mutex mutex; // FreeType face creation and release are not thread-safe per library

  // When initialisation fails, library stays null and MakeFace refuses to make a face.
  FtLibrary() { FT_Init_FreeType(&library); }
  ~FtLibrary()
  {
    if (library)
      FT_Done_FreeType(library);
  }
};

namespace
{
std::shared_ptr<FtLibrary> SharedLibrary()
{
  static std::mutex mutex;
  // Weak, so that the static does not keep the library alive; once its last user is gone, the next
  // call creates a new one.
  static std::weak_ptr<FtLibrary> shared;
  std::lock_guard<std::mutex> lock(mutex);
  std::shared_ptr<FtLibrary> lib = shared.lock();
  if (!lib)
  {
    lib = std::make_shared<FtLibrary>();
    shared = lib;
  }
  return lib;
}

// Owned by the Cairo face through its user data; released when Cairo drops the face.
struct FaceData
{
  std::shared_ptr<FtLibrary> library;
  std::vector<uint8_t> bytes; // the face's own copy; empty for a system font read from its file
  FT_Face face = nullptr;
  hb_font_t* hb = nullptr; // over the same font data; null when HarfBuzz cannot read it
  int weight = 400;
};

const cairo_user_data_key_t kFaceDataKey{};

void ReleaseFaceData(void* p)
{
  auto* data = static_cast<FaceData*>(p);
  // Both fonts may read data->bytes in place, so they go before data is deleted.
  hb_font_destroy(data->hb);
  {
    // The lock must end before the delete below, which may drop the last reference to the library
    // and destroy this mutex with it.
    std::lock_guard<std::mutex> lock(data->library->mutex);
    FT_Done_Face(data->face);
  }
  delete data;
}
} // namespace

FontCache::FontCache() : mLibrary(SharedLibrary())
{
  mOptions = cairo_font_options_create();
  // Without hinting and metric rounding, advances grow in proportion to the size, which lets a
  // text shaped at size 1 serve other sizes.
  cairo_font_options_set_hint_style(mOptions, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(mOptions, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(mOptions, CAIRO_ANTIALIAS_GRAY);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  mMeasureCtx = cairo_create(s);
  // The context holds its own reference to the surface.
  cairo_surface_destroy(s);
  mFallback = cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
}

FontCache::~FontCache()
{
  // Shaped texts and the shaper refer to faces without owning them, so they go first. A face that
  // Cairo still references survives the calls below, along with its FaceData and library.
  mShaped.clear();
  mShaper.reset();
  for (auto& [id, face] : mFaces)
    cairo_font_face_destroy(face);
  for (cairo_font_face_t* face : mSystemFaces)
    cairo_font_face_destroy(face);
  cairo_font_face_destroy(mFallback);
  cairo_destroy(mMeasureCtx);
  cairo_font_options_destroy(mOptions);
}

namespace
{
// HarfBuzz's font over the blob (taken), null when it cannot read it.
void ReadWithHarfBuzz(FaceData& data, hb_blob_t* blob, int index)
{
  hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(index));
  // HarfBuzz reports unreadable data as a face with no glyphs, not as null.
  if (hb_face_get_glyph_count(face) > 0)
  {
    data.hb = hb_font_create(face); // its scale is the face's units per em
    data.weight = static_cast<int>(hb_style_get_value(data.hb, HB_STYLE_TAG_WEIGHT) + 0.5f);
  }
  // The font keeps the face and the face keeps the blob, so these calls only drop the local
  // references.
  hb_face_destroy(face);
  hb_blob_destroy(blob);
}

// A Cairo face owning its FaceData, for the face at index in data's bytes, else in the file; null when
// FreeType cannot read it.
cairo_font_face_t* MakeFace(std::unique_ptr<FaceData> data, const std::string& file, int index)
{
  FtLibrary& library = *data->library;
  if (!library.library || (data->bytes.empty() && file.empty()))
    return nullptr;
  {
    // FreeType does not copy the memory it is given: data->bytes must stay unchanged for as long
    // as the face lives.
    std::lock_guard<std::mutex> lock(library.mutex);
    const FT_Error error =
        data->bytes.empty()
            ? FT_New_Face(library.library, file.c_str(), index, &data->face)
            : FT_New_Memory_Face(library.library, data->bytes.data(), static_cast<FT_Long>(data->bytes.size()), index,
                                 &data->face);
    if (error != 0)
      return nullptr;
  }
  ReadWithHarfBuzz(*data,
                   data->bytes.empty()
                       ? hb_blob_create_from_file(file.c_str()) // mapped, as FreeType reads it
                       : hb_blob_create(reinterpret_cast<const char*>(data->bytes.data()),
                                        static_cast<unsigned>(data->bytes.size()), HB_MEMORY_MODE_READONLY, nullptr,
                                        nullptr),
                   index);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(data->face, FT_LOAD_NO_HINTING);
  // This also fails when the face was created in an error state. ReleaseFaceData is then not
  // attached, so the HarfBuzz and FreeType fonts are released here by hand.
  if (cairo_font_face_set_user_data(face, &kFaceDataKey, data.get(), ReleaseFaceData) != CAIRO_STATUS_SUCCESS)
  {
    cairo_font_face_destroy(face);
    hb_font_destroy(data->hb);
    std::lock_guard<std::mutex> lock(library.mutex);
    FT_Done_Face(data->face);
    return nullptr;
  }
  data.release(); // the face owns it now
  return face;
}

ShapeFace ShapeFaceOf(cairo_font_face_t* face)
{
  const auto* data = static_cast<const FaceData*>(cairo_font_face_get_user_data(face, &kFaceDataKey));
  return ShapeFace{face, data ? data->hb : nullptr, data ? data->weight : 400};
}
} // namespace

// An id already present keeps its face and counts as success, whatever the new bytes are. The
// first face loaded becomes the one Get returns for unknown names.
bool FontCache::Load(const std::string& id, const void* bytes, size_t size)
{
  if (Has(id))
    return true;
  if (!bytes || size == 0)
    return false;
  auto data = std::make_unique<FaceData>();
  data->library = mLibrary;
  data->bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
  cairo_font_face_t* face = MakeFace(std::move(data), {}, 0);
  if (!face)
    return false;
  mFaces[id] = face;
  if (!mFirst)
    mFirst = face;
  return true;
}

// Each successful call opens and keeps another face, even for a file loaded before. On failure the
// returned ShapeFace is empty.
ShapeFace FontCache::LoadFile(const std::string& file, int index)
{
  auto data = std::make_unique<FaceData>();
  data->library = mLibrary;
  cairo_font_face_t* face = MakeFace(std::move(data), file, index);
  if (!face)
    return ShapeFace{};
  mSystemFaces.push_back(face);
  return ShapeFaceOf(face);
}

cairo_font_face_t* FontCache::Get(const char* id) const
{
  auto it = mFaces.find(std::string_view(id ? id : ""));
  if (it != mFaces.end())
    return it->second;
  return mFirst ? mFirst : mFallback;
}

void FontCache::Select(cairo_t* cr, const IText& text) const { Select(cr, Get(text.mFont), text); }

void FontCache::Select(cairo_t* cr, cairo_font_face_t* face, const IText& text) const
{
  // A size of zero or less becomes 1. Sized, Measure, Carets and Show make the same replacement,
  // and must agree for extents, carets and glyphs to match.
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, text.mSize > 0.f ? text.mSize : 1.f);
  cairo_set_font_options(cr, mOptions);
}

FontCache::SizedFont& FontCache::Sized(const IText& text) const
{
  // The key holds the resolved face, not the name, so a name that fell back to the toy face gets a
  // new entry once a loaded face answers for it.
  const auto key = std::make_pair(Get(text.mFont), text.mSize > 0.f ? text.mSize : 1.f);
  for (const auto& [recent, sized] : mRecentSized)
    if (sized && recent == key)
      return *sized;
  auto it = mSized.find(key);
  if (it == mSized.end())
  {
    Select(mMeasureCtx, text);
    cairo_font_extents_t fe;
    cairo_font_extents(mMeasureCtx, &fe);
    it = mSized.emplace(key, SizedFont{}).first;
    it->second.ascent = static_cast<float>(fe.ascent);
    it->second.descent = static_cast<float>(fe.descent);
  }
  // The ring points into mSized, so an entry there must keep its address while others are added.
  mRecentSized[mNextRecent] = {key, &it->second};
  mNextRecent = (mNextRecent + 1) % mRecentSized.size();
  return it->second;
}

FontCache::ShapedTexts& FontCache::ShapedFor(cairo_font_face_t* face) const
{
  for (auto& [f, texts] : mShaped)
    if (f == face)
      return *texts;
  // The table sits behind a pointer, so references to it stay valid when mShaped grows.
  mShaped.emplace_back(face, std::make_unique<ShapedTexts>());
  return *mShaped.back().second;
}

// Cairo's own glyphs for the text at size 1 (no kerning, no fallback), for the toy face.
void FontCache::ShapeWithCairo(const IText& text, const std::string& str, ShapedText& out) const
{
  IText unit = text;
  unit.mSize = 1.f;
  Select(mMeasureCtx, unit);
  cairo_scaled_font_t* font = cairo_get_scaled_font(mMeasureCtx);
  cairo_glyph_t* glyphs = nullptr;
  int n = 0;
  if (cairo_scaled_font_text_to_glyphs(font, 0., 0., str.data(), static_cast<int>(str.size()), &glyphs, &n, nullptr,
                                       nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
    n = 0;
  cairo_text_extents_t te;
  cairo_text_extents(mMeasureCtx, str.c_str(), &te);
  out.width = te.x_advance;
  const auto chars = static_cast<uint32_t>(utf8::CountChars(str)); // taken as a glyph each, left to right
  for (int i = 0; i < n; ++i)
    out.glyphs.push_back(ShapedGlyph{cairo_get_font_face(mMeasureCtx), glyphs[i].index, glyphs[i].x, glyphs[i].y,
                                     (i + 1 < n ? glyphs[i + 1].x : te.x_advance) - glyphs[i].x,
                                     std::min(static_cast<uint32_t>(i), chars - 1), false});
  cairo_glyph_free(glyphs);
}

// The result does not depend on the text's size. The reference may dangle after a later call for
// the same face, since a full table is emptied at once.
const ShapedText& FontCache::Shape(const IText& text, std::string_view str) const
{
  cairo_font_face_t* face = Get(text.mFont);
  ShapedTexts& texts = ShapedFor(face);
  auto it = texts.find(str);
  if (it != texts.end())
    return it->second;
  if (texts.size() >= kMaxKeptWidths)
    texts.clear();
  // Shaping uses the stored key because Cairo needs a terminated string, which a string_view does
  // not promise.
  it = texts.emplace(std::string(str), ShapedText{}).first;
  const ShapeFace primary = ShapeFaceOf(face);
  if (!primary.hb)
    ShapeWithCairo(text, it->first, it->second);
  else
  {
    // The callback holds this, so the shaper must not outlive the cache.
    if (!mShaper)
      mShaper = std::make_unique<TextShaper>(
          [this](const std::string& file, int index) { return const_cast<FontCache*>(this)->LoadFile(file, index); });
    mShaper->Shape(primary, str, it->second);
  }
  return it->second;
}

void FontCache::Carets(const IText& text, std::string_view str, TextCarets& out) const
{
  PlaceCarets(Shape(text, str), str, text.mSize > 0.f ? text.mSize : 1.f, out);
}

FontCache::Extents FontCache::Measure(const IText& text, std::string_view str) const
{
  return Measure(text, Shape(text, str));
}

FontCache::Extents FontCache::Measure(const IText& text, const ShapedText& shaped) const
{
  const SizedFont& sized = Sized(text);
  const float size = text.mSize > 0.f ? text.mSize : 1.f;
  // A shaped width of 3.25 at size 14 gives 45.5. Ascent and descent come from the text's own
  // font, even when some glyphs come from another face.
  return Extents{static_cast<float>(shaped.width * size), sized.ascent, sized.descent};
}

void FontCache::Show(cairo_t* cr, const IText& text, const ShapedText& shaped, double x, double y) const
{
  cairo_move_to(cr, x, y);
  double penX = 0., penY = 0.;
  cairo_get_current_point(cr, &penX, &penY); // where Cairo's fixed point puts it
  const double size = text.mSize > 0.f ? text.mSize : 1.f;
  for (std::size_t i = 0; i < shaped.glyphs.size();)
  {
    cairo_font_face_t* face = shaped.glyphs[i].face;
    mShow.clear();
    // Collects a run of glyphs sharing a face, since cairo_show_glyphs draws with one font. The
    // first glyph always matches, so the outer loop advances.
    for (; i < shaped.glyphs.size() && shaped.glyphs[i].face == face; ++i)
    {
      const ShapedGlyph& g = shaped.glyphs[i];
      mShow.push_back(cairo_glyph_t{g.index, penX + g.x * size, penY + g.y * size});
    }
    Select(cr, face, text);
    cairo_show_glyphs(cr, mShow.data(), static_cast<int>(mShow.size()));
  }
  // Showing glyphs does not move the current point, so it is set to the end of the text here.
  cairo_move_to(cr, penX + shaped.width * size, penY);
}
} // namespace igraphics
} // namespace iplug
