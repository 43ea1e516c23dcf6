#pragma once
// Text into positioned glyphs: HarfBuzz shapes it with the face's kerning and ligatures, characters
// the face lacks come from the system's fonts as fontconfig orders them for the face's weight, and
// FriBidi gives right-to-left runs their own direction and visual order. [ui-thread]
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct _cairo_font_face cairo_font_face_t;
typedef struct hb_font_t hb_font_t;
typedef struct hb_buffer_t hb_buffer_t;
typedef struct _FcFontSet FcFontSet;

namespace iplug
{
namespace igraphics
{
// A glyph of a face, with its origin in ems from the text's origin (y down).
struct ShapedGlyph
{
  cairo_font_face_t* face = nullptr;
  unsigned long index = 0;
  double x = 0., y = 0.;
  double advance = 0.;  // the pen's move over this glyph, in ems
  uint32_t cluster = 0; // logical index of the first character the glyph's cluster draws
  bool rtl = false;     // of a right-to-left run
};

// Glyphs in visual order, left to right; width is the pen's advance over the whole text, in ems.
struct ShapedText
{
  std::vector<ShapedGlyph> glyphs;
  double width = 0.;
};

// Where the caret goes in a text and where its characters lie, from the text's left edge.
struct TextCarets
{
  struct Span
  {
    float left = 0.f, right = 0.f;
  };
  // Per character boundary in logical order: before the first character, then after each one.
  std::vector<float> carets;
  std::vector<Span> spans; // per character: the extent of its glyphs (a cluster's, shared out)
};

// The carets of str (valid UTF-8) as shaped, scaled by size. A boundary's caret lies at the trailing
// edge of the character before it (its left edge in a right-to-left run), the start's at the first
// character's leading edge: where two runs of different direction meet, the logically preceding
// character decides. A cluster of several characters (a ligature, marks) is shared out evenly among
// them in its reading direction.
void PlaceCarets(const ShapedText& shaped, std::string_view str, double size, TextCarets& out);

// A face as both libraries see it; hb is null for a face HarfBuzz cannot read.
struct ShapeFace
{
  cairo_font_face_t* cairo = nullptr;
  hb_font_t* hb = nullptr;
  int weight = 400; // OpenType weight class
};

class TextShaper
{
public:
  // Opens a system font file (the face at index in it); a face with no cairo face when it cannot.
  using FileLoader = std::function<ShapeFace(const std::string& file, int index)>;
  explicit TextShaper(FileLoader load);
  ~TextShaper();
  TextShaper(const TextShaper&) = delete;
  TextShaper& operator=(const TextShaper&) = delete;

  // str must be valid UTF-8.
  void Shape(const ShapeFace& primary, std::string_view str, ShapedText& out);
  static constexpr std::size_t kMaxKeptChoices = 4096; // characters whose face is kept, per weight

private:
  struct Fallbacks; // the system's faces in fontconfig's order for one weight
  Fallbacks& FallbacksFor(int weight);
  const ShapeFace& FaceFor(const ShapeFace& primary, char32_t c);
  void Itemize(const ShapeFace& primary);
  void ShapeRun(std::size_t visualStart, std::size_t visualEnd, ShapedText& out);

  FileLoader mLoad;
  std::vector<std::unique_ptr<Fallbacks>> mFallbacks;
  std::unordered_map<std::string, ShapeFace> mFiles; // by path and index
  hb_buffer_t* mBuffer = nullptr;
  // This text's characters (logical order), their faces, levels and the visual order.
  std::vector<uint32_t> mChars;
  std::vector<const ShapeFace*> mFaces;
  std::vector<int8_t> mLevels;
  std::vector<int> mVisual; // visual position to logical index
};
} // namespace igraphics
} // namespace iplug
