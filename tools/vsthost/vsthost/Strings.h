// Text and class-id helpers for the host: UTF-8 <-> UTF-16 and FUIDs compared by their four words.
#pragma once

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/vsttypes.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace vsthost {

// UTF-16 text of at most maxUnits code units, up to its first NUL; lone surrogates become U+FFFD.
std::string ToUtf8(const Steinberg::char16* text, std::size_t maxUnits);
std::string ToUtf8(const Steinberg::Vst::String128 text);

std::u16string ToUtf16(std::string_view utf8);
// Copies the text into a String128, truncated to fit, always NUL-terminated.
void CopyToString128(std::string_view utf8, Steinberg::Vst::String128 out);

// A fixed-size char field that a plug-in filled, which need not be NUL-terminated.
std::string FieldText(const char* field, std::size_t size);

// 32 hexadecimal digits: the four 32-bit words of the id.
std::string UidText(const Steinberg::TUID uid);
bool SameUid(const Steinberg::TUID a, const Steinberg::TUID b);

}  // namespace vsthost
