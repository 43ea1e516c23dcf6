/*
 * Feeds tables of key events to the three translators of KeyTranslation.h and compares the text,
 * key code and modifiers they return; no window or display is needed. One translator takes an X11
 * keysym, one adds the text an input method composed, and one takes the character and virtual key
 * of a VST3 key event. Text and code are checked side by side, so a row also says which of them
 * stays empty: a letter has text and kNone, Return has a code and no text, space has both.
 */
#include "KeyTranslation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <X11/X.h>
#include <X11/keysym.h>

namespace
{
using iplug::WindowKeyCode;

// One keysym pressed without modifiers and what it must give. A key that types nothing has an
// empty utf8, not a null one, since it is compared with the result's text by content.
struct KeyCase
{
  unsigned long keysym;
  const char* utf8;
  WindowKeyCode code;
};

class Keysym : public testing::TestWithParam<KeyCase>
{
};

TEST_P(Keysym, GivesItsTextOrItsKey)
{
  const KeyCase& c = GetParam();
  const iplug::WindowKey key = iplug::TranslateKeysym(c.keysym, 0);
  EXPECT_EQ(key.utf8, c.utf8) << std::hex << c.keysym;
  EXPECT_EQ(key.code, c.code) << std::hex << c.keysym;
}

// A Unicode keysym is 0x01000000 plus the code point: 0x01000416 is U+0416, whose UTF-8 bytes are
// D0 96, and 0x0101F600 is U+1F600, which takes four bytes. Keypad digits and signs type text
// while keypad arrows act as keys, and Return and keypad Enter keep separate codes.
// XK_ISO_Left_Tab is what Shift+Tab commonly sends, so it must still be Tab.
INSTANTIATE_TEST_SUITE_P(
  Cases, Keysym,
  testing::Values(KeyCase{XK_a, "a", WindowKeyCode::kNone}, KeyCase{XK_A, "A", WindowKeyCode::kNone},
                  KeyCase{XK_minus, "-", WindowKeyCode::kNone}, KeyCase{XK_space, " ", WindowKeyCode::kSpace},
                  KeyCase{XK_udiaeresis, "\xC3\xBC", WindowKeyCode::kNone},
                  KeyCase{XK_EuroSign, "\xE2\x82\xAC", WindowKeyCode::kNone},
                  KeyCase{0x01000416, "\xD0\x96", WindowKeyCode::kNone},         // Unicode keysym: Cyrillic Zhe
                  KeyCase{0x0101F600, "\xF0\x9F\x98\x80", WindowKeyCode::kNone}, // beyond the BMP
                  KeyCase{XK_KP_7, "7", WindowKeyCode::kNone}, KeyCase{XK_KP_Decimal, ".", WindowKeyCode::kNone},
                  KeyCase{XK_KP_Subtract, "-", WindowKeyCode::kNone},
                  KeyCase{XK_Return, "", WindowKeyCode::kReturn}, KeyCase{XK_KP_Enter, "", WindowKeyCode::kEnter},
                  KeyCase{XK_BackSpace, "", WindowKeyCode::kBackspace},
                  KeyCase{XK_Escape, "", WindowKeyCode::kEscape}, KeyCase{XK_Delete, "", WindowKeyCode::kDelete},
                  KeyCase{XK_KP_Left, "", WindowKeyCode::kLeft}, KeyCase{XK_End, "", WindowKeyCode::kEnd},
                  KeyCase{XK_ISO_Left_Tab, "", WindowKeyCode::kTab}, KeyCase{XK_F5, "", WindowKeyCode::kNone},
                  KeyCase{XK_Shift_L, "", WindowKeyCode::kNone}));

TEST(KeyTranslation, CarriesTheModifiers)
{
  // The modifiers come from the state mask alone and leave the text as it is: Ctrl+Alt+S still
  // gives "s", not a control character. Mod1 counts as Alt.
  const iplug::WindowKey key = iplug::TranslateKeysym(XK_s, ControlMask | Mod1Mask);
  EXPECT_EQ(key.utf8, "s");
  EXPECT_TRUE(key.mods.ctrl);
  EXPECT_TRUE(key.mods.alt);
  EXPECT_FALSE(key.mods.shift);
  EXPECT_TRUE(iplug::TranslateKeysym(XK_S, ShiftMask).mods.shift);
}

// What an input method read: composed text types itself, a character at a time; control characters and
// keys without text keep the keysym's meaning.
TEST(KeyTranslation, ComposedTextTypesItselfAndControlCharactersKeepTheKeysym)
{
  struct Case
  {
    unsigned long keysym;
    unsigned state;
    const char* text;
    // One entry for each key returned, in order; a key without text is an empty entry, not a
    // missing one.
    std::vector<std::string> utf8;
    WindowKeyCode code; // of the first key
  };
  // "a \xE2\x82\xAC" is five bytes but three characters, so three keys come back. Ctrl+A arrives
  // with the text \x01, which is dropped in favour of the keysym's "a".
  const Case cases[] = {
    {XK_eacute, 0, "\xC3\xA9", {"\xC3\xA9"}, WindowKeyCode::kNone}, // dead acute, then e
    {NoSymbol, 0, "\xC3\xA9", {"\xC3\xA9"}, WindowKeyCode::kNone},  // text alone
    {NoSymbol, 0, "a \xE2\x82\xAC", {"a", " ", "\xE2\x82\xAC"}, WindowKeyCode::kNone}, // an IM server's commit
    {XK_e, 0, "", {"e"}, WindowKeyCode::kNone},
    {XK_a, ControlMask, "\x01", {"a"}, WindowKeyCode::kNone},
    {XK_Return, 0, "\r", {""}, WindowKeyCode::kReturn},
    {XK_BackSpace, 0, "\b", {""}, WindowKeyCode::kBackspace},
    {XK_Shift_L, 0, "", {""}, WindowKeyCode::kNone},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    const std::vector<iplug::WindowKey> keys = iplug::TranslateComposedKey(c.keysym, c.state, c.text);
    std::vector<std::string> utf8;
    for (const iplug::WindowKey& key : keys)
      utf8.push_back(key.utf8);
    EXPECT_EQ(utf8, c.utf8);
    // Stops here on an empty result, as the checks below read the first key.
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys[0].code, c.code);
    EXPECT_EQ(keys[0].mods.ctrl, (c.state & ControlMask) != 0);
  }
}

} // namespace

namespace
{
// Each row sets either the character or the virtual key and leaves the other at 0.
struct Vst3KeyCase
{
  char16_t character;
  int virtualKey;
  const char* utf8;
  WindowKeyCode code;
};

class Vst3Key : public testing::TestWithParam<Vst3KeyCase>
{
};

// VST3 virtual key codes: 1 back, 4 return, 6 escape, 7 space, 11 left, 19 enter, 22 delete.
TEST_P(Vst3Key, GivesItsTextOrItsKey)
{
  const Vst3KeyCase& c = GetParam();
  const iplug::WindowKey key = iplug::TranslateVst3Key(c.character, c.virtualKey, 0);
  EXPECT_EQ(key.utf8, c.utf8) << c.virtualKey;
  EXPECT_EQ(key.code, c.code) << c.virtualKey;
}

// Space types its text even when only the virtual key is given. 0xD83D is half of a surrogate pair
// and no character by itself, so it gives no text.
INSTANTIATE_TEST_SUITE_P(Cases, Vst3Key,
                         testing::Values(Vst3KeyCase{u'7', 0, "7", WindowKeyCode::kNone},
                                         Vst3KeyCase{u'\u00e9', 0, "\xC3\xA9", WindowKeyCode::kNone},
                                         Vst3KeyCase{0, 1, "", WindowKeyCode::kBackspace},
                                         Vst3KeyCase{0, 4, "", WindowKeyCode::kReturn},
                                         Vst3KeyCase{0, 6, "", WindowKeyCode::kEscape},
                                         Vst3KeyCase{0, 7, " ", WindowKeyCode::kSpace},
                                         Vst3KeyCase{0, 11, "", WindowKeyCode::kLeft},
                                         Vst3KeyCase{0, 19, "", WindowKeyCode::kEnter},
                                         Vst3KeyCase{0, 22, "", WindowKeyCode::kDelete},
                                         Vst3KeyCase{u'\r', 0, "", WindowKeyCode::kNone}, // control characters type nothing
                                         Vst3KeyCase{0xD83D, 0, "", WindowKeyCode::kNone}, // a lone surrogate
                                         Vst3KeyCase{0, 99, "", WindowKeyCode::kNone}));

// VST3 modifier bits: 0 is Shift, 1 is Alt, 2 is Command and 3 is Control. The last check makes
// sure that ctrl is not simply set at all times.
TEST(Vst3KeyModifiers, CommandAndControlAreBothCtrl)
{
  EXPECT_TRUE(iplug::TranslateVst3Key(u'a', 0, 1 << 0).mods.shift);
  EXPECT_TRUE(iplug::TranslateVst3Key(u'a', 0, 1 << 1).mods.alt);
  EXPECT_TRUE(iplug::TranslateVst3Key(u'a', 0, 1 << 2).mods.ctrl);
  EXPECT_TRUE(iplug::TranslateVst3Key(u'a', 0, 1 << 3).mods.ctrl);
  EXPECT_FALSE(iplug::TranslateVst3Key(u'a', 0, 0).mods.ctrl);
}
} // namespace
