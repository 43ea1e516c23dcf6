/*
 * Tests the JSON parser and the string quoter by what they accept and by the values they produce.
 * Two parameterized suites take one text per test: the first asks only whether a text is accepted,
 * the second also compares the decoded bytes. The tests after them cover number values, the shape
 * of a parsed document, key lookup and quoting, where the quoted text is parsed again to close the
 * circle. A refused text gives an empty optional, so tests check has_value before they look
 * inside.
 */
#include "JsonValue.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

#include "TempFolder.h"

using hollowmere::JsonKind;
using hollowmere::JsonValue;
using hollowmere::ParseJson;
using hollowmere::QuoteJsonString;

namespace
{
// Nested(2, "1") gives [[1]].
std::string Nested(int depth, const std::string& inner)
{
  return std::string(size_t(depth), '[') + inner + std::string(size_t(depth), ']');
}

struct GrammarCase
{
  std::string text;
  bool accepted;
};

// Test names show the text, escaped and shortened.
std::string Shown(const std::string& text)
{
  std::string shown;
  // Quoting already escapes control characters. The loop turns bytes from 0x7F upwards into hex as
  // well, so a test name stays printable ASCII even for broken UTF-8.
  for (const char c : QuoteJsonString(text))
  {
    char hex[8];
    snprintf(hex, sizeof hex, "\\x%02X", unsigned(static_cast<unsigned char>(c)));
    shown += static_cast<unsigned char>(c) >= 0x7F ? std::string(hex) : std::string(1, c);
  }
  // At most 48 characters: 45 of the text and three dots. This keeps the name of the case with
  // 100000 brackets readable.
  return shown.size() > 48 ? shown.substr(0, 45) + "..." : shown;
}

void PrintTo(const GrammarCase& c, std::ostream* out) { *out << Shown(c.text); }

class JsonGrammar : public testing::TestWithParam<GrammarCase>
{
};

TEST_P(JsonGrammar, AcceptsExactlyTheGrammar)
{
  EXPECT_EQ(ParseJson(GetParam().text).has_value(), GetParam().accepted) << "text: " << GetParam().text;
}

// Objects and arrays count alike towards the depth. One object, seven arrays and an inner object
// make nine containers: refused around the 1, accepted when the inner object is empty. The text
// with 100000 brackets must be refused as well, not exhaust the stack. An escaped high surrogate
// is valid only with a complete low one right after it.
INSTANTIATE_TEST_SUITE_P(
    Edges, JsonGrammar,
    testing::Values(
        // Whole text and whitespace
        GrammarCase{"", false}, GrammarCase{" \t\r\n", false}, GrammarCase{" 42 ", true},
        GrammarCase{"\xEF\xBB\xBF{}", false}, GrammarCase{"\f1", false}, GrammarCase{"1 2", false},
        // Numbers
        GrammarCase{"0", true}, GrammarCase{"-0", true}, GrammarCase{"1.5e+3", true}, GrammarCase{"1E9", true},
        GrammarCase{"0.25e-2", true}, GrammarCase{"01", false}, GrammarCase{"+1", false},
        GrammarCase{".5", false}, GrammarCase{"1.", false}, GrammarCase{"1e", false},
        GrammarCase{"1e+", false}, GrammarCase{"-", false}, GrammarCase{"-a", false},
        GrammarCase{"0x10", false}, GrammarCase{"NaN", false}, GrammarCase{"Infinity", false},
        // Words
        GrammarCase{"true", true}, GrammarCase{"false", true}, GrammarCase{"null", true},
        GrammarCase{"True", false}, GrammarCase{"nul", false}, GrammarCase{"truex", false},
        GrammarCase{"fals", false},
        // Arrays and objects
        GrammarCase{"[ ]", true}, GrammarCase{"{ }", true}, GrammarCase{"[1,]", false},
        GrammarCase{"{\"a\":1,}", false}, GrammarCase{"[1 2]", false}, GrammarCase{"{\"a\" 1}", false},
        GrammarCase{"[,1]", false}, GrammarCase{"[1", false}, GrammarCase{"{\"a\":1", false},
        GrammarCase{"{\"a\"}", false}, GrammarCase{"{a:1}", false}, GrammarCase{"{'a':1}", false},
        GrammarCase{"{1:1}", false}, GrammarCase{"[1]//c", false}, GrammarCase{"]", false},
        GrammarCase{" { \"a\" : [ 1 , { } ] , \"b\" : null } ", true},
        // Depth: eight containers around a scalar, a ninth only when empty
        GrammarCase{Nested(8, "1"), true}, GrammarCase{Nested(9, "1"), false}, GrammarCase{Nested(9, ""), true},
        GrammarCase{Nested(10, ""), false}, GrammarCase{Nested(100000, ""), false},
        GrammarCase{"{\"a\":" + Nested(7, "{\"b\":1}") + "}", false},
        GrammarCase{"{\"a\":" + Nested(7, "{}") + "}", true},
        // Strings
        GrammarCase{"\"a\tb\"", false}, GrammarCase{"\"a\nb\"", false}, GrammarCase{"\"a\\tb\\n\"", true},
        GrammarCase{"\"\\x\"", false}, GrammarCase{"\"\\", false}, GrammarCase{"\"abc", false},
        GrammarCase{"\"\\u12\"", false}, GrammarCase{"\"\\u12g4\"", false}, GrammarCase{"\"\\uD83D\"", false},
        GrammarCase{"\"\\uDE00\"", false}, GrammarCase{"\"\\uD83Dx\"", false},
        GrammarCase{"\"\\uD83D\\u0041\"", false}, GrammarCase{"\"\\uD83D\\uDE0\"", false},
        GrammarCase{"'a'", false}, GrammarCase{"\"\x7F\"", true}));

// The literal is JSON text including its quotes, and bytes is what the parser must make of it.
struct StringCase
{
  std::string literal;
  std::string bytes;
};

void PrintTo(const StringCase& c, std::ostream* out) { *out << Shown(c.literal); }

class JsonStrings : public testing::TestWithParam<StringCase>
{
};

TEST_P(JsonStrings, DecodesEscapesAndPassesRawBytes)
{
  const auto value = ParseJson(GetParam().literal);
  ASSERT_TRUE(value.has_value()) << GetParam().literal;
  ASSERT_EQ(value->kind, JsonKind::String);
  EXPECT_EQ(value->string, GetParam().bytes);
}

// A surrogate pair becomes one character of four bytes. For D83D DE00, 0x3D shifted left by ten is
// 0xF400; adding 0x200 and 0x10000 gives U+1F600, or F0 9F 98 80. The pair DBFF DFFF is the
// highest code point, U+10FFFF. The last case is not valid UTF-8 and must pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Escapes, JsonStrings,
    testing::Values(StringCase{"\"\"", ""}, StringCase{"\"\\\"\\\\\\/\"", "\"\\/"},
                    StringCase{"\"\\b\\f\\n\\r\\t\"", "\b\f\n\r\t"}, StringCase{"\"\\u0041\"", "A"},
                    StringCase{"\"\\u00e9\\u00E9\"", "\xC3\xA9\xC3\xA9"}, StringCase{"\"\\u20AC\"", "\xE2\x82\xAC"},
                    StringCase{"\"\\uD83D\\uDE00\"", "\xF0\x9F\x98\x80"},
                    StringCase{"\"\\uDBFF\\uDFFF\"", "\xF4\x8F\xBF\xBF"},
                    StringCase{"\"a\\u0000b\"", std::string("a\0b", 3)},
                    StringCase{"\"\x80\xFF\xC3\"", "\x80\xFF\xC3"}));

TEST(Json, NumbersKeepTheirValues)
{
  // 1e-400 is too small for a double and reads as zero, and the 30-digit integer is rounded to the
  // nearest double. Neither is refused.
  const struct
  {
    const char* text;
    double value;
  } cases[] = {{"0", 0.}, {"-0", -0.}, {"42", 42.}, {"1.5e+3", 1500.}, {"1E9", 1e9}, {"-2.25", -2.25},
               {"0.1", 0.1}, {"1e-400", 0.}, {"123456789012345678901234567890", 1.2345678901234568e29}};
  for (const auto& c : cases)
  {
    const auto value = ParseJson(c.text);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(value->kind, JsonKind::Number) << c.text;
    EXPECT_EQ(value->number, c.value) << c.text;
    // Needed as 0 and -0 compare equal, so the check above cannot see a lost minus sign.
    EXPECT_EQ(std::signbit(value->number), std::signbit(c.value)) << c.text;
  }
  // A number too large for a double is still valid JSON and reads as infinity with the right sign.
  EXPECT_EQ(ParseJson("1e999")->number, HUGE_VAL);
  EXPECT_EQ(ParseJson("-1e999")->number, -HUGE_VAL);
}

TEST(Json, DocumentShapeAndMemberOrder)
{
  const auto value = ParseJson(R"({"a":1,"b":[true,false,null,"x"],"a":2,"":{"c":{}}})");
  ASSERT_TRUE(value.has_value());
  ASSERT_EQ(value->kind, JsonKind::Object);
  // Both members named "a" are kept, in document order. FindMember returns the first, so the
  // lookup below gives 1 and not 2.
  ASSERT_EQ(value->members.size(), 4u);
  EXPECT_EQ(value->members[0].key, "a");
  EXPECT_EQ(value->members[2].key, "a");
  EXPECT_EQ(value->members[2].value.number, 2.);
  EXPECT_EQ(value->FindMember("a")->number, 1.);
  EXPECT_EQ(value->FindMember("A"), nullptr);
  // "c" exists only inside the object under the empty key. Lookup does not descend into nested
  // values.
  EXPECT_EQ(value->FindMember("c"), nullptr);
  ASSERT_NE(value->FindMember(""), nullptr);
  EXPECT_NE(value->FindMember("")->FindMember("c"), nullptr);

  // Points into the parsed value, so it is valid only as long as that value lives.
  const JsonValue* items = value->FindMember("b");
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->kind, JsonKind::Array);
  ASSERT_EQ(items->items.size(), 4u);
  EXPECT_EQ(items->items[0].kind, JsonKind::Bool);
  EXPECT_TRUE(items->items[0].boolean);
  EXPECT_FALSE(items->items[1].boolean);
  EXPECT_EQ(items->items[2].kind, JsonKind::Null);
  EXPECT_EQ(items->items[3].string, "x");
  EXPECT_EQ(items->FindMember("x"), nullptr); // not an object
}

TEST(Json, KeysAreDecodedAndComparedByBytes)
{
  // Both keys display as the same accented letter, but one is the single character C3 A9 and the
  // other an 'e' followed by CC 81. Lookup does not normalize, so they stay two members.
  const auto value = ParseJson(R"({"\u00e9":1,"e\u0301":2})");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->FindMember("\xC3\xA9")->number, 1.);
  EXPECT_EQ(value->FindMember("e\xCC\x81")->number, 2.);
}

TEST(Json, QuoteWritesEachByteAsTheTableSays)
{
  // The length 19 counts the bytes of the literal. The NUL is added separately to test that
  // quoting does not stop at one.
  const std::string bytes = std::string("a\"b\\c\nd\re\tf\x01g\x1Fh/\x7F\xC3\xA9", 19) + std::string(1, '\0');
  const std::string quoted = QuoteJsonString(bytes);
  EXPECT_EQ(quoted, "\"a\\\"b\\\\c\\nd\\re\\tf\\u0001g\\u001fh/\x7F\xC3\xA9\\u0000\"");
  const auto back = ParseJson(quoted);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->string, bytes);
  EXPECT_EQ(QuoteJsonString(""), "\"\"");
}

TEST(Json, EveryByteRoundTripsThroughQuote)
{
  std::string all;
  for (int b = 0; b < 256; ++b)
    all += char(b);
  // The 256 bytes are not valid UTF-8 as a whole, so this works only while neither quoting nor
  // parsing checks or repairs the encoding.
  const auto back = ParseJson(QuoteJsonString(all));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->string, all);
}

// A host may set a locale whose decimal point is a comma; numbers must read the same.
TEST(Json, NumbersIgnoreTheProcessLocale)
{
  TempFolder locales;
  // Compiles the locale into the temporary folder, so the test does not depend on which locales
  // are installed.
  const std::string build = "localedef -i de_DE -f ISO-8859-1 '" + (locales / "de_DE").string() + "' >/dev/null 2>&1";
  if (std::system(build.c_str()) != 0)
    GTEST_SKIP() << "localedef or the de_DE source is missing (Debian package locales)";
  // The C library searches this folder for locales, so it must be set before setlocale is called.
  setenv("LOCPATH", locales.Path().c_str(), 1);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE"), nullptr);
  // Proves that the comma is in effect. Otherwise the test could pass without testing anything.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  const auto value = ParseJson("[1.5, -2.25e1, 0.125]");
  // The locale belongs to the whole process, so it is put back right after parsing, before the
  // expectations.
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->items[0].number, 1.5);
  EXPECT_EQ(value->items[1].number, -22.5);
  EXPECT_EQ(value->items[2].number, 0.125);
}
} // namespace
