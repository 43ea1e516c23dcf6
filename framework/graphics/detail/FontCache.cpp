/*
 * Loads fonts from memory, hands them to Cairo and measures text with them. Load ties a FreeType
 * face, its bytes and the shared library together as user data of the Cairo face, so they last as
 * long as Cairo needs them. Select puts a face, size and options on a context; Measure does so on
 * a private one and remembers the results. Sized finds the store for a face and size, first among
 * the recent pairs and then in the map.
 */
#include "detail/FontCache.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <mutex>
#include <vector>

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

  // When this fails the pointer stays null, and Load then refuses new fonts.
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
  // Guards the weak pointer, so that two threads starting together cannot create two libraries.
  // The weak pointer itself keeps nothing alive: after the last owner goes, the next call makes a
  // new library.
  static std::mutex mutex;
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
  // FreeType reads from this buffer without copying it, so it must stay unchanged until the face
  // is released.
  std::vector<uint8_t> bytes;
  FT_Face face = nullptr;
};

const cairo_user_data_key_t kFaceDataKey{};

void ReleaseFaceData(void* p)
{
  auto* data = static_cast<FaceData*>(p);
  {
    // The lock ends before the delete, because the delete may drop the last reference to the
    // library and destroy this very mutex.
    std::lock_guard<std::mutex> lock(data->library->mutex);
    FT_Done_Face(data->face);
  }
  delete data;
}
} // namespace

FontCache::FontCache() : mLibrary(SharedLibrary())
{
  mOptions = cairo_font_options_create();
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
  // Gives up this cache's reference; ReleaseFaceData runs later if Cairo still holds the face.
  for (auto& [id, face] : mFaces)
    cairo_font_face_destroy(face);
  cairo_font_face_destroy(mFallback);
  cairo_destroy(mMeasureCtx);
  cairo_font_options_destroy(mOptions);
}

bool FontCache::Load(const std::string& id, const void* bytes, size_t size)
{
  if (Has(id))
    return true;
  if (!bytes || size == 0 || !mLibrary->library)
    return false;
  auto data = std::make_unique<FaceData>();
  data->library = mLibrary;
  data->bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
  {
    std::lock_guard<std::mutex> lock(mLibrary->mutex);
    if (FT_New_Memory_Face(mLibrary->library, data->bytes.data(), static_cast<FT_Long>(data->bytes.size()), 0,
                           &data->face) != 0)
      return false;
  }
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(data->face, FT_LOAD_NO_HINTING);
  if (cairo_font_face_set_user_data(face, &kFaceDataKey, data.get(), ReleaseFaceData) != CAIRO_STATUS_SUCCESS)
  {
    // The release function was not attached, so the FreeType face has to be released by hand here.
    cairo_font_face_destroy(face);
    std::lock_guard<std::mutex> lock(mLibrary->mutex);
    FT_Done_Face(data->face);
    return false;
  }
  data.release(); // the face owns it now
  mFaces[id] = face;
  if (!mFirst)
    mFirst = face;
  return true;
}

cairo_font_face_t* FontCache::Get(const char* id) const
{
  auto it = mFaces.find(std::string_view(id ? id : ""));
  if (it != mFaces.end())
    return it->second;
  return mFirst ? mFirst : mFallback;
}

void FontCache::Select(cairo_t* cr, const IText& text) const
{
  cairo_set_font_face(cr, Get(text.mFont));
  cairo_set_font_size(cr, text.mSize > 0.f ? text.mSize : 1.f);
  cairo_set_font_options(cr, mOptions);
}

FontCache::SizedFont& FontCache::Sized(const IText& text) const
{
  // The key holds the face actually found, so unknown IDs that fall back to the same face share
  // one entry. Sizes of zero or less count as 1, as in Select.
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
  // Keeping a pointer is sound because map nodes do not move when others are added, and entries
  // are not erased from mSized.
  mRecentSized[mNextRecent] = {key, &it->second};
  mNextRecent = (mNextRecent + 1) % mRecentSized.size();
  return it->second;
}

FontCache::Extents FontCache::Measure(const IText& text, std::string_view str) const
{
  SizedFont& sized = Sized(text);
  auto width = sized.widths.find(str);
  if (width == sized.widths.end())
  {
    std::string kept(str); // Cairo wants it terminated
    Select(mMeasureCtx, text);
    cairo_text_extents_t te;
    cairo_text_extents(mMeasureCtx, kept.c_str(), &te);
    // A full store is emptied at once instead of entry by entry: the 4097th different text clears
    // it and becomes its first new entry.
    if (sized.widths.size() >= kMaxKeptWidths)
      sized.widths.clear();
    width = sized.widths.emplace(std::move(kept), static_cast<float>(te.x_advance)).first;
  }
  return Extents{width->second, sized.ascent, sized.descent};
}
} // namespace igraphics
} // namespace iplug
