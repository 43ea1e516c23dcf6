/*
 * Paints solid boxes and masked shapes straight into the memory of a Cairo image surface.
 * SetTarget wraps the surface's pixels in a pixman image, which Fill and Composite then draw on;
 * with no target set, both return at once. Both turn the colour into premultiplied form with
 * Convert and take blending sources from the small store behind Solid, while an opaque Fill
 * bypasses blending and writes the pixel value itself.
 */
#include "detail/BoxFill.h"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>

namespace iplug
{
namespace igraphics
{
namespace
{
// Cairo's conversion of a colour component in 0..1 to 16 bits.
uint16_t ToShort(double v) { return static_cast<uint16_t>(v * 65535. + 0.5); }
} // namespace

BoxFill::~BoxFill()
{
  // Releases the wrapper image. The surface holds no reference from here, so it must outlive its
  // time as the target.
  SetTarget(nullptr);
  for (SolidEntry& e : mSolids)
    if (e.image)
      pixman_image_unref(e.image);
}

void BoxFill::SetTarget(cairo_surface_t* surface)
{
  if (surface == mSurface)
    return;
  if (mTarget)
    pixman_image_unref(mTarget);
  mTarget = nullptr;
  mSurface = surface;
  if (!surface)
    return;
  // Finishes Cairo's pending drawing, so that the memory is up to date before pixman touches it.
  cairo_surface_flush(surface);
  mTarget = pixman_image_create_bits(PIXMAN_a8r8g8b8, cairo_image_surface_get_width(surface),
                                     cairo_image_surface_get_height(surface),
                                     reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface)),
                                     cairo_image_surface_get_stride(surface));
}

pixman_image_t* BoxFill::Solid(uint32_t pixel, const uint16_t (&shorts)[4])
{
  for (const SolidEntry& e : mSolids)
    if (e.image && e.pixel == pixel)
      return e.image;
  // Slots are reused in turn, so a returned image serves the call at hand; the caller neither
  // keeps nor releases it.
  SolidEntry& e = mSolids[mNextSolid];
  mNextSolid = (mNextSolid + 1) % mSolids.size();
  if (e.image)
    pixman_image_unref(e.image);
  const pixman_color_t color{shorts[0], shorts[1], shorts[2], shorts[3]};
  e.image = pixman_image_create_solid_fill(&color);
  e.pixel = pixel;
  return e.image;
}

uint32_t BoxFill::Convert(double red, double green, double blue, double alpha, uint16_t (&shorts)[4])
{
  // As cairo_set_source_rgba: clamped, premultiplied in 16 bits; pixman keeps the high 8 of each.
  alpha = std::clamp(alpha, 0., 1.);
  // Half-transparent full red gives 1 * 0.5 * 65535 + 0.5 = 32768 (0x8000), whose high byte puts
  // 0x80 in the pixel.
  shorts[0] = ToShort(std::clamp(red, 0., 1.) * alpha);
  shorts[1] = ToShort(std::clamp(green, 0., 1.) * alpha);
  shorts[2] = ToShort(std::clamp(blue, 0., 1.) * alpha);
  shorts[3] = ToShort(alpha);
  return static_cast<uint32_t>(shorts[3] >> 8) << 24 | static_cast<uint32_t>(shorts[0] >> 8) << 16 |
         static_cast<uint32_t>(shorts[1] & 0xFF00) | static_cast<uint32_t>(shorts[2] >> 8);
}

void BoxFill::Fill(double red, double green, double blue, double alpha, int x, int y, int w, int h)
{
  if (!mTarget || w <= 0 || h <= 0)
    return;
  uint16_t shorts[4];
  const uint32_t pixel = Convert(red, green, blue, alpha, shorts);
  if (shorts[3] < 0x100) // nothing shows: Cairo draws nothing either
    return;
  if (shorts[3] >= 0xFF00) // opaque: OVER is SOURCE
  {
    // pixman_fill counts the stride in 32-bit words and Cairo in bytes, hence the division by 4.
    pixman_fill(reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(mSurface)),
                cairo_image_surface_get_stride(mSurface) / 4, 32, x, y, w, h, pixel);
    return;
  }
  pixman_image_composite32(PIXMAN_OP_OVER, Solid(pixel, shorts), nullptr, mTarget, 0, 0, 0, 0, x, y, w, h);
}

void BoxFill::Composite(double red, double green, double blue, double alpha, pixman_image_t* mask, int maskX,
                        int maskY, int x, int y, int w, int h)
{
  if (!mTarget || !mask || w <= 0 || h <= 0)
    return;
  uint16_t shorts[4];
  const uint32_t pixel = Convert(red, green, blue, alpha, shorts);
  if (shorts[3] < 0x100)
    return;
  pixman_image_composite32(PIXMAN_OP_OVER, Solid(pixel, shorts), mask, mTarget, 0, 0, maskX, maskY, x, y, w, h);
}
} // namespace igraphics
} // namespace iplug
