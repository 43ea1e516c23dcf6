#pragma once
// Byte-for-byte comparisons of editor images (for drawing that must give Cairo's own pixels).
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>

#include "IGraphics.h"

namespace graphics_test
{
using iplug::igraphics::IGraphics;

// Two images of one size equal byte for byte; else the first pixel that differs.
inline ::testing::AssertionResult SameImages(cairo_surface_t* a, cairo_surface_t* b)
{
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
  if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b))
    return ::testing::AssertionFailure() << "the sizes differ";
  for (int y = 0; y < h; ++y)
  {
    const auto* ra = cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a);
    const auto* rb = cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b);
    for (int x = 0; x < w; ++x)
      if (std::memcmp(ra + 4 * x, rb + 4 * x, 4) != 0)
        return ::testing::AssertionFailure() << "they differ at pixel (" << x << ", " << y << ")";
  }
  return ::testing::AssertionSuccess();
}

// The backing image is what Cairo alone draws of the whole editor (into an image of its own).
inline ::testing::AssertionResult SameAsCairoAlone(IGraphics& g)
{
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, g.WindowWidthPixels(), g.WindowHeightPixels());
  cairo_t* cr = cairo_create(s);
  g.DrawInto(cr);
  cairo_destroy(cr);
  ::testing::AssertionResult same = SameImages(g.GetSurface(), s);
  cairo_surface_destroy(s);
  return same;
}
} // namespace graphics_test
