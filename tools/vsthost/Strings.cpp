/*
 * Converts between the UTF-16 strings of VST3 and UTF-8, and turns fixed-size text fields and
 * class ids into std::string. Both directions go through whole code points, and malformed input
 * becomes U+FFFD instead of failing, so a conversion always yields well-formed text.
 */
#include "vsthost/Strings.h"

#include <cstdio>
#include <cstring>

namespace vsthost {
namespace {

// Takes a valid code point and emits one to four bytes, six payload bits in each byte after the
// first: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one code point at text[i], advancing i; malformed input gives U+FFFD.
char32_t DecodeUtf8(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  // Rejects stray continuation bytes, and leads above F4, which could only encode values past
  // U+10FFFF. One byte has been consumed, so the caller's loop still advances.
  if (extra < 0 || lead > 0xF4) return 0xFFFD;
  // Keeps only the payload bits of the lead: the mask is 0x1F, 0x0F or 0x07 for one, two or three
  // further bytes.
  char32_t c = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so decoding resumes there and a valid character after a
    // truncated sequence survives.
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // The minimum per length refuses overlong forms: C0 80 decodes to 0, below the 0x80 that two
  // bytes must reach. Encoded surrogates are refused as well.
  if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0xFFFD;
  return c;
}

}  // namespace

std::string ToUtf8(const Steinberg::char16* text, std::size_t maxUnits) {
  std::string out;
  for (std::size_t i = 0; i < maxUnits && text[i] != 0; ++i) {
    char32_t c = static_cast<char16_t>(text[i]);
    // A high surrogate followed by a low one forms a single code point: D83D DE00 gives 0x10000 +
    // 0xF400 + 0x200 = U+1F600. A high surrogate in the last permitted unit counts as unpaired.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < maxUnits && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(text[++i]) - 0xDC00);
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::string ToUtf8(const Steinberg::Vst::String128 text) { return ToUtf8(text, 128); }

std::u16string ToUtf16(std::string_view utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = DecodeUtf8(utf8, i);
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

void CopyToString128(std::string_view utf8, Steinberg::Vst::String128 out) {
  const std::u16string text = ToUtf16(utf8);
  // At most 127 units, leaving the last of the 128 for the terminator.
  std::size_t n = text.size() < 127 ? text.size() : 127;
  if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] < 0xDC00) --n;  // never split a pair
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<Steinberg::char16>(text[i]);
  out[n] = 0;
}

// A field filled to its full size may have no terminator, so the length is bounded by size.
std::string FieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

std::string UidText(const Steinberg::TUID uid) {
  const Steinberg::FUID id = Steinberg::FUID::fromTUID(uid);
  // Four words of eight digits each, plus the terminator.
  char text[33];
  std::snprintf(text, sizeof text, "%08X%08X%08X%08X", id.getLong1(), id.getLong2(), id.getLong3(),
                id.getLong4());
  return text;
}

bool SameUid(const Steinberg::TUID a, const Steinberg::TUID b) {
  const Steinberg::FUID x = Steinberg::FUID::fromTUID(a);
  const Steinberg::FUID y = Steinberg::FUID::fromTUID(b);
  return x.getLong1() == y.getLong1() && x.getLong2() == y.getLong2() && x.getLong3() == y.getLong3() &&
         x.getLong4() == y.getLong4();
}

}  // namespace vsthost
