/*
 * Checks the Base64 pair against known vectors, the whole byte range and malformed text. Decoding
 * returns a bool and fills a vector passed in by the caller, so the success tests look at both the
 * flag and the bytes.
 */
#include "Base64.h"

#include <gtest/gtest.h>

using hollowmere::DecodeBase64;
using hollowmere::EncodeBase64;

namespace
{
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(Base64, RfcVectorsBothWays)
{
  const std::pair<const char*, const char*> vectors[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : vectors)
  {
    EXPECT_EQ(EncodeBase64(Bytes(plain)), encoded);
    // Starts with stale bytes, so a decoder that appended, or left the vector alone for empty
    // text, would fail the comparison.
    std::vector<uint8_t> decoded{1, 2, 3};
    EXPECT_TRUE(DecodeBase64(encoded, decoded)) << encoded;
    EXPECT_EQ(decoded, Bytes(plain)) << encoded;
  }
}

TEST(Base64, AllByteValuesAndBothExtraCharacters)
{
  std::vector<uint8_t> all;
  for (int b = 0; b < 256; ++b)
    all.push_back(uint8_t(b));
  const std::string text = EncodeBase64(all);
  // 85 full groups of three bytes and one byte left over make 86 groups of four characters.
  EXPECT_EQ(text.size(), 344u);
  // The bits split into 62, 63 and 60, which gives '+', '/' and '8'.
  EXPECT_EQ(EncodeBase64({0xFB, 0xFF}), "+/8=");
  std::vector<uint8_t> back;
  ASSERT_TRUE(DecodeBase64(text, back));
  EXPECT_EQ(back, all);
}

TEST(Base64, StrictRefusals)
{
  const char* refused[] = {"Zg",       "Zg=",       "Zg=A",     "Z===",     "====",     "Zg==Zg==", "Zm9v Zg==",
                           "Zm9v\nZg==", "Zm9vYg==\n", "Zm-_",   "Zm9*",     "=Zm9",     "Zm=v",     "Zm9v===="};
  for (const char* text : refused)
  {
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(DecodeBase64(text, bytes)) << text;
  }
}

TEST(Base64, LeftOverPaddingBitsAreIgnored)
{
  std::vector<uint8_t> bytes;
  // 'h' is 33, binary 100001: its top two bits finish the byte 0x66 and the low 0001 is dropped.
  ASSERT_TRUE(DecodeBase64("Zh==", bytes));
  EXPECT_EQ(bytes, std::vector<uint8_t>{0x66});
  ASSERT_TRUE(DecodeBase64("Zm9=", bytes));
  EXPECT_EQ(bytes, Bytes("fo"));
}
} // namespace
