// The drawing back end: every Cairo call of the editor (besides fonts) is made here.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "IGraphics.h"
#include "IGraphicsResources.h"
#include "detail/BoxFill.h"
#include "detail/FontCache.h"
#include "detail/TextMasks.h"
#include "Utf8.h"

namespace iplug
{
namespace igraphics
{
namespace
{
// Turns shapes, text and SVG images given in design units into drawing on one Cairo context. A
// shape method lays down a path, then Fill or Stroke sets the operator and colour and uses the
// path up. Rectangle fills, axis-aligned lines and unrotated text first try a direct route that
// works in whole pixels inside the known clip, and fall back to Cairo when it declines. Ctx() sets
// up Cairo's clip and scale on first need, so code that changes or draws through Cairo takes the
// context from it. The clip methods keep mClip in step with Cairo's own clip.
constexpr double kPi = 3.14159265358979323846;

// A null blend counts as Default, and Default ends in the last case as plain source-over.
cairo_operator_t Operator(const IBlend* blend)
{
  switch (blend ? blend->mMethod : EBlend::Default)
  {
  case EBlend::Clobber: return CAIRO_OPERATOR_SOURCE;
  case EBlend::SrcIn: return CAIRO_OPERATOR_IN;
  case EBlend::SrcOut: return CAIRO_OPERATOR_OUT;
  case EBlend::SrcAtop: return CAIRO_OPERATOR_ATOP;
  case EBlend::DstOver: return CAIRO_OPERATOR_DEST_OVER;
  case EBlend::DstIn: return CAIRO_OPERATOR_DEST_IN;
  case EBlend::DstOut: return CAIRO_OPERATOR_DEST_OUT;
  case EBlend::DstAtop: return CAIRO_OPERATOR_DEST_ATOP;
  case EBlend::Add: return CAIRO_OPERATOR_ADD;
  case EBlend::XOR: return CAIRO_OPERATOR_XOR;
  default: return CAIRO_OPERATOR_OVER;
  }
}

// Clamped so that the product with a colour's alpha cannot leave 0..1 for alphas of 0..255; no
// blend means full weight.
float Weight(const IBlend* blend) { return blend ? std::clamp(blend->mWeight, 0.f, 1.f) : 1.f; }

void SetSource(cairo_t* cr, const IColor& c, const IBlend* blend)
{
  cairo_set_operator(cr, Operator(blend));
  // Cairo takes colour that is not premultiplied, so the weight scales alpha alone: A = 128 with
  // weight 0.5 gives about 0.25.
  cairo_set_source_rgba(cr, c.R / 255., c.G / 255., c.B / 255., c.A / 255. * Weight(blend));
}

void RoundRectPath(cairo_t* cr, const IRECT& r, float radius)
{
  // The radius stops at half the shorter side, where neighbouring arcs meet: a 20 x 10 box with
  // radius 8 gets 5, which makes its short ends half circles.
  const double rad = std::clamp(static_cast<double>(radius), 0., 0.5 * std::min(r.W(), r.H()));
  // Without a new sub-path the first arc would be joined by a line to any current point left
  // behind. The arcs then run clockwise from the top right corner, and Cairo adds the straight
  // sides between them.
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.R - rad, r.T + rad, rad, -0.5 * kPi, 0.);
  cairo_arc(cr, r.R - rad, r.B - rad, rad, 0., 0.5 * kPi);
  cairo_arc(cr, r.L + rad, r.B - rad, rad, 0.5 * kPi, kPi);
  cairo_arc(cr, r.L + rad, r.T + rad, rad, kPi, 1.5 * kPi);
  cairo_close_path(cr);
}

void EllipsePath(cairo_t* cr, const IRECT& r)
{
  // A zero scale would put the Cairo context into its error state, which stops all later drawing,
  // so a flat box adds no path.
  if (r.W() <= 0.f || r.H() <= 0.f)
    return;
  cairo_save(cr);
  cairo_translate(cr, r.MW(), r.MH());
  cairo_scale(cr, 0.5 * r.W(), 0.5 * r.H());
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0., 0., 1., 0., 2. * kPi);
  // The path survives the restore but the scale does not. A stroke made afterwards therefore has
  // an even pen width instead of one stretched with the ellipse.
  cairo_restore(cr);
}

// Degrees from the top, clockwise, to Cairo's radians from the x axis.
double ToRadians(float degrees) { return (degrees - 90.) * kPi / 180.; }

// A device coordinate as Cairo's paths hold it (24.8 fixed point, to nearest), when that is a whole
// pixel and not a near tie; nullopt otherwise.
std::optional<int> WholePixel(double device)
{
  // Written as a negated comparison so that NaN is refused too.
  if (!(std::fabs(device) < 1 << 22))
    return std::nullopt;
  const double fixed = std::nearbyint(device * 256.);
  const auto whole = static_cast<int64_t>(fixed); // |fixed| < 2^30
  // 10.0005 is 2560.128 in 1/256 steps, rounds to 2560 and gives pixel 10. 10.001 is 2560.256, too
  // far from its step to be sure of Cairo's rounding, and 10.5 is 2688, half a pixel in; both give
  // nullopt.
  if (std::fabs(device * 256. - fixed) > 0.25 || whole % 256 != 0)
    return std::nullopt;
  return static_cast<int>(whole / 256);
}

// What Cairo's rectangle (x, y, width, height) at the scale covers, as a box of whole pixels (L, T,
// R, B); nullopt when an edge falls inside a pixel or the box is empty or reversed. The far edges are
// the near ones plus the scaled size, as Cairo's rectangle path makes them.
std::optional<IRECT> WholePixelBox(const IRECT& r, double scale)
{
  const auto l = WholePixel(r.L * scale), t = WholePixel(r.T * scale);
  // At scale 1.5 the box (2, 4, 6, 8) has its near corner at (3, 6) and a size of 6 x 6, so the
  // result is (3, 6, 9, 12).
  const auto w = WholePixel(r.W() * scale), h = WholePixel(r.H() * scale);
  if (!l || !t || !w || !h || *w <= 0 || *h <= 0)
    return std::nullopt;
  return IRECT(static_cast<float>(*l), static_cast<float>(*t), static_cast<float>(*l + *w),
               static_cast<float>(*t + *h));
}
} // namespace

// Returns the context with the state that drawing needs already in place. With mLazy.on unset it
// is handed out as it is; otherwise the frame's level and then the control's level are each saved
// once, when first asked for.
cairo_t* IGraphics::Ctx()
{
  if (!mCtx || !mLazy.on)
    return mCtx;
  if (!mLazy.region)
  {
    cairo_save(mCtx);
    if (mLazy.clip)
    {
      // The clip is in pixels, so it has to be set before the scale below; after it, the box would
      // be scaled a second time.
      cairo_rectangle(mCtx, mLazy.px.L, mLazy.px.T, mLazy.px.W(), mLazy.px.H());
      cairo_clip(mCtx);
    }
    const double s = GetTotalScale();
    cairo_scale(mCtx, s, s);
    mLazy.region = true;
  }
  if (mLazy.inControl && !mLazy.control)
  {
    // This level nests inside the frame's, so undoing it drops what a control changed and leaves
    // the frame's clip and scale standing.
    cairo_save(mCtx);
    mLazy.control = true;
  }
  return mCtx;
}

// Keeps mClip.px equal to Cairo's clip for as long as that is a box of whole pixels. Once
// mClip.box is false it stays so through further narrowing, until PopClip brings back an earlier
// value.
void IGraphics::NarrowKnownClip(const IRECT& r)
{
  if (!mClip.box)
    return;
  const std::optional<IRECT> px = WholePixelBox(r, GetTotalScale());
  // Boxes that do not overlap give the empty rectangle, which FillBoxDirectly then treats as
  // nothing to draw.
  if (px)
    mClip.px = mClip.px.Intersect(*px);
  else
    mClip.box = false; // Cairo's clip now has soft edges (or is empty): fills go through Cairo
}

// Returns true when the fill is dealt with, and false when the caller must draw it through Cairo.
// It does not call Ctx(), so a fill that succeeds here leaves Cairo's pending state unmade. Weight
// is handled through alpha, but a method other than Default is left to Cairo.
bool IGraphics::FillBoxDirectly(const IColor& color, const IRECT& bounds, const IBlend* blend)
{
  if (!mDirectFills || !mClip.box || (blend && blend->mMethod != EBlend::Default))
    return false;
  const std::optional<IRECT> px = WholePixelBox(bounds, GetTotalScale());
  if (!px)
    return false;
  // Both boxes are in pixels: (10, 10, 30, 20) under a clip of (0, 0, 20, 20) leaves (10, 10, 20,
  // 20), a fill of 10 x 10.
  const IRECT box = px->Intersect(mClip.px);
  if (box.HasNoArea())
    return true; // outside the clip: nothing to draw
  mBoxFill->Fill(color.R / 255., color.G / 255., color.B / 255., color.A / 255. * Weight(blend),
                 static_cast<int>(box.L), static_cast<int>(box.T), static_cast<int>(box.W()),
                 static_cast<int>(box.H()));
  return true;
}

void IGraphics::PushClip(const IRECT& r)
{
  // Saved before the narrowing, so that PopClip returns to the clip as it was. This stack and
  // Cairo's saved states must grow and shrink together, one PopClip for each PushClip.
  mClipStack.push_back(mClip);
  // Ctx() makes any pending frame or control level first, so this save lies on top of them and the
  // restore in PopClip undoes just this one.
  cairo_save(Ctx());
  cairo_rectangle(Ctx(), r.L, r.T, r.W(), r.H());
  cairo_clip(Ctx());
  NarrowKnownClip(r);
}

void IGraphics::PopClip()
{
  cairo_restore(Ctx());
  if (!mClipStack.empty())
  {
    mClip = mClipStack.back();
    mClipStack.pop_back();
  }
}

// Tells whether drawing in r could show. Without a context the answer is true, so nothing is ruled
// out, and boxes that merely touch do not meet.
bool IGraphics::ClipMeets(const IRECT& r) const
{
  if (!mCtx)
    return true;
  double l = 0., t = 0., right = 0., b = 0.;
  // Until the control's level is made, nothing has narrowed the clip beyond the frame's, so the
  // answer comes from mLazy without setting up Cairo.
  if (mLazy.on && mLazy.clip && !mLazy.control)
  {
    // The frame's own clip and scale, turned into user space as Cairo turns its clip extents.
    const double inverse = 1. / static_cast<double>(GetTotalScale());
    l = mLazy.px.L * inverse;
    t = mLazy.px.T * inverse;
    right = mLazy.px.R * inverse;
    b = mLazy.px.B * inverse;
  }
  else // Cairo's state has to be made to ask it (asking changes nothing drawn)
    cairo_clip_extents(const_cast<IGraphics*>(this)->Ctx(), &l, &t, &right, &b);
  return r.Intersects(IRECT(static_cast<float>(l), static_cast<float>(t), static_cast<float>(right),
                            static_cast<float>(b)));
}

// Unlike PushClip this saves nothing: the narrowing lasts until an enclosing state is restored.
void IGraphics::ClipToRect(const IRECT& r)
{
  if (!mCtx)
    return;
  cairo_rectangle(Ctx(), r.L, r.T, r.W(), r.H());
  cairo_clip(Ctx());
  NarrowKnownClip(r);
}

void IGraphics::Fill(const IColor& color, const IBlend* blend)
{
  SetSource(Ctx(), color, blend);
  // cairo_fill also clears the path, so the next shape starts from an empty one; cairo_stroke
  // below does the same.
  cairo_fill(Ctx());
}

void IGraphics::Stroke(const IColor& color, const IBlend* blend, float thickness)
{
  SetSource(Ctx(), color, blend);
  // The width is in user space and grows with the scale: a thickness of 2 at scale 1.5 is 3
  // pixels.
  cairo_set_line_width(Ctx(), thickness);
  cairo_stroke(Ctx());
}

void IGraphics::FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend)
{
  // The direct fill is tried before the first Ctx() call, since that call would build the state
  // the direct route does without.
  if (!mCtx || FillBoxDirectly(color, bounds, blend))
    return;
  cairo_rectangle(Ctx(), bounds.L, bounds.T, bounds.W(), bounds.H());
  Fill(color, blend);
}

void IGraphics::DrawRect(const IColor& color, const IRECT& bounds, const IBlend* blend, float thickness)
{
  if (!mCtx)
    return;
  // The stroke is centred on the edge, so half of it falls outside: edges at 10 and 20 with
  // thickness 2 cover 9 to 21.
  cairo_rectangle(Ctx(), bounds.L, bounds.T, bounds.W(), bounds.H());
  Stroke(color, blend, thickness);
}

void IGraphics::FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius, const IBlend* blend)
{
  if (!mCtx)
    return;
  RoundRectPath(Ctx(), bounds, cornerRadius);
  Fill(color, blend);
}

void IGraphics::DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius, const IBlend* blend,
                              float thickness)
{
  if (!mCtx)
    return;
  RoundRectPath(Ctx(), bounds, cornerRadius);
  Stroke(color, blend, thickness);
}

void IGraphics::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                             const IBlend* blend)
{
  if (!mCtx)
    return;
  cairo_move_to(Ctx(), x1, y1);
  cairo_line_to(Ctx(), x2, y2);
  cairo_line_to(Ctx(), x3, y3);
  cairo_close_path(Ctx());
  Fill(color, blend);
}

void IGraphics::FillEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend)
{
  if (!mCtx)
    return;
  EllipsePath(Ctx(), bounds);
  Fill(color, blend);
}

void IGraphics::DrawEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend, float thickness)
{
  if (!mCtx)
    return;
  EllipsePath(Ctx(), bounds);
  Stroke(color, blend, thickness);
}

void IGraphics::FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend)
{
  // The circle becomes its bounding box: centre 50 and radius 10 span 40 to 60. A radius of zero
  // or less gives a box that EllipsePath skips.
  FillEllipse(color, IRECT(cx - r, cy - r, cx + r, cy + r), blend);
}

void IGraphics::DrawCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend, float thickness)
{
  DrawEllipse(color, IRECT(cx - r, cy - r, cx + r, cy + r), blend, thickness);
}

void IGraphics::DrawArc(const IColor& color, float cx, float cy, float r, float a1, float a2, const IBlend* blend,
                        float thickness)
{
  // cairo_arc raises an end angle below the start by full turns, so 200 to 100 would sweep 260
  // degrees instead of nothing. The negated tests also turn NaN away.
  if (!mCtx || !(a2 > a1) || !(r > 0.f))
    return;
  cairo_new_sub_path(Ctx());
  // Angles of 0 and 90 become -pi/2 and 0, the quarter from the top to the right-hand side.
  cairo_arc(Ctx(), cx, cy, r, ToRadians(a1), ToRadians(a2));
  Stroke(color, blend, thickness);
}

void IGraphics::DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend,
                         float thickness)
{
  if (!mCtx || DrawLineDirectly(color, x1, y1, x2, y2, blend, thickness))
    return;
  cairo_move_to(Ctx(), x1, y1);
  cairo_line_to(Ctx(), x2, y2);
  Stroke(color, blend, thickness);
}

// ---- Text ----

namespace
{
// The box that text of these extents takes inside bounds, by the style's alignments.
IRECT PlaceText(const IText& text, const FontCache::Extents& e, const IRECT& bounds)
{
  // Centred text 30 wide in bounds from 0 to 100 starts at 50 - 15 = 35. Text wider than its
  // bounds is not cut and sticks out on both sides.
  const float x = text.mAlign == EAlign::Near ? bounds.L
                  : text.mAlign == EAlign::Far ? bounds.R - e.width
                                               : bounds.MW() - 0.5f * e.width;
  const float h = e.ascent + e.descent;
  const float y = text.mVAlign == EVAlign::Top ? bounds.T
                  : text.mVAlign == EVAlign::Bottom ? bounds.B - h
                                                    : bounds.MH() - 0.5f * h;
  return IRECT(x, y, x + e.width, y + h);
}
} // namespace

// bounds goes in as the area to align within and comes out as the box the text takes. A null
// string is measured as an empty one.
float IGraphics::MeasureText(const IText& text, const char* str, IRECT& bounds) const
{
  const FontCache::Extents e = mFonts->Measure(text, utf8::Sanitize(str ? str : ""));
  bounds = PlaceText(text, e, bounds);
  return e.width;
}

void IGraphics::MeasureCarets(const IText& text, const char* str, TextCarets& out) const
{
  mFonts->Carets(text, utf8::Sanitize(str ? str : ""), out);
}

void IGraphics::DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend)
{
  if (!mCtx || !str || !*str)
    return;
  // Declared out here because s may point into it until the end of the method; text that is
  // already valid is used without a copy.
  std::string sanitized;
  std::string_view s = str;
  if (!utf8::IsValid(s))
  {
    sanitized = utf8::Sanitize(s);
    s = sanitized;
  }
  const ShapedText& shaped = mFonts->Shape(text, s);
  const FontCache::Extents e = mFonts->Measure(text, shaped);
  const IRECT box = PlaceText(text, e, bounds);
  // The y passed on is the baseline, which lies one ascent below the top of the box.
  if (DrawTextDirectly(text, s, shaped, box.L, box.T + e.ascent, blend))
    return;
  cairo_save(Ctx());
  if (text.mAngle != 0.f)
  {
    // Points meet these steps last to first: the centre of bounds moves to the origin, the text
    // turns, and the centre moves back. A positive angle turns clockwise, as y runs downwards.
    cairo_translate(Ctx(), bounds.MW(), bounds.MH());
    cairo_rotate(Ctx(), text.mAngle * kPi / 180.);
    cairo_translate(Ctx(), -bounds.MW(), -bounds.MH());
  }
  SetSource(Ctx(), text.mFGColor, blend);
  mFonts->Show(Ctx(), text, shaped, box.L, box.T + e.ascent);
  cairo_restore(Ctx());
}

// Draws unrotated text from masks in whole-pixel clip terms; false sends DrawText on to Cairo with
// the same shaped text.
bool IGraphics::DrawTextDirectly(const IText& text, std::string_view str, const ShapedText& shaped, float x, float y,
                                 const IBlend* blend)
{
  if (!mDirectFills || !mDirectTextEnabled || !mClip.box || text.mAngle != 0.f ||
      (blend && blend->mMethod != EBlend::Default))
    return false;
  const double s = GetTotalScale();
  // While the control's level is still unmade no control can have changed the matrix, so there is
  // nothing to ask Cairo.
  const bool cairoState = !mLazy.on || mLazy.control; // else the user space is the frame's own
  if (cairoState)
  {
    cairo_matrix_t m;
    cairo_get_matrix(mCtx, &m);
    if (m.xx != s || m.yy != s || m.xy != 0. || m.yx != 0. || m.x0 != 0. || m.y0 != 0.)
      return false; // a control moved or turned its user space
  }
  if (!mTextMasks)
    mTextMasks = std::make_unique<TextMasks>(*mFonts);
  const IColor& c = text.mFGColor;
  const double color[4] = {c.R / 255., c.G / 255., c.B / 255., c.A / 255. * Weight(blend)};
  const int clip[4] = {static_cast<int>(mClip.px.L), static_cast<int>(mClip.px.T), static_cast<int>(mClip.px.R),
                       static_cast<int>(mClip.px.B)};
  double end[2];
  if (!mTextMasks->Draw(text, str, shaped, x, y, GetTotalScale(), clip, *mBoxFill, color, end))
    return false;
  if (cairoState) // the current point where FontCache::Show leaves it
    cairo_move_to(mCtx, end[0], end[1]);
  return true;
}

bool IGraphics::DrawLineDirectly(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend,
                                 float thickness)
{
  // A butt-capped stroke of a straight line along an axis covers the box around it.
  const float half = 0.5f * thickness;
  // From (10, 20) to (50, 20) with thickness 2 the box is (10, 19, 50, 21). At scale 1 a line of
  // thickness 1 passes at y = 20.5 but not at y = 20, where its edges fall inside pixels.
  if (y1 == y2 && x1 != x2)
    return FillBoxDirectly(color, IRECT(std::min(x1, x2), y1 - half, std::max(x1, x2), y1 + half), blend);
  if (x1 == x2 && y1 != y2)
    return FillBoxDirectly(color, IRECT(x1 - half, std::min(y1, y2), x1 + half, std::max(y1, y2)), blend);
  // Slanted lines and those of no length are left to Cairo.
  return false;
}

bool IGraphics::LoadFont(const char* fontID, const char* resourceName)
{
  const IResource res = FindResource(resourceName);
  // A font already held under this ID counts as loaded even when the resource is not found.
  return fontID && (mFonts->Has(fontID) || (res && mFonts->Load(fontID, res.data, res.size)));
}

bool IGraphics::LoadFont(const char* fontID, const void* data, int dataSize)
{
  // The size is tested before the cast, which would turn a negative one into a huge count.
  return fontID && dataSize > 0 && mFonts->Load(fontID, data, static_cast<size_t>(dataSize));
}

// ---- SVG ----

ISVG IGraphics::LoadSVG(const char* resourceName, const char* units, float dpi)
{
  const IResource res = FindResource(resourceName);
  return res ? LoadSVGFromData(res.data, static_cast<int>(res.size), units, dpi) : ISVG();
}

ISVG IGraphics::LoadSVGFromData(const void* data, int dataSize, const char* units, float dpi)
{
  if (!data || dataSize <= 0 || !(dpi > 0.f))
    return ISVG();
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(static_cast<const guint8*>(data), static_cast<gsize>(dataSize), &error);
  if (!handle)
  {
    if (error)
      g_error_free(error);
    return ISVG();
  }
  // Takes over the one reference before any further return, so each exit below releases the
  // handle, and otherwise it lives as long as the last copy of the pointer.
  std::shared_ptr<RsvgHandle> shared(handle, [](RsvgHandle* h) { g_object_unref(h); });
  // Set before the size is asked for, because sizes written in physical units become pixels
  // through the dpi.
  rsvg_handle_set_dpi(handle, dpi);
  gdouble w = 0., h = 0.;
  // This fails when the document's size is not absolute, such as percentages; the view box then
  // supplies the size, and without one there is no image.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h))
  {
    gboolean hasW, hasH, hasViewBox;
    RsvgLength lw, lh;
    RsvgRectangle viewBox;
    rsvg_handle_get_intrinsic_dimensions(handle, &hasW, &lw, &hasH, &lh, &hasViewBox, &viewBox);
    if (!hasViewBox)
      return ISVG();
    w = viewBox.width;
    h = viewBox.height;
  }
  // Pixels at the given dpi into the units asked for.
  const std::string u = units ? units : "px";
  // At 96 dpi a width of 96 pixels is 72 pt, 1 in, 25.4 mm or 2.54 cm; any other unit name keeps
  // pixels.
  const double perPixel = u == "pt" ? 72. / dpi : u == "in" ? 1. / dpi : u == "mm" ? 25.4 / dpi
                          : u == "cm"                       ? 2.54 / dpi
                                                            : 1.;
  return ISVG(shared, static_cast<float>(w * perPixel), static_cast<float>(h * perPixel));
}

void IGraphics::DrawSVG(const ISVG& svg, const IRECT& bounds, const IBlend* blend)
{
  if (!mCtx || !svg.IsValid() || bounds.HasNoArea())
    return;
  const RsvgRectangle viewport{bounds.L, bounds.T, bounds.W(), bounds.H()};
  // Overlapping shapes inside the image must be faded or blended as one picture, so it is first
  // drawn into a group. Plain full-weight drawing avoids that extra surface.
  const bool group = blend && (blend->mMethod != EBlend::Default || Weight(blend) < 1.f);
  cairo_save(Ctx());
  cairo_rectangle(Ctx(), bounds.L, bounds.T, bounds.W(), bounds.H());
  cairo_clip(Ctx()); // also keeps the group, when there is one, as small as the image
  if (group)
    cairo_push_group(Ctx());
  rsvg_handle_render_document(svg.GetHandle(), Ctx(), &viewport, nullptr);
  if (group)
  {
    cairo_pop_group_to_source(Ctx());
    // Set after the group is popped, since popping brings back the state from before the push.
    cairo_set_operator(Ctx(), Operator(blend));
    cairo_paint_with_alpha(Ctx(), Weight(blend));
  }
  cairo_restore(Ctx());
}
} // namespace igraphics
} // namespace iplug
