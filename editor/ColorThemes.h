#pragma once
// The six colour themes and the accent colour taken from a host track's colour.
#include <optional>

#include "IGraphicsStructs.h"

namespace skelvane
{
struct ColorTheme
{
  const char* name; // as the settings menu shows it
  int r, g, b;
};

inline constexpr int kNumColorThemes = 6;
inline constexpr int kDawColorTheme = 5; // follows the host track's colour; also the default

inline constexpr ColorTheme kColorThemes[kNumColorThemes] = {
  {"Green", 21, 232, 121}, {"Red", 233, 21, 90},    {"Orange", 255, 122, 0},
  {"Blue", 0, 184, 255},   {"Purple", 134, 0, 255}, {"DAW color", 21, 232, 121}, // without a track colour
};

// The accent of a theme index; an index outside 0..5 counts as 0 (Green).
iplug::igraphics::IColor ThemeAccent(int themeIndex, int alpha);

// A track colour made into an accent: all three channels scaled alike so that the Rec. 709 luma lies
// in 47..200 (each channel clamped to 0..255). Nothing for black or nearly black (luma below 1).
std::optional<iplug::igraphics::IColor> TrackColorAccent(int r, int g, int b, int alpha);
} // namespace skelvane
