#pragma once
// The editor's fonts: TrueType faces loaded from memory through FreeType, registered by name, used
// through cairo-ft with hinting off so that text widths scale linearly with the draw scale.
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "IText.h"

typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _cairo_font_options cairo_font_options_t;
typedef struct _cairo cairo_t;

namespace iplug
{
namespace igraphics
{
struct FtLibrary;

class FontCache
{
public:
  FontCache();
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // Copies the bytes; false when FreeType cannot read them. An ID already loaded keeps its font.
  bool Load(const std::string& id, const void* data, size_t size);
  bool Has(const std::string& id) const { return mFaces.count(id) != 0; }
  // The face for the ID, else the first face loaded, else a system sans-serif face.
  cairo_font_face_t* Get(const char* id) const;

  struct Extents
  {
    float width = 0.f;   // advance of the text
    float ascent = 0.f;  // of the font at that size
    float descent = 0.f;
  };
  // Text must be valid UTF-8. Widths are kept per face, size and text (readouts repeat), up to
  // kMaxKeptWidths per face and size.
  Extents Measure(const IText& text, std::string_view str) const;
  static constexpr std::size_t kMaxKeptWidths = 4096;
  // Selects the style's face, size and the unhinted options on a context.
  void Select(cairo_t* cr, const IText& text) const;

private:
  struct TextHash
  {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct SizedFont
  {
    float ascent = 0.f, descent = 0.f;
    std::unordered_map<std::string, float, TextHash, std::equal_to<>> widths;
  };
  SizedFont& Sized(const IText& text) const;

  std::shared_ptr<FtLibrary> mLibrary;
  mutable std::map<std::pair<cairo_font_face_t*, float>, SizedFont> mSized;
  // The few face and size pairs a frame measures, found without the map (its nodes stay put).
  mutable std::array<std::pair<std::pair<cairo_font_face_t*, float>, SizedFont*>, 4> mRecentSized{};
  mutable std::size_t mNextRecent = 0;
  std::map<std::string, cairo_font_face_t*, std::less<>> mFaces;
  cairo_font_face_t* mFirst = nullptr;
  cairo_font_face_t* mFallback = nullptr;
  cairo_font_options_t* mOptions = nullptr;
  cairo_t* mMeasureCtx = nullptr; // on a 1 x 1 surface, identity transform
};
} // namespace igraphics
} // namespace iplug
