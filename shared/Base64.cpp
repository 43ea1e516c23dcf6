/*
 * Converts bytes to base64 text and back, taking three bytes or four characters at a time through
 * a 24-bit group held in bits.
 */
#include "Base64.h"

namespace hollowmere
{
namespace
{
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet; -1 marks a character outside it, including "=".
int SextetOf(char c)
{
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return -1;
}
} // namespace

std::string EncodeBase64(const std::vector<uint8_t>& bytes)
{
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3)
  {
    // Missing bytes stay zero in bits: the single byte 0x4D gives 0x4D0000, sextets 19 and 16,
    // hence "TQ==".
    const size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
    uint32_t bits = uint32_t(bytes[i]) << 16;
    if (n > 1)
      bits |= uint32_t(bytes[i + 1]) << 8;
    if (n > 2)
      bits |= bytes[i + 2];
    text += kAlphabet[(bits >> 18) & 63];
    text += kAlphabet[(bits >> 12) & 63];
    text += n > 1 ? kAlphabet[(bits >> 6) & 63] : '=';
    text += n > 2 ? kAlphabet[bits & 63] : '=';
  }
  return text;
}

bool DecodeBase64(const std::string& text, std::vector<uint8_t>& bytes)
{
  bytes.clear();
  if (text.size() % 4 != 0)
    return false;
  bytes.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4)
  {
    const bool last = i + 4 == text.size();
    int padding = 0;
    // Padding is recognised only here; any other "=" reaches SextetOf and fails, as in "T=Q=".
    if (last && text[i + 3] == '=')
      padding = text[i + 2] == '=' ? 2 : 1;
    uint32_t bits = 0;
    for (int k = 0; k < 4; ++k)
    {
      const int sextet = k < 4 - padding ? SextetOf(text[i + k]) : 0;
      if (sextet < 0)
        return false;
      bits = bits << 6 | uint32_t(sextet);
    }
    // A group yields 3 - padding bytes, so "TQ==" gives back just 0x4D.
    bytes.push_back(uint8_t(bits >> 16));
    if (padding < 2)
      bytes.push_back(uint8_t(bits >> 8));
    if (padding < 1)
      bytes.push_back(uint8_t(bits));
  }
  return true;
}
} // namespace hollowmere
