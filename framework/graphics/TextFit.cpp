#include "TextFit.h"

#include <vector>

#include "IGraphics.h"

namespace iplug
{
namespace igraphics
{
namespace
{
float Width(const IGraphics& g, const IText& text, const std::string& str)
{
  IRECT box;
  return g.MeasureText(text, str.c_str(), box);
}

// Byte offsets at which the characters of str start.
std::vector<size_t> CharacterStarts(std::string_view str)
{
  std::vector<size_t> starts;
  for (size_t i = 0; i < str.size(); ++i)
    if ((static_cast<unsigned char>(str[i]) & 0xC0) != 0x80)
      starts.push_back(i);
  return starts;
}
} // namespace

std::string FitTextToWidth(const IGraphics& g, const IText& text, std::string_view str, float width)
{
  const std::string whole(str);
  if (width >= Width(g, text, whole))
    return whole;
  // Found by halving (widths grow with the length), so that a long text costs a few measurements
  // instead of one per character.
  const std::vector<size_t> starts = CharacterStarts(str); // starts[k]: the length of the first k characters
  size_t fits = 0, tooLong = starts.size();                // counts of characters
  while (tooLong - fits > 1)
  {
    const size_t mid = fits + (tooLong - fits) / 2;
    if (width >= Width(g, text, whole.substr(0, starts[mid]) + kEllipsis))
      fits = mid;
    else
      tooLong = mid;
  }
  return whole.substr(0, fits > 0 ? starts[fits] : 0) + kEllipsis;
}
} // namespace igraphics
} // namespace iplug
