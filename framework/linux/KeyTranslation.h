#pragma once
// X keysyms to the editor's keys.
#include <string>
#include <string_view>
#include <vector>

#include "WindowEvents.h"

namespace iplug
{
// The Unicode character that a keysym types, 0 when it types none (function keys, Return, ...).
char32_t KeysymToCodepoint(unsigned long keysym);
// A key without text, kNone for any other.
WindowKeyCode KeysymToKeyCode(unsigned long keysym);
// The key that an X key event with this keysym and X modifier state means.
WindowKey TranslateKeysym(unsigned long keysym, unsigned state);
// The keys of a key press that an input method read: its keysym (0 for none) and the UTF-8 text it
// gave (composed characters, empty for none). Printable text other than the keysym's own becomes one key
// per character; otherwise (control characters such as Ctrl+A's, or no text) the keysym's key.
std::vector<WindowKey> TranslateComposedKey(unsigned long keysym, unsigned state, std::string_view text);
// The key that a host forwards through the VST3 view's onKeyDown: a UTF-16 character (0 for none), a
// VST3 virtual key code and VST3 modifier flags.
WindowKey TranslateVst3Key(char16_t character, int virtualKey, int modifiers);
} // namespace iplug
