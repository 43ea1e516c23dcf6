#pragma once
// Numbers as text with "." as the decimal point, whatever locale the host has set for the process or
// the thread: every number that is shown, typed, stored or read goes through here, never through
// printf, strtod or streams. Knows no framework and no plug-in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace numbers
{
// value with exactly `decimals` digits after the point (0 gives no point), rounded to nearest.
// decimals is clamped to 0..17.
std::string FormatFixed(double value, int decimals);

// The shortest text that reads back as exactly this value ("inf", "-inf" or "nan" when not finite).
std::string FormatShortest(double value);

std::string FormatInteger(int64_t value);

// The same texts written into [first, last) without allocating: the end of the text, or null when it
// does not fit (nothing useful is left in the buffer then).
char* WriteFixed(char* first, char* last, double value, int decimals);
char* WriteInteger(char* first, char* last, int64_t value);

struct ParsedNumber
{
  double value = 0.;
  size_t length = 0; // bytes of text that the number took
};

// A decimal number at the start of text: an optional "-", digits with an optional "." and fraction
// (at least one digit on either side), and an optional exponent ("e" or "E", an optional sign and
// digits; an "e" without digits is not taken). Nothing else is accepted: no blanks, no "+", no hex, no
// "inf" or "nan". Beyond the double range the value is an infinity, below it 0 or a subnormal.
std::optional<ParsedNumber> ParseDecimalPrefix(std::string_view text);
} // namespace numbers
