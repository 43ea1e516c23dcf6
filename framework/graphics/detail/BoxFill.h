#pragma once
// Solid fills of whole-pixel boxes of an ARGB32 image surface, made straight through pixman the way
// Cairo's image backend makes them (the colour converted as cairo_set_source_rgba converts it, OVER,
// an opaque colour written as it is), without Cairo's path, clip and compositor machinery: a frame's
// small fills then cost a fraction of their time. The pixels are the same as Cairo's. [ui-thread]
#include <array>
#include <cstddef>
#include <cstdint>

typedef struct _cairo_surface cairo_surface_t;
typedef union pixman_image pixman_image_t;

namespace iplug
{
namespace igraphics
{
class BoxFill
{
public:
  BoxFill() = default;
  ~BoxFill();
  BoxFill(const BoxFill&) = delete;
  BoxFill& operator=(const BoxFill&) = delete;

  // The image filled from now on (an ARGB32 image surface, or null); the previous one is let go.
  void SetTarget(cairo_surface_t* surface);
  // Fills the box (x, y, w, h) of the target, already inside it, with a colour given as to
  // cairo_set_source_rgba (components 0..1, clamped; not premultiplied).
  void Fill(double red, double green, double blue, double alpha, int x, int y, int w, int h);
  // Composites the colour through the mask (an a8 image, from its pixel (maskX, maskY)) onto the box
  // (x, y, w, h) of the target, already inside it, with OVER, as Cairo draws glyphs.
  void Composite(double red, double green, double blue, double alpha, pixman_image_t* mask, int maskX, int maskY,
                 int x, int y, int w, int h);

private:
  pixman_image_t* Solid(uint32_t pixel, const uint16_t (&shorts)[4]);
  // The colour as cairo_set_source_rgba keeps it: premultiplied 16-bit components and their pixel.
  static uint32_t Convert(double red, double green, double blue, double alpha, uint16_t (&shorts)[4]);

  cairo_surface_t* mSurface = nullptr;
  pixman_image_t* mTarget = nullptr;
  struct SolidEntry
  {
    uint32_t pixel = 0;
    pixman_image_t* image = nullptr;
  };
  std::array<SolidEntry, 8> mSolids{}; // the frame's few colours
  size_t mNextSolid = 0;
};
} // namespace igraphics
} // namespace iplug
