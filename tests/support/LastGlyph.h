#pragma once
// The last glyph of a text drawn light on dark: found in a picture through a test of its pixels, so
// that an off-screen drawing and a window's screenshot are looked at alike.
#include <functional>

namespace skelvane_test
{
// Its pixel columns (right < 0: no ink at all) and how many pixel rows hold its ink.
struct LastGlyph
{
  int left = -1, right = -1, rows = 0;
};

// Searches the pixel box x0 <= x < x1, y0 <= y < y1 from its right edge: the rightmost ink, back to the
// first column without ink before it.
inline LastGlyph FindLastGlyph(int x0, int y0, int x1, int y1, const std::function<bool(int x, int y)>& ink)
{
  const auto column = [&](int x)
  {
    for (int y = y0; y < y1; ++y)
      if (ink(x, y))
        return true;
    return false;
  };
  LastGlyph glyph;
  int x = x1 - 1;
  while (x >= x0 && !column(x))
    --x;
  if (x < x0)
    return glyph;
  glyph.right = x;
  while (x > x0 && column(x - 1))
    --x;
  glyph.left = x;
  for (int y = y0; y < y1; ++y)
    for (int c = glyph.left; c <= glyph.right; ++c)
      if (ink(c, y))
      {
        ++glyph.rows;
        break;
      }
  return glyph;
}
} // namespace skelvane_test
