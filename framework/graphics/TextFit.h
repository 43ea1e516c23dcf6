#pragma once
// Fitting a one-line text into a width: a text that does not fit loses whole characters from its end
// and ends in "…" (U+2026).
#include <string>
#include <string_view>

#include "IText.h"

namespace iplug
{
namespace igraphics
{
class IGraphics;

inline constexpr const char* kEllipsis = "\xE2\x80\xA6";

// str itself when its measured width is within width; otherwise the longest start of whole characters
// of str that fits with "…" after it, or "…" alone when no character fits.
std::string FitTextToWidth(const IGraphics& g, const IText& text, std::string_view str, float width);
} // namespace igraphics
} // namespace iplug
