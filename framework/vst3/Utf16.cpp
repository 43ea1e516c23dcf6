/*
 * Converts text one code point at a time, joining and splitting surrogate pairs here and leaving
 * the UTF-8 side to utf8::Append and utf8::Decode. The buffer overload converts the whole text
 * first and then cuts it to fit.
 */
#include "Utf16.h"

#include <algorithm>

#include "Utf8.h"

namespace iplug
{

bool Utf16ToUtf8(const Steinberg::char16* text, std::string& out, int maxChars)
{
  out.clear();
  if (!text)
    return true;
  std::string result;
  for (int i = 0; (maxChars < 0 || i < maxChars) && text[i] != 0; ++i)
  {
    char32_t cp = static_cast<char16_t>(text[i]);
    if (cp >= 0xD800 && cp <= 0xDBFF)
    {
      // Without a limit the next unit is at worst the terminator, which fails the range test
      // below.
      const char32_t low = (maxChars < 0 || i + 1 < maxChars) ? static_cast<char16_t>(text[i + 1]) : 0;
      if (low < 0xDC00 || low > 0xDFFF)
        return false;
      // For example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    }
    else if (cp >= 0xDC00 && cp <= 0xDFFF)
      return false;
    utf8::Append(result, cp);
  }
  out = std::move(result);
  return true;
}

std::u16string Utf8ToUtf16(const std::string& text)
{
  std::u16string out;
  for (size_t i = 0; i < text.size();)
  {
    const char32_t cp = utf8::Decode(text, i);
    if (cp >= 0x10000)
    {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    else
      out += static_cast<char16_t>(cp);
  }
  return out;
}

void Utf8ToUtf16(const char* text, Steinberg::char16* dest, int capacity)
{
  if (!dest || capacity <= 0)
    return;
  const std::u16string wide = Utf8ToUtf16(std::string(text ? text : ""));
  // One unit is kept for the terminator. With capacity 3 and a letter followed by a pair, n starts
  // at 2 and drops to 1.
  size_t n = std::min(wide.size(), static_cast<size_t>(capacity - 1));
  if (n > 0 && n < wide.size() && wide[n - 1] >= 0xD800 && wide[n - 1] <= 0xDBFF)
    --n; // never split a surrogate pair
  for (size_t i = 0; i < n; ++i)
    dest[i] = static_cast<Steinberg::char16>(wide[i]);
  dest[n] = 0;
}
} // namespace iplug
