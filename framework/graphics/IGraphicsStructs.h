#pragma once
// Small value types of the editor: colours, blends, rectangles, fill patterns, mouse modifiers, key
// presses, cursors and message-box kinds. Every rectangle and point is in design units (the editor's
// fixed coordinate space); IGraphics maps design units to pixels.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace iplug
{
namespace igraphics
{
// A colour with components 0..255, written (A, R, G, B).
struct IColor
{
  int A = 255, R = 0, G = 0, B = 0;

  constexpr IColor(int a = 255, int r = 0, int g = 0, int b = 0) : A(a), R(r), G(g), B(b) {}
  constexpr bool operator==(const IColor& o) const { return A == o.A && R == o.R && G == o.G && B == o.B; }
  constexpr bool operator!=(const IColor& o) const { return !(*this == o); }
  // The same colour with its alpha multiplied by opacity (0..1).
  IColor WithOpacity(float opacity) const
  {
    return IColor(std::clamp(static_cast<int>(A * opacity), 0, 255), R, G, B);
  }
  constexpr IColor WithAlpha(int alpha) const { return IColor(alpha, R, G, B); }
  constexpr bool IsTransparent() const { return A <= 0; }
};

inline constexpr IColor COLOR_TRANSPARENT(0, 0, 0, 0);
inline constexpr IColor COLOR_BLACK(255, 0, 0, 0);
inline constexpr IColor COLOR_WHITE(255, 255, 255, 255);
inline constexpr IColor COLOR_GRAY(255, 127, 127, 127);
inline constexpr IColor COLOR_LIGHT_GRAY(255, 240, 240, 240);
inline constexpr IColor COLOR_DARK_GRAY(255, 70, 70, 70);
inline constexpr IColor COLOR_RED(255, 255, 0, 0);
inline constexpr IColor COLOR_GREEN(255, 0, 255, 0);
inline constexpr IColor COLOR_BLUE(255, 0, 0, 255);

// Defaults of the stock controls and styles.
inline constexpr IColor DEFAULT_BGCOLOR = COLOR_TRANSPARENT;
inline constexpr IColor DEFAULT_FGCOLOR(255, 200, 200, 200);
inline constexpr IColor DEFAULT_PRCOLOR(255, 230, 230, 230);
inline constexpr IColor DEFAULT_FRCOLOR = COLOR_BLACK;
inline constexpr IColor DEFAULT_HLCOLOR(60, 255, 255, 255);
inline constexpr IColor DEFAULT_SHCOLOR(60, 0, 0, 0);
inline constexpr IColor DEFAULT_X1COLOR(255, 220, 60, 60);
inline constexpr IColor DEFAULT_X2COLOR(255, 60, 200, 90);
inline constexpr IColor DEFAULT_X3COLOR(255, 60, 120, 230);
inline constexpr IColor DEFAULT_TEXT_FGCOLOR = COLOR_BLACK;
inline constexpr IColor DEFAULT_TEXTENTRY_BGCOLOR = COLOR_WHITE;
inline constexpr IColor DEFAULT_TEXTENTRY_FGCOLOR = COLOR_BLACK;

// How a drawing is composited over what is below it. Default is "source over".
enum class EBlend
{
  Default,
  Clobber, // replaces what is below
  SrcIn,
  SrcOut,
  SrcAtop,
  DstOver,
  DstIn,
  DstOut,
  DstAtop,
  Add,
  XOR
};

// A blend method and an opacity (0..1) that multiplies the drawing's alpha.
struct IBlend
{
  EBlend mMethod = EBlend::Default;
  float mWeight = 1.f;

  constexpr IBlend(EBlend method = EBlend::Default, float weight = 1.f) : mMethod(method), mWeight(weight) {}
};

// A rectangle (L, T, R, B). Hit tests include the left and top edges and exclude the right and bottom;
// the all-zero rectangle is "empty" and contains nothing.
struct IRECT
{
  float L = 0.f, T = 0.f, R = 0.f, B = 0.f;

  constexpr IRECT() = default;
  constexpr IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}
  static constexpr IRECT MakeXYWH(float x, float y, float w, float h) { return IRECT(x, y, x + w, y + h); }

  constexpr float W() const { return R - L; }
  constexpr float H() const { return B - T; }
  constexpr float MW() const { return 0.5f * (L + R); }
  constexpr float MH() const { return 0.5f * (T + B); }
  constexpr bool Empty() const { return L == 0.f && T == 0.f && R == 0.f && B == 0.f; }
  // No area (also the empty rectangle).
  constexpr bool HasNoArea() const { return !(R > L && B > T); }
  constexpr bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
  constexpr bool operator!=(const IRECT& o) const { return !(*this == o); }

  constexpr bool Contains(float x, float y) const { return !Empty() && x >= L && x < R && y >= T && y < B; }
  constexpr bool Contains(const IRECT& r) const { return r.L >= L && r.R <= R && r.T >= T && r.B <= B; }
  constexpr bool Intersects(const IRECT& r) const { return r.L < R && r.R > L && r.T < B && r.B > T; }

  // The smallest rectangle holding both; a rectangle without area adds nothing.
  IRECT Union(const IRECT& r) const
  {
    if (r.HasNoArea())
      return *this;
    if (HasNoArea())
      return r;
    return IRECT(std::min(L, r.L), std::min(T, r.T), std::max(R, r.R), std::max(B, r.B));
  }
  // The overlap of both; the empty rectangle when they do not overlap.
  IRECT Intersect(const IRECT& r) const
  {
    if (!Intersects(r))
      return IRECT();
    return IRECT(std::max(L, r.L), std::max(T, r.T), std::min(R, r.R), std::min(B, r.B));
  }

  // Positive padding grows the rectangle, negative padding shrinks it.
  constexpr IRECT GetPadded(float pad) const { return IRECT(L - pad, T - pad, R + pad, B + pad); }
  constexpr IRECT GetPadded(float l, float t, float r, float b) const { return IRECT(L + l, T + t, R + r, B + b); }
  constexpr IRECT GetHShifted(float x) const { return IRECT(L + x, T, R + x, B); }
  constexpr IRECT GetVShifted(float y) const { return IRECT(L, T + y, R, B + y); }
  constexpr IRECT GetFromTop(float h) const { return IRECT(L, T, R, T + h); }
  constexpr IRECT GetFromBottom(float h) const { return IRECT(L, B - h, R, B); }
  constexpr IRECT GetFromLeft(float w) const { return IRECT(L, T, L + w, B); }
  constexpr IRECT GetFromRight(float w) const { return IRECT(R - w, T, R, B); }
  constexpr IRECT GetReducedFromTop(float h) const { return IRECT(L, T + h, R, B); }
  constexpr IRECT GetReducedFromBottom(float h) const { return IRECT(L, T, R, B - h); }
  constexpr IRECT GetReducedFromLeft(float w) const { return IRECT(L + w, T, R, B); }
  constexpr IRECT GetReducedFromRight(float w) const { return IRECT(L, T, R - w, B); }
  // A w x h rectangle centred on this one.
  constexpr IRECT GetCentredInside(float w, float h) const
  {
    return IRECT(MW() - 0.5f * w, MH() - 0.5f * h, MW() + 0.5f * w, MH() + 0.5f * h);
  }
  // The largest square centred inside, scaled by frac.
  IRECT GetCentredSquare(float frac = 1.f) const
  {
    const float s = std::min(W(), H()) * frac;
    return GetCentredInside(s, s);
  }
  constexpr IRECT GetScaled(float s) const { return IRECT(L * s, T * s, R * s, B * s); }
  // Grown outwards to whole numbers.
  IRECT GetPixelAligned() const { return IRECT(std::floor(L), std::floor(T), std::ceil(R), std::ceil(B)); }
  // Each edge moved to the nearest pixel boundary at the given scale (pixels per design unit), so that a
  // fill covers whole pixels; an edge that is not finite is kept.
  IRECT GetPixelSnapped(float scale = 1.f) const
  {
    if (!(scale > 0.f))
      return *this;
    auto snap = [scale](float v) { return std::isfinite(v) ? std::round(v * scale) / scale : v; };
    return IRECT(snap(L), snap(T), snap(R), snap(B));
  }
};

// A fill: a solid colour (the only kind the editor uses).
struct IPattern
{
  IColor mColor;
  constexpr IPattern(const IColor& color = COLOR_TRANSPARENT) : mColor(color) {}
};

// Mouse buttons and modifier keys of a mouse event: L(eft), R(ight), S(hift), C(ontrol), A(lt).
struct IMouseMod
{
  bool L = false, R = false, S = false, C = false, A = false;
  constexpr IMouseMod(bool l = false, bool r = false, bool s = false, bool c = false, bool a = false)
    : L(l), R(r), S(s), C(c), A(a)
  {
  }
};

// Virtual key codes of IKeyPress (keys that carry no text, and Return/Escape/Tab).
enum EVirtualKey
{
  kVK_NONE = 0x00,
  kVK_BACK = 0x08,
  kVK_TAB = 0x09,
  kVK_RETURN = 0x0D,
  kVK_ESCAPE = 0x1B,
  kVK_PRIOR = 0x21,
  kVK_NEXT = 0x22,
  kVK_END = 0x23,
  kVK_HOME = 0x24,
  kVK_LEFT = 0x25,
  kVK_UP = 0x26,
  kVK_RIGHT = 0x27,
  kVK_DOWN = 0x28,
  kVK_DELETE = 0x2E
};

// One key press: the UTF-8 text it types (empty for keys without text) and its virtual key code.
struct IKeyPress
{
  char utf8[8] = {};
  int VK = kVK_NONE;
  bool S = false, C = false, A = false;

  IKeyPress(const char* text = "", int vk = kVK_NONE, bool s = false, bool c = false, bool a = false)
    : VK(vk), S(s), C(c), A(a)
  {
    for (int i = 0; text && text[i] && i < 7; ++i)
      utf8[i] = text[i];
  }
};

// Mouse cursor kinds (the numbers are fixed: 0 arrow, 5 the north-west/south-east resize, 11 hand).
enum class ECursor
{
  ARROW = 0,
  IBEAM,
  WAIT,
  CROSS,
  UPARROW,
  SIZENWSE,
  SIZENESW,
  SIZEWE,
  SIZENS,
  SIZEALL,
  INO,
  HAND,
  APPSTARTING,
  HELP
};

// Message boxes: the buttons offered and the answer given.
enum EMsgBoxType
{
  kMB_OK = 0,
  kMB_YESNO = 4
};

enum EMsgBoxResult
{
  kNoResult = 0, // not answered (yet): the answer arrives through the completion
  kOK = 1,
  kYES = 6,
  kNO = 7
};

// What leaving an open text entry (a click outside it) does with the text.
enum class ETextEntryLeave
{
  Commit,
  Cancel
};

enum class EDirection
{
  Vertical,
  Horizontal
};
} // namespace igraphics
} // namespace iplug
