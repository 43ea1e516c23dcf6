/*
 * Writes and reads numbers with a point as the decimal sign, whatever locale the process has set.
 * The Format functions wrap to_chars around stack buffers, while reading first measures the number
 * with ScanDecimal and then converts just that part.
 */
#include "LocaleFreeNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace numbers
{
namespace
{
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A pos at the end of text gives 0, so callers may pass the position after a final point.
size_t DigitsFrom(std::string_view text, size_t pos)
{
  size_t end = pos;
  while (end < text.size() && IsDigit(text[end]))
    ++end;
  return end - pos;
}

// The length of the decimal number at the start of text, 0 when there is none.
size_t ScanDecimal(std::string_view text)
{
  size_t pos = !text.empty() && text[0] == '-' ? 1 : 0;
  const size_t integer = DigitsFrom(text, pos);
  pos += integer;
  size_t fraction = 0;
  if (pos < text.size() && text[pos] == '.')
  {
    fraction = DigitsFrom(text, pos + 1);
    // A point counts if digits stand on either side: "5." and ".5" both have length 2, while "."
    // alone gives 0.
    if (integer > 0 || fraction > 0)
      pos += 1 + fraction;
  }
  if (integer == 0 && fraction == 0)
    return 0;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E'))
  {
    size_t sign = pos + 1 < text.size() && (text[pos + 1] == '+' || text[pos + 1] == '-') ? 1 : 0;
    // An exponent without digits is left out: "1e+" has length 1, "1e+5x" has length 4.
    if (const size_t exponent = DigitsFrom(text, pos + 1 + sign); exponent > 0)
      pos += 1 + sign + exponent;
  }
  return pos;
}

locale_t CLocale()
{
  // Made once on first use and kept for the life of the process.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return locale;
}
} // namespace

char* WriteFixed(char* first, char* last, double value, int decimals)
{
  // No terminator is written; the returned end marks the length, and null means the buffer was too
  // small.
  const auto [end, ec] = std::to_chars(first, last, value, std::chars_format::fixed, std::clamp(decimals, 0, 17));
  return ec == std::errc() ? end : nullptr;
}

char* WriteInteger(char* first, char* last, int64_t value)
{
  const auto [end, ec] = std::to_chars(first, last, value);
  return ec == std::errc() ? end : nullptr;
}

std::string FormatFixed(double value, int decimals)
{
  // The largest double takes 309 digits, so sign, point and 17 decimals bring it to 328
  // characters.
  char text[400]; // the longest fixed text of a double with 17 decimals fits
  char* end = WriteFixed(text, text + sizeof(text), value, decimals);
  return end ? std::string(text, static_cast<size_t>(end - text)) : std::string();
}

std::string FormatShortest(double value)
{
  char text[64];
  // Without a precision, to_chars picks the shortest text that reads back as the same double.
  const auto [end, ec] = std::to_chars(text, text + sizeof(text), value);
  return ec == std::errc() ? std::string(text, end) : std::string();
}

std::string FormatInteger(int64_t value)
{
  char text[24];
  char* end = WriteInteger(text, text + sizeof(text), value);
  return end ? std::string(text, static_cast<size_t>(end - text)) : std::string();
}

std::optional<ParsedNumber> ParseDecimalPrefix(std::string_view text)
{
  const size_t length = ScanDecimal(text);
  if (length == 0)
    return std::nullopt;
  // strtod in the "C" locale keeps its overflow and underflow results, which from_chars refuses.
  const std::string digits(text.substr(0, length));
  // The copy supplies the terminator that strtod_l needs and stops it from reading further: "0x10"
  // is cut to "0" and not taken as hexadecimal.
  return ParsedNumber{strtod_l(digits.c_str(), nullptr, CLocale()), length};
}
} // namespace numbers
