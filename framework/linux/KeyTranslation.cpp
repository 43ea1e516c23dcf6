/*
 * Turns key input from two sources, X key events and keys that a VST3 host forwards, into the
 * WindowKey form that the editor handles. On the X side the keysym alone gives a named key or a
 * character, and text from an input method replaces that character when it is printable and
 * different. On the VST3 side the host's character, virtual key code and flags are mapped
 * directly. Both sides follow one convention: a named key carries no text, except space, which
 * carries its code and " ". The functions keep no state between calls.
 */
#include "KeyTranslation.h"

#include "Utf8.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace iplug
{
char32_t KeysymToCodepoint(unsigned long keysym)
{
  if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
    return static_cast<char32_t>(keysym); // Latin-1 keysyms are their code points
  // Keysyms from 0x01000100 up hold a Unicode code point plus 0x01000000: 0x010020AC gives U+20AC.
  if (keysym >= 0x01000100 && keysym <= 0x0110ffff)
    return static_cast<char32_t>(keysym - 0x01000000);
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
    return static_cast<char32_t>(U'0' + (keysym - XK_KP_0));
  switch (keysym)
  {
  case XK_KP_Decimal: return U'.';
  case XK_KP_Separator: return U',';
  case XK_KP_Add: return U'+';
  case XK_KP_Subtract: return U'-';
  case XK_KP_Multiply: return U'*';
  case XK_KP_Divide: return U'/';
  case XK_KP_Equal: return U'=';
  case XK_KP_Space: return U' ';
  case XK_EuroSign: return U'\u20AC';
  default: return 0;
  }
}

// The keypad's navigation keys share the codes of the main ones; only its Enter stays distinct
// from Return. X sends ISO_Left_Tab for Shift+Tab, so it maps to Tab and the shift flag tells the
// two apart.
WindowKeyCode KeysymToKeyCode(unsigned long keysym)
{
  switch (keysym)
  {
  case XK_BackSpace: return WindowKeyCode::kBackspace;
  case XK_Tab:
  case XK_ISO_Left_Tab: return WindowKeyCode::kTab;
  case XK_Return: return WindowKeyCode::kReturn;
  case XK_KP_Enter: return WindowKeyCode::kEnter;
  case XK_Escape: return WindowKeyCode::kEscape;
  case XK_space: return WindowKeyCode::kSpace;
  case XK_Delete:
  case XK_KP_Delete: return WindowKeyCode::kDelete;
  case XK_Insert:
  case XK_KP_Insert: return WindowKeyCode::kInsert;
  case XK_Left:
  case XK_KP_Left: return WindowKeyCode::kLeft;
  case XK_Right:
  case XK_KP_Right: return WindowKeyCode::kRight;
  case XK_Up:
  case XK_KP_Up: return WindowKeyCode::kUp;
  case XK_Down:
  case XK_KP_Down: return WindowKeyCode::kDown;
  case XK_Home:
  case XK_KP_Home: return WindowKeyCode::kHome;
  case XK_End:
  case XK_KP_End: return WindowKeyCode::kEnd;
  case XK_Page_Up:
  case XK_KP_Page_Up: return WindowKeyCode::kPageUp;
  case XK_Page_Down:
  case XK_KP_Page_Down: return WindowKeyCode::kPageDown;
  default: return WindowKeyCode::kNone;
  }
}

WindowKey TranslateKeysym(unsigned long keysym, unsigned state)
{
  WindowKey key;
  key.mods.shift = (state & ShiftMask) != 0;
  key.mods.ctrl = (state & ControlMask) != 0;
  key.mods.alt = (state & Mod1Mask) != 0;
  key.code = KeysymToKeyCode(keysym);
  // Space is the one named key that also types, so it gets its text here; the other named keys
  // keep utf8 empty.
  if (key.code == WindowKeyCode::kNone || key.code == WindowKeyCode::kSpace)
  {
    if (const char32_t c = KeysymToCodepoint(keysym))
      utf8::Append(key.utf8, c);
  }
  return key;
}

namespace
{
// False for empty text as well. The cast matters where char is signed: the lead byte 0xC3 of "é"
// would otherwise be negative and count as a control character.
bool IsPrintable(std::string_view text)
{
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      return false;
  return !text.empty() && utf8::IsValid(text);
}
} // namespace

std::vector<WindowKey> TranslateComposedKey(unsigned long keysym, unsigned state, std::string_view text)
{
  const WindowKey own = TranslateKeysym(keysym, state);
  // Ctrl+A arrives with the text 0x01, which is not printable, so the result is the keysym's "a"
  // with ctrl set. Named keys ignore the text, but space does not: a dead accent finished with
  // space may give "´", which must arrive as that character and not as a space.
  if (!IsPrintable(text) || text == own.utf8 ||
      (own.code != WindowKeyCode::kNone && own.code != WindowKeyCode::kSpace))
    return {own};
  std::vector<WindowKey> keys;
  for (size_t i = 0; i < text.size();)
  {
    // Next() gives the offset of the following character, so "éa" is cut at bytes 0, 2 and 3.
    // IsPrintable() has already established that the UTF-8 is valid.
    const size_t next = utf8::Next(text, i);
    WindowKey key;
    key.utf8 = text.substr(i, next - i);
    key.code = key.utf8 == " " ? WindowKeyCode::kSpace : WindowKeyCode::kNone;
    key.mods = own.mods;
    keys.push_back(std::move(key));
    i = next;
  }
  return keys;
}
} // namespace iplug

namespace iplug
{
namespace
{
// VST3's VirtualKeyCodes and KeyModifier values (pluginterfaces/base/keycodes.h of the SDK).
enum Vst3Key
{
  kVst3Back = 1,
  kVst3Tab = 2,
  kVst3Return = 4,
  kVst3Escape = 6,
  kVst3Space = 7,
  kVst3End = 9,
  kVst3Home = 10,
  kVst3Left = 11,
  kVst3Up = 12,
  kVst3Right = 13,
  kVst3Down = 14,
  kVst3PageUp = 15,
  kVst3PageDown = 16,
  kVst3Enter = 19,
  kVst3Insert = 21,
  kVst3Delete = 22
};
constexpr int kVst3Shift = 1 << 0;
constexpr int kVst3Alternate = 1 << 1;
constexpr int kVst3Command = 1 << 2; // Ctrl outside macOS
constexpr int kVst3Control = 1 << 3;

WindowKeyCode Vst3KeyCode(int virtualKey)
{
  switch (virtualKey)
  {
  case kVst3Back: return WindowKeyCode::kBackspace;
  case kVst3Tab: return WindowKeyCode::kTab;
  case kVst3Return: return WindowKeyCode::kReturn;
  case kVst3Escape: return WindowKeyCode::kEscape;
  case kVst3Space: return WindowKeyCode::kSpace;
  case kVst3End: return WindowKeyCode::kEnd;
  case kVst3Home: return WindowKeyCode::kHome;
  case kVst3Left: return WindowKeyCode::kLeft;
  case kVst3Up: return WindowKeyCode::kUp;
  case kVst3Right: return WindowKeyCode::kRight;
  case kVst3Down: return WindowKeyCode::kDown;
  case kVst3PageUp: return WindowKeyCode::kPageUp;
  case kVst3PageDown: return WindowKeyCode::kPageDown;
  case kVst3Enter: return WindowKeyCode::kEnter;
  case kVst3Insert: return WindowKeyCode::kInsert;
  case kVst3Delete: return WindowKeyCode::kDelete;
  default: return WindowKeyCode::kNone;
  }
}
} // namespace

WindowKey TranslateVst3Key(char16_t character, int virtualKey, int modifiers)
{
  WindowKey key;
  key.mods.shift = (modifiers & kVst3Shift) != 0;
  key.mods.alt = (modifiers & kVst3Alternate) != 0;
  // Either flag counts as ctrl, so the editor sees one modifier whichever of them the host sets.
  key.mods.ctrl = (modifiers & (kVst3Command | kVst3Control)) != 0;
  key.code = Vst3KeyCode(virtualKey);
  // Space gets its text whatever character the host passed. Other named keys drop theirs, so a
  // Return that comes with character 13 types nothing.
  if (key.code == WindowKeyCode::kSpace)
    key.utf8 = " ";
  else if (key.code == WindowKeyCode::kNone && character >= 0x20 && character != 0x7F)
    utf8::Append(key.utf8, character);
  return key;
}
} // namespace iplug
