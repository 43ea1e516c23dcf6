/*
 * Turns a theme index or a host track's colour into an accent colour with the caller's alpha.
 */
#include "ColorThemes.h"

#include <algorithm>

namespace skelvane
{
using iplug::igraphics::IColor;

IColor ThemeAccent(int themeIndex, int alpha)
{
  // Cast to unsigned, a negative index becomes huge and fails the same test.
  const unsigned index = static_cast<unsigned>(themeIndex) < kNumColorThemes ? static_cast<unsigned>(themeIndex) : 0u;
  const ColorTheme& theme = kColorThemes[index];
  return IColor(alpha, theme.r, theme.g, theme.b);
}

std::optional<IColor> TrackColorAccent(int r, int g, int b, int alpha)
{
  const float luma = 0.2126f * static_cast<float>(r) + 0.7152f * static_cast<float>(g) + 0.0722f * static_cast<float>(b);
  // Also keeps zero out of the division below.
  if (!(luma >= 1.f))
    return std::nullopt;
  // Luma 20 gives 2.35, luma 250 gives 0.8.
  const float factor = luma < 47.f ? 47.f / luma : luma > 200.f ? 200.f / luma : 1.f;
  const auto scaled = [factor](int c) { return static_cast<int>(std::clamp(static_cast<float>(c) * factor, 0.f, 255.f)); };
  return IColor(alpha, scaled(r), scaled(g), scaled(b));
}
} // namespace skelvane
