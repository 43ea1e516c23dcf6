/*
 * Checks the conversions between UTF-8 and UTF-16 and the encoding and decoding of single
 * characters. Bad input has a different result in each: the UTF-16 conversion fails with empty
 * output, the encoder appends nothing, and the decoder gives U+FFFD.
 */
#include <gtest/gtest.h>

#include "Utf16.h"
#include "Utf8.h"

using iplug::Utf16ToUtf8;
using iplug::Utf8ToUtf16;

TEST(Utf16, ConvertsBothWaysAndRefusesLoneSurrogates)
{
  struct Case
  {
    std::u16string wide;
    bool valid;
    std::string utf8;
  };
  const Case cases[] = {
      {u"Vocals", true, "Vocals"},
      {u"\u22126 dB", true,
       "\xE2\x88\x92"
       "6 dB"},
      {u"\u00e9t\u00e9", true, "\xC3\xA9t\xC3\xA9"},
      {u"\U0001F3B8", true, "\xF0\x9F\x8E\xB8"},
      {u"", true, ""},
      {std::u16string(1, u'\xD83C') + u"x", false, ""},
      {std::u16string(1, u'\xDF38'), false, ""},
  };
  for (const Case& c : cases)
  {
    // Starting from a filled string shows that a refused conversion clears the output.
    std::string out = "stale";
    EXPECT_EQ(Utf16ToUtf8(c.wide.c_str(), out), c.valid);
    EXPECT_EQ(out, c.utf8);
    if (c.valid)
    {
      EXPECT_EQ(Utf8ToUtf16(c.utf8), c.wide);
    }
  }
}

TEST(Utf16, StopsAtTheUnitLimit)
{
  std::string out;
  // The limit stops the conversion before the terminator is reached: three of the six units are
  // read.
  EXPECT_TRUE(Utf16ToUtf8(u"abcdef", out, 3));
  EXPECT_EQ(out, "abc");
}

TEST(Utf16, FixedBuffersAreCutAtCharacterBoundaries)
{
  char16_t dest[4];
  Utf8ToUtf16("ab\xF0\x9F\x8E\xB8", dest, 4); // the pair would need units 2 and 3, the terminator a 4th
  EXPECT_EQ(std::u16string(dest), u"ab");
  // The literal is split because the hex escape would otherwise take b as a further digit. 0xFF
  // can't begin a character, so it becomes U+FFFD.
  Utf8ToUtf16("a\xFF"
              "b",
              dest, 4);
  EXPECT_EQ(std::u16string(dest), u"a\uFFFDb");
}

TEST(Utf8, DecodesWhatItEncodesAndRefusesWhatIsNoCharacter)
{
  std::string text;
  for (char32_t c : {U'a', U'\u00E9', U'\u2212', U'\U0001F3B8'})
    iplug::utf8::Append(text, c);
  iplug::utf8::Append(text, 0xD800);   // a surrogate
  iplug::utf8::Append(text, 0x110000); // beyond Unicode
  EXPECT_EQ(text, "a\u00E9\u2212\U0001F3B8");
  std::u32string decoded;
  // Decode moves i past the bytes it reads, hence no increment here.
  for (size_t i = 0; i < text.size();)
    decoded += iplug::utf8::Decode(text, i);
  EXPECT_EQ(decoded, U"a\u00E9\u2212\U0001F3B8");
  for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x88"}) // overlong, surrogate,
  {                                                                                    // too large, cut
    size_t i = 0;
    EXPECT_EQ(iplug::utf8::Decode(bad, i), U'\uFFFD') << bad;
    // A bad sequence uses up a single byte, whatever length its first byte announces.
    EXPECT_EQ(i, 1u);
  }
}
