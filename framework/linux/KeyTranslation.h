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
// The key that an X key event with this keysym and X modifier state means.
WindowKey TranslateKeysym(unsigned long keysym, unsigned state);
// The key that a host forwards through the VST3 view's onKeyDown: a UTF-16 character (0 for none), a
// VST3 virtual key code and VST3 modifier flags.
WindowKey TranslateVst3Key(char16_t character, int virtualKey, int modifiers);
} // namespace iplug
