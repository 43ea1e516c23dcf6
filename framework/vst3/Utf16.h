#pragma once
// UTF-8 <-> UTF-16 conversion for the SDK's TChar strings (char16_t on Linux).
#include <string>

#include "pluginterfaces/base/ftypes.h"

namespace iplug
{
// Converts a NUL-terminated UTF-16 text (at most maxChars units when maxChars >= 0). Returns false
// and leaves out empty for text that is not valid UTF-16 (a lone surrogate).
bool Utf16ToUtf8(const Steinberg::char16* text, std::string& out, int maxChars = -1);
// Writes text as UTF-16 into dest (capacity units including the terminator); invalid UTF-8 bytes
// become U+FFFD and text that does not fit is cut at a character boundary.
void Utf8ToUtf16(const char* text, Steinberg::char16* dest, int capacity);
std::u16string Utf8ToUtf16(const std::string& text);
} // namespace iplug
