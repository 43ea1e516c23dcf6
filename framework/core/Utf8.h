#pragma once
// UTF-8 helpers: validation, decoding and encoding of code points, character steps. Byte offsets
// always fall on character starts.
#include <cstddef>
#include <string>
#include <string_view>

namespace iplug
{
namespace utf8
{
// Length of the valid sequence starting at s[i], 0 when it is not valid UTF-8.
inline size_t SequenceLength(std::string_view s, size_t i)
{
  const auto c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size())
    return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
      return 0;
  const auto c1 = static_cast<unsigned char>(n > 1 ? s[i + 1] : 0);
  if ((n == 2 && c < 0xC2) || (n == 3 && c == 0xE0 && c1 < 0xA0) || (n == 3 && c == 0xED && c1 >= 0xA0) ||
      (n == 4 && c == 0xF0 && c1 < 0x90) || (n == 4 && (c > 0xF4 || (c == 0xF4 && c1 >= 0x90))))
    return 0; // overlong forms, surrogates, beyond U+10FFFF
  return n;
}

// Decodes the character at s[i] and moves i past it; an invalid byte gives U+FFFD and moves one byte.
inline char32_t Decode(std::string_view s, size_t& i)
{
  const size_t n = SequenceLength(s, i);
  if (n == 0)
  {
    ++i;
    return 0xFFFD;
  }
  const auto byte = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k])); };
  char32_t cp = n == 1 ? byte(0) : byte(0) & (0x7F >> n);
  for (size_t k = 1; k < n; ++k)
    cp = (cp << 6) | (byte(k) & 0x3F);
  i += n;
  return cp;
}

// Appends a code point; surrogates and values beyond U+10FFFF append nothing.
inline void Append(std::string& out, char32_t c)
{
  if (c < 0x80)
    out += static_cast<char>(c);
  else if (c < 0x800)
  {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  else if (c < 0x10000)
  {
    if (c >= 0xD800 && c <= 0xDFFF)
      return;
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  else if (c <= 0x10FFFF)
  {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The text with every invalid byte replaced by U+FFFD (Cairo refuses invalid UTF-8).
inline std::string Sanitize(std::string_view s)
{
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();)
  {
    const size_t n = SequenceLength(s, i);
    if (n == 0)
    {
      out += "\xEF\xBF\xBD";
      ++i;
    }
    else
    {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

inline bool IsValid(std::string_view s)
{
  for (size_t i = 0; i < s.size();)
  {
    const size_t n = SequenceLength(s, i);
    if (n == 0)
      return false;
    i += n;
  }
  return true;
}

// Number of characters of valid UTF-8 text.
inline size_t CountChars(std::string_view s)
{
  size_t n = 0;
  for (unsigned char c : s)
    n += (c & 0xC0) != 0x80;
  return n;
}

// Start of the character before byte offset i (0 at the start).
inline size_t Prev(std::string_view s, size_t i)
{
  if (i == 0)
    return 0;
  --i;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
    --i;
  return i;
}

// Start of the character after the one at byte offset i (the size at the end).
inline size_t Next(std::string_view s, size_t i)
{
  if (i >= s.size())
    return s.size();
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
    ++i;
  return i;
}
} // namespace utf8
} // namespace iplug
