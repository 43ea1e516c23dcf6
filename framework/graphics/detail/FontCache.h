#pragma once
// The editor's fonts: TrueType faces loaded from memory through FreeType, registered by name, used
// through cairo-ft with hinting off so that text widths scale linearly with the draw scale. Text is
// shaped (kerning, characters from the system's fonts where a face lacks them, right-to-left runs)
// once and kept, and drawn and measured from the same glyphs.
#include <cairo.h>

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "IText.h"
#include "detail/TextShaper.h"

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
  // Text must be valid UTF-8. Shaped texts are kept per face (readouts repeat), up to kMaxKeptWidths
  // per face; the reference holds until the next text is shaped.
  const ShapedText& Shape(const IText& text, std::string_view str) const;
  Extents Measure(const IText& text, std::string_view str) const;
  Extents Measure(const IText& text, const ShapedText& shaped) const; // of a text shaped already
  // Where the caret goes in the shaped text, in Measure's units (see PlaceCarets).
  void Carets(const IText& text, std::string_view str, TextCarets& out) const;
  static constexpr std::size_t kMaxKeptWidths = 4096;
  // Selects the style's face, size and the unhinted options on a context.
  void Select(cairo_t* cr, const IText& text) const;
  void Select(cairo_t* cr, cairo_font_face_t* face, const IText& text) const; // another face, same size
  // Draws shaped text from (x, y) as cairo_show_text would from that current point, and leaves the
  // current point at its end; the source is the context's.
  void Show(cairo_t* cr, const IText& text, const ShapedText& shaped, double x, double y) const;

private:
  struct TextHash
  {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct SizedFont
  {
    float ascent = 0.f, descent = 0.f;
  };
  SizedFont& Sized(const IText& text) const;
  using ShapedTexts = std::unordered_map<std::string, ShapedText, TextHash, std::equal_to<>>;
  ShapedTexts& ShapedFor(cairo_font_face_t* face) const;
  void ShapeWithCairo(const IText& text, const std::string& str, ShapedText& out) const; // a face without HarfBuzz
  ShapeFace LoadFile(const std::string& file, int index);

  std::shared_ptr<FtLibrary> mLibrary;
  mutable std::map<std::pair<cairo_font_face_t*, float>, SizedFont> mSized;
  // The few face and size pairs a frame measures, found without the map (its nodes stay put).
  mutable std::array<std::pair<std::pair<cairo_font_face_t*, float>, SizedFont*>, 4> mRecentSized{};
  mutable std::size_t mNextRecent = 0;
  mutable std::vector<std::pair<cairo_font_face_t*, std::unique_ptr<ShapedTexts>>> mShaped;
  mutable std::unique_ptr<TextShaper> mShaper;
  mutable std::vector<cairo_glyph_t> mShow; // scratch: one face's glyphs at their places
  std::vector<cairo_font_face_t*> mSystemFaces; // fallback faces opened from the system's files
  std::map<std::string, cairo_font_face_t*, std::less<>> mFaces;
  cairo_font_face_t* mFirst = nullptr;
  cairo_font_face_t* mFallback = nullptr;
  cairo_font_options_t* mOptions = nullptr;
  cairo_t* mMeasureCtx = nullptr; // on a 1 x 1 surface, identity transform
};
} // namespace igraphics
} // namespace iplug
