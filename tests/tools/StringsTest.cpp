/*
 * Checks the text conversions between UTF-8 and the SDK's UTF-16 strings, the text form of class
 * ids, and the path from a bundle folder to its library. Conversions are run both ways and on
 * damaged input, which must give replacement characters and not an error. The module test builds a
 * scratch folder, derives paths from it, tries to load from it and removes it at the end.
 */
#include "vsthost/Module.h"
#include "vsthost/Strings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

using vsthost::ToUtf16;
using vsthost::ToUtf8;

TEST(Strings, Utf8AndUtf16RoundTrip) {
  // The literal is split before the e because a hex escape takes in as many hex digits as follow,
  // and e is one.
  for (const char* text : {"", "Drive", "Gr\xC3\xB6\xC3\x9F" "e", "\xE2\x82\xAC 5", "\xF0\x9F\x98\x80 x"}) {
    const std::u16string wide = ToUtf16(text);
    // The length passed includes the terminator; conversion has to stop there and not append a
    // null character to the result.
    EXPECT_EQ(ToUtf8(reinterpret_cast<const Steinberg::char16*>(wide.c_str()), wide.size() + 1), text);
  }
  EXPECT_EQ(ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
}

TEST(Strings, MalformedTextBecomesReplacementCharacters) {
  struct Case {
    const char* utf8;
    std::u16string wide;
  } cases[] = {
      {"a\xC3", u"a\uFFFD"},              // cut off
      {"\xC0\xAF", u"\uFFFD"},            // overlong
      {"\xED\xA0\x80z", u"\uFFFDz"},      // a surrogate encoded
      {"\xFF", u"\uFFFD"},
      {"\xF4\x90\x80\x80", u"\uFFFD"},    // above U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf16(c.utf8), c.wide) << c.utf8;
  // 0xD800 opens a surrogate pair, but no second half follows, so it alone is replaced and the b
  // after it is kept.
  const Steinberg::char16 lone[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(ToUtf8(lone, 4), "a\xEF\xBF\xBD" "b");
  const Steinberg::char16 noTerminator[] = {u'x', u'y', u'z'};
  // The array has no terminator, so the length is the only thing that ends the reading.
  EXPECT_EQ(ToUtf8(noTerminator, 2), "xy");
}

TEST(Strings, String128IsTruncatedWithoutSplittingAPair) {
  Steinberg::Vst::String128 out;
  vsthost::CopyToString128(std::string(200, 'a'), out);
  // 128 units hold 127 characters and the terminator.
  EXPECT_EQ(ToUtf8(out), std::string(127, 'a'));
  std::string nearEnd = std::string(126, 'a') + "\xF0\x9F\x98\x80";  // the pair would need units 126 and 127
  vsthost::CopyToString128(nearEnd, out);
  EXPECT_EQ(ToUtf8(out), std::string(126, 'a'));
}

TEST(Strings, FieldsNeedNoTerminator) {
  const char field[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(vsthost::FieldText(field, sizeof field), "abcd");
  // Five counts the characters with the null in the middle, and the text ends at that null.
  EXPECT_EQ(vsthost::FieldText("ab\0cd", 5), "ab");
}

TEST(Strings, UidsAsTextAndWords) {
  // The two ids differ in the last hex digit only, so a comparison that stops short of the
  // sixteenth byte would take them as equal.
  const Steinberg::TUID a = INLINE_UID(0x8E3C292C, 0x95924F9D, 0xB2590B1E, 0x100E4198);
  const Steinberg::TUID b = INLINE_UID(0x8E3C292C, 0x95924F9D, 0xB2590B1E, 0x100E4199);
  EXPECT_EQ(vsthost::UidText(a), "8E3C292C95924F9DB2590B1E100E4198");
  EXPECT_TRUE(vsthost::SameUid(a, a));
  EXPECT_FALSE(vsthost::SameUid(a, b));
}

TEST(Module, BundleFolderLeadsToItsSharedObject) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folders.
  const auto dir = std::filesystem::temp_directory_path() / ("vsthost-bundle-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "Some Name.vst3");
  const std::string expected = (dir / "Some Name.vst3/Contents/x86_64-linux/Some Name.so").string();
  // The library itself does not exist, so the path is worked out from the folder name. A trailing
  // slash changes nothing, and a path that is no folder comes back as given.
  EXPECT_EQ(vsthost::BundleLibraryPath((dir / "Some Name.vst3").string()), expected);
  EXPECT_EQ(vsthost::BundleLibraryPath((dir / "Some Name.vst3/").string()), expected);
  EXPECT_EQ(vsthost::BundleLibraryPath("/no/such/x.so"), "/no/such/x.so");

  std::string error;
  EXPECT_EQ(vsthost::Module::Open((dir / "Some Name.vst3").string(), error), nullptr);
  EXPECT_NE(error.find("cannot load"), std::string::npos) << error;
  std::ofstream(dir / "junk.so") << "not a shared object";
  EXPECT_EQ(vsthost::Module::Open((dir / "junk.so").string(), error), nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
