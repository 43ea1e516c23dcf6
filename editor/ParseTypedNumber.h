#pragma once
// The lenient number grammar of typed values: blanks, an optional sign ("-", "+" or U+2212), digits
// with '.' or ',' as the decimal separator; anything after the number is ignored.
#include <cstddef>
#include <optional>

namespace skelvane
{
std::optional<double> ParseTypedNumber(const char* text, size_t length);
} // namespace skelvane
