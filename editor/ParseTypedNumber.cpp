/*
 * Reads a number from the front of a text in one left-to-right pass, comparing bytes itself, so
 * the locale plays no part and no terminator is needed.
 */
#include "ParseTypedNumber.h"

#include <cstring>

namespace skelvane
{
namespace
{
bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

std::optional<double> ParseTypedNumber(const char* text, size_t length)
{
  if (!text)
    return std::nullopt;
  size_t i = 0;
  while (i < length && IsBlank(text[i]))
    ++i;
  double sign = 1.;
  // U+2212 is three bytes in UTF-8. The blanks stop at length, so the unsigned difference cannot
  // wrap.
  if (length - i >= 3 && std::memcmp(text + i, "\xE2\x88\x92", 3) == 0)
  {
    sign = -1.;
    i += 3;
  }
  else if (i < length && (text[i] == '-' || text[i] == '+'))
  {
    sign = text[i] == '-' ? -1. : 1.;
    ++i;
  }
  double value = 0.;
  double weight = 0.1;
  bool inFraction = false;
  bool anyDigit = false;
  for (; i < length; ++i)
  {
    const char c = text[i];
    if (c == '.' || c == ',')
    {
      // A second separator ends the number: "1,234.5" gives 1.234.
      if (inFraction)
        break;
      inFraction = true;
    }
    else if (c >= '0' && c <= '9')
    {
      anyDigit = true;
      if (inFraction)
      {
        value += (c - '0') * weight;
        weight *= 0.1;
      }
      else
        value = value * 10. + (c - '0');
    }
    else
      break;
  }
  // A lone sign or separator is no number, but ".5" is.
  if (!anyDigit)
    return std::nullopt;
  return value * sign;
}
} // namespace skelvane
