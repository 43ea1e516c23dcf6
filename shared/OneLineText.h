#pragma once
// The one rule for names that are typed, shown and stored on one line.
#include <string>
#include <string_view>

namespace hollowmere
{
// text with every CR and LF turned into a space and every other control character (C0 and DEL) dropped;
// all other bytes, UTF-8 sequences included, stay. Applying it again changes nothing.
std::string OneLineText(std::string_view text);
} // namespace hollowmere
