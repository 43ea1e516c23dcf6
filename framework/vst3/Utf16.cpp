#include "Utf16.h"

#include <algorithm>

namespace iplug
{
namespace
{
void AppendUtf8(char32_t cp, std::string& out)
{
  if (cp < 0x80)
    out += static_cast<char>(cp);
  else if (cp < 0x800)
  {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  else if (cp < 0x10000)
  {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  else
  {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one character at text[i]; advances i; U+FFFD for a malformed sequence.
char32_t DecodeUtf8(const std::string& text, size_t& i)
{
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  int extra = lead < 0x80           ? 0
              : (lead >> 5) == 0x6  ? 1
              : (lead >> 4) == 0xE  ? 2
              : (lead >> 3) == 0x1E ? 3
                                    : -1;
  if (extra < 0)
  {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k)
  {
    if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80)
    {
      i += k;
      return 0xFFFD;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0xFFFD;
  return cp;
}
} // namespace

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
      const char32_t low = (maxChars < 0 || i + 1 < maxChars) ? static_cast<char16_t>(text[i + 1]) : 0;
      if (low < 0xDC00 || low > 0xDFFF)
        return false;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    }
    else if (cp >= 0xDC00 && cp <= 0xDFFF)
      return false;
    AppendUtf8(cp, result);
  }
  out = std::move(result);
  return true;
}

std::u16string Utf8ToUtf16(const std::string& text)
{
  std::u16string out;
  for (size_t i = 0; i < text.size();)
  {
    const char32_t cp = DecodeUtf8(text, i);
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
  size_t n = std::min(wide.size(), static_cast<size_t>(capacity - 1));
  if (n > 0 && n < wide.size() && wide[n - 1] >= 0xD800 && wide[n - 1] <= 0xDBFF)
    --n; // never split a surrogate pair
  for (size_t i = 0; i < n; ++i)
    dest[i] = static_cast<Steinberg::char16>(wide[i]);
  dest[n] = 0;
}
} // namespace iplug
