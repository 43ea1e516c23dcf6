/*
 * Checks preset text from both sides: parsing it from a stream or a file, and writing it so that
 * the same name and state come back. A preset is a header line followed by name= and state= lines,
 * the state in base64. Failures come in two kinds, a file that is no preset and a preset without a
 * readable state, and the expected messages tell them apart. The read rules are a table run by one
 * parameterized test; the writer and the built-in factory text are compared byte for byte.
 */
#include "PresetFile.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "Base64.h"
#include "FactoryPresets.h"
#include "LiveVocalsValues.h"
#include "TempFolder.h"

namespace fs = std::filesystem;
using skelvane::kPresetFormat;
using skelvane::PresetRecord;
using Bytes = std::vector<uint8_t>;

namespace
{
// Messages carry the file name without its folder, so the table's expectations hold in any
// temporary folder as long as the file is Lead.svpreset.
const std::string kNotAPreset = "not an Skelvane preset: Lead.svpreset";
const std::string kNoState = "the preset has no readable state: Lead.svpreset";

// An empty state marks a case that must fail; otherwise the error is ignored.
struct ReadCase
{
  const char* label;
  std::string text;
  std::string name;  // expected on success
  Bytes state;       // expected on success; empty: the read fails
  std::string error; // expected on failure
};

// GoogleTest finds this by argument lookup and prints the label in place of the raw fields.
void PrintTo(const ReadCase& c, std::ostream* out)
{
  *out << c.label;
}

// AQID stands for the bytes 1, 2, 3, BAUG for 4, 5, 6 and Zg== for 0x66. Carriage returns directly
// before a line feed are dropped, unknown lines are skipped and keys must match exactly. For both
// keys the last line decides, even when it spoils an earlier good one. The state must be one
// unbroken line: wrapped, "AQIDBA" has 6 characters, not a multiple of 4, and "UG" is a foreign
// line. The header allows no deviation except its line end. A missing or empty name falls back to
// the file's stem, "Lead".
const ReadCase kReadCases[] = {
    {"LF ends", "Skelvane preset 1\nname=Vox\nstate=AQID\n", "Vox", {1, 2, 3}, ""},
    {"CR LF ends", "Skelvane preset 1\r\nname=Vox\r\nstate=AQID\r\n", "Vox", {1, 2, 3}, ""},
    {"header with two CRs", "Skelvane preset 1\r\r\nname=Vox\r\nstate=AQID\r\n", "Vox", {1, 2, 3}, ""},
    {"no final LF", "Skelvane preset 1\nname=Vox\nstate=Zg==", "Vox", {0x66}, ""},
    {"other order, blank and foreign lines",
     "Skelvane preset 1\n\nstate=AQID\nfoo=bar\njust text\nname=Vox\n\n",
     "Vox",
     {1, 2, 3},
     ""},
    {"the last name counts", "Skelvane preset 1\nname=A\nstate=AQID\nname=B\n", "B", {1, 2, 3}, ""},
    {"a name keeps = and spaces", "Skelvane preset 1\nname= a=b \nstate=AQID\n", " a=b ", {1, 2, 3}, ""},
    {"keys are exact",
     "Skelvane preset 1\nName=X\n name=Y\nname=Vox\nState=Zg==\nstate=AQID\n",
     "Vox",
     {1, 2, 3},
     ""},
    {"a lone CR stays in the name", "Skelvane preset 1\nname=a\rb\nstate=AQID\n", "a\rb", {1, 2, 3}, ""},
    {"no name line: the stem", "Skelvane preset 1\nstate=AQID\n", "Lead", {1, 2, 3}, ""},
    {"an empty last name: the stem",
     "Skelvane preset 1\nname=Vox\nname=\nstate=AQID\n",
     "Lead",
     {1, 2, 3},
     ""},
    {"a bad state repaired by a later one",
     "Skelvane preset 1\nname=Vox\nstate=AQ@D\nstate=BAUG\n",
     "Vox",
     {4, 5, 6},
     ""},
    {"a good state spoilt by a later one",
     "Skelvane preset 1\nname=Vox\nstate=AQID\nstate=AQI\n",
     "",
     {},
     kNoState},
    {"header only", "Skelvane preset 1\n", "", {}, kNoState},
    {"empty state", "Skelvane preset 1\nname=Vox\nstate=\n", "", {}, kNoState},
    {"state length not a multiple of 4", "Skelvane preset 1\nstate=AQIDB\n", "", {}, kNoState},
    {"state with a blank inside", "Skelvane preset 1\nstate=AQ ID\n", "", {}, kNoState},
    {"state wrapped onto two lines", "Skelvane preset 1\nstate=AQIDBA\nUG\n", "", {}, kNoState},
    {"URL-safe base64", "Skelvane preset 1\nstate=-_-_\n", "", {}, kNoState},
    {"header with a trailing space", "Skelvane preset 1 \nstate=AQID\n", "", {}, kNotAPreset},
    {"header in lower case", "skelvane preset 1\nstate=AQID\n", "", {}, kNotAPreset},
    {"byte-order mark", "\xEF\xBB\xBFSkelvane preset 1\nstate=AQID\n", "", {}, kNotAPreset},
    {"empty first line", "\nSkelvane preset 1\nstate=AQID\n", "", {}, kNotAPreset},
    {"empty file", "", "", {}, kNotAPreset},
};

class ReadPresetText : public testing::TestWithParam<ReadCase>
{
protected:
  TempFolder mFolder;
};

TEST_P(ReadPresetText, LenientlyAsTheFileSays)
{
  const ReadCase& c = GetParam();
  const fs::path file = mFolder / "Lead.svpreset";
  WriteTextFile(file, c.text);
  PresetRecord record;
  // A marker that shows whether a failed read has written to the record.
  record.name = "untouched";
  std::string error;
  const bool ok = skelvane::ReadPresetFile(kPresetFormat, file, record, error);
  if (!c.state.empty())
  {
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(record.name, c.name);
    EXPECT_EQ(record.state, c.state);
    EXPECT_EQ(record.path, file);
    return;
  }
  ASSERT_FALSE(ok);
  EXPECT_EQ(error, c.error);
  // A wrong header must be noticed before the record is touched. For an unreadable state nothing
  // is promised about the name.
  if (c.error == kNotAPreset)
  {
    EXPECT_EQ(record.name, "untouched");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadPresetText, testing::ValuesIn(kReadCases));

TEST(PresetFile, MissingFileAndFolderAreNotPresets)
{
  TempFolder folder;
  // A folder can bear a preset's name; reading it must fail just as a missing file does.
  fs::create_directory(folder / "Lead.svpreset");
  PresetRecord record;
  std::string error;
  EXPECT_FALSE(skelvane::ReadPresetFile(kPresetFormat, folder / "Lead.svpreset", record, error));
  EXPECT_EQ(error, kNotAPreset);
  EXPECT_FALSE(skelvane::ReadPresetFile(kPresetFormat, folder / "Gone.svpreset", record, error));
  EXPECT_EQ(error, "not an Skelvane preset: Gone.svpreset");
}

TEST(PresetFile, FilesBeyondTheBoundAreNotPresets)
{
  TempFolder folder;
  const std::string head = "Skelvane preset 1\nname=Lead\nstate=AQID\n";
  // Blank lines are ignored, so the padding changes only the size, here exactly the largest one
  // allowed. Binary mode keeps each line feed at one byte, and the temporary stream closes at the
  // end of the statement, before the read.
  std::ofstream(folder / "Lead.svpreset", std::ios::binary)
      << head << std::string(skelvane::kMaxPresetFileBytes - head.size(), '\n');
  PresetRecord record;
  std::string error;
  EXPECT_TRUE(skelvane::ReadPresetFile(kPresetFormat, folder / "Lead.svpreset", record, error)) << error;
  std::ofstream(folder / "Lead.svpreset", std::ios::binary | std::ios::app) << '\n'; // one byte too many
  EXPECT_FALSE(skelvane::ReadPresetFile(kPresetFormat, folder / "Lead.svpreset", record, error));
  EXPECT_EQ(error, kNotAPreset);
}

TEST(PresetFile, LongNamesAreCutOnACharacterBoundary)
{
  // The bound is 320 bytes, not characters. With 319 letters, the three-byte character would end
  // at 322 and is dropped whole; with 317 it ends exactly at 320 and stays, and only the "b" goes.
  const struct
  {
    std::string name, expected;
  } cases[] = {
      {std::string(400, 'a'), std::string(320, 'a')},
      {std::string(320, 'a'), std::string(320, 'a')},
      {std::string(319, 'a') + "\xE2\x80\xA6", std::string(319, 'a')}, // the straddling character goes whole
      {std::string(317, 'a') + "\xE2\x80\xA6" "b", std::string(317, 'a') + "\xE2\x80\xA6"},
  };
  for (const auto& c : cases)
  {
    std::istringstream in("Skelvane preset 1\nname=" + c.name + "\nstate=AQID\n");
    PresetRecord record;
    std::string error;
    ASSERT_TRUE(skelvane::ParsePresetText(kPresetFormat, in, record, error, "x"));
    EXPECT_EQ(record.name, c.expected);
  }
}

// The stem is used only when reading a file. Parsing a stream leaves name and path empty, and its
// last argument serves just to name the source in messages.
TEST(PresetFile, TextWithoutNameKeepsItEmpty)
{
  std::istringstream in("Skelvane preset 1\nstate=AQID\n");
  PresetRecord record;
  std::string error;
  ASSERT_TRUE(skelvane::ParsePresetText(kPresetFormat, in, record, error, "factory preset"));
  EXPECT_EQ(record.name, "");
  EXPECT_TRUE(record.path.empty());

  std::istringstream broken("Skelvane preset 1\n");
  EXPECT_FALSE(skelvane::ParsePresetText(kPresetFormat, broken, record, error, "factory preset"));
  EXPECT_EQ(error, "the preset has no readable state: factory preset");
}

Bytes Sequence(size_t n)
{
  Bytes bytes(n);
  // The factor is odd, so the first 256 values are all different, and a lost or swapped byte shows
  // up in the comparison.
  for (size_t i = 0; i < n; ++i)
    bytes[i] = uint8_t(i * 37 + 11);
  return bytes;
}

TEST(PresetFile, WrittenBytesReadBack)
{
  // Sizes 1, 2 and 3 give base64 with two, one and no padding characters. A line break in the name
  // would end its line early, so each CR or LF is written as a space, while the file name gets a
  // dash. The empty name is written as it is and returns as the stem "Preset".
  const struct
  {
    std::string name;
    size_t stateSize;
    std::string writtenName; // as it stands in the file
    std::string file;
    std::string nameBack;
  } cases[] = {
      {"Vox", 1, "Vox", "Vox.svpreset", "Vox"},
      {"Lead \xC3\xA9", 2, "Lead \xC3\xA9", "Lead \xC3\xA9.svpreset", "Lead \xC3\xA9"},
      {"a\r\nb", 3, "a  b", "a--b.svpreset", "a  b"},
      {"x\ny\rz", 223, "x y z", "x-y-z.svpreset", "x y z"},
      {"", 4, "", "Preset.svpreset", "Preset"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.file);
    TempFolder folder;
    const Bytes state = Sequence(c.stateSize);
    std::string error;
    ASSERT_TRUE(skelvane::WritePresetFile(kPresetFormat, folder.Path(), c.name, state, error)) << error;
    const std::string text = ReadTextFile(folder / c.file);
    EXPECT_EQ(text, "Skelvane preset 1\nname=" + c.writtenName +
                        "\nstate=" + hollowmere::EncodeBase64(state) + "\n");
    // 18 is the header with its line feed, 6 is "name=" and 7 is "state=", each with a line feed.
    // "Vox" with one byte gives 18 + 9 + 11 = 38.
    EXPECT_EQ(text.size(), 18 + (c.writtenName.size() + 6) + (4 * ((c.stateSize + 2) / 3) + 7));
    // No partial file may stay behind after a successful write.
    EXPECT_FALSE(fs::exists(folder / (c.file + ".partial")));
    PresetRecord record;
    ASSERT_TRUE(skelvane::ReadPresetFile(kPresetFormat, folder / c.file, record, error)) << error;
    EXPECT_EQ(record.name, c.nameBack);
    EXPECT_EQ(record.state, state);
  }
}

TEST(PresetFile, FailedWriteSaysWhereAndCreatesNothing)
{
  TempFolder folder;
  // A plain file where a parent folder is needed blocks the write for any user, which permissions
  // would not do for root.
  WriteTextFile(folder / "file", "not a folder");
  const fs::path presets = folder / "file" / "Presets";
  std::string error;
  EXPECT_FALSE(skelvane::WritePresetFile(kPresetFormat, presets, "Vox", {1}, error));
  EXPECT_EQ(error, "could not write " + (presets / "Vox.svpreset").string());
  EXPECT_EQ(ReadTextFile(folder / "file"), "not a folder");
}

// The factory state as its fields are listed: a version-1 saved state.
Bytes FactoryState()
{
  Bytes bytes;
  auto put = [&bytes](const void* data, size_t size)
  {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
  };
  // Values are copied as they lie in memory, so the expected bytes hold only on a little-endian
  // machine.
  static_assert(std::endian::native == std::endian::little);
  auto putInt = [&put](int32_t v) { put(&v, 4); };
  put("1SVS", 4);
  // The last number, 11, is the length of the text that follows without a terminator. In all: 4 +
  // 20 + 11 + 8 + 22 * 8 + 4 = 223 bytes.
  for (int32_t v : {1, 5, 720, 508, 11})
    putInt(v);
  put("Live vocals", 11);
  putInt(0);
  putInt(22);
  for (double v : kLiveVocalsValues)
    put(&v, 8);
  putInt(0);
  return bytes;
}

TEST(FactoryPresets, LiveVocalsHoldsItsVersionOneState)
{
  ASSERT_NE(skelvane::kFactoryPresetTexts[0], nullptr);
  // A null pointer ends the list, so there is exactly one factory preset.
  EXPECT_EQ(skelvane::kFactoryPresetTexts[1], nullptr);
  std::istringstream in(skelvane::kFactoryPresetTexts[0]);
  PresetRecord record;
  std::string error;
  ASSERT_TRUE(skelvane::ParsePresetText(kPresetFormat, in, record, error, skelvane::kFactoryPresetSource))
      << error;
  EXPECT_EQ(record.name, "Live vocals");
  ASSERT_EQ(record.state.size(), 223u);
  EXPECT_EQ(record.state, FactoryState());
  // The text is in the written form: three LF-ended lines.
  EXPECT_EQ(std::string(skelvane::kFactoryPresetTexts[0]),
            "Skelvane preset 1\nname=Live vocals\nstate=" + hollowmere::EncodeBase64(FactoryState()) + "\n");
}
} // namespace
