#pragma once
// X keysyms to the editor's keys.
#include <string>

#include "WindowEvents.h"

namespace iplug
{
// The Unicode character that a keysym types, 0 when it types none (function keys, Return, ...).
char32_t KeysymToCodepoint(unsigned long keysym);
// A key without text, kNone for any other.
WindowKeyCode KeysymToKeyCode(unsigned long keysym);
// Appends the UTF-8 form of a code point (nothing for surrogates or values beyond U+10FFFF).
void AppendUtf8(std::string& out, char32_t codepoint);
// The key that an X key event with this keysym and X modifier state means.
WindowKey TranslateKeysym(unsigned long keysym, unsigned state);
} // namespace iplug
