#pragma once
// Standard base64 (RFC 4648 section 4): "A-Z a-z 0-9 + /" with "=" padding and no line breaks.
#include <cstdint>
#include <string>
#include <vector>

namespace hollowmere
{
std::string EncodeBase64(const std::vector<uint8_t>& bytes);

// Strict: the length must be a multiple of 4, only the last group may be padded, and any other
// character (whitespace, line breaks, "-" and "_", a misplaced "=") fails. Bits a padded group leaves
// over are ignored. bytes is cleared first and meaningless on false.
bool DecodeBase64(const std::string& text, std::vector<uint8_t>& bytes);
} // namespace hollowmere
