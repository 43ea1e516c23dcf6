#include "KeyTranslation.h"

#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/keysym.h>

namespace
{
using iplug::WindowKeyCode;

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
  const iplug::WindowKey key = iplug::TranslateKeysym(XK_s, ControlMask | Mod1Mask);
  EXPECT_EQ(key.utf8, "s");
  EXPECT_TRUE(key.mods.ctrl);
  EXPECT_TRUE(key.mods.alt);
  EXPECT_FALSE(key.mods.shift);
  EXPECT_TRUE(iplug::TranslateKeysym(XK_S, ShiftMask).mods.shift);
}

TEST(KeyTranslation, Utf8LeavesOutWhatIsNoCharacter)
{
  std::string out;
  iplug::AppendUtf8(out, 0xD800);
  iplug::AppendUtf8(out, 0x110000);
  EXPECT_EQ(out, "");
}
} // namespace
