/*
 * Filters text in one pass over its bytes, so CR LF becomes two spaces.
 */
#include "OneLineText.h"

namespace hollowmere
{
std::string OneLineText(std::string_view text)
{
  std::string out;
  out.reserve(text.size());
  for (const char c : text)
  {
    // Where char is signed, UTF-8 bytes are negative and would fail the 0x20 test.
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\r' || byte == '\n')
      out.push_back(' ');
    else if (byte >= 0x20 && byte != 0x7F)
      out.push_back(c);
  }
  return out;
}
} // namespace hollowmere
