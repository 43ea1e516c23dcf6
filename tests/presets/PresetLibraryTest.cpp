/*
 * Checks how preset names become files and how the preset folder reads back as a list. The first
 * test covers the pure mapping from name to path; the save target tests fill a temporary folder
 * and ask which file a save would write. The last group points XDG_DATA_HOME at a temporary
 * folder, so the calls that find the user's folder themselves can run. Files are often written by
 * hand, so that the file name and the name inside can disagree.
 */
#include "PresetLibrary.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ScopedEnv.h"
#include "TempFolder.h"

namespace fs = std::filesystem;
using skelvane::kPresetFormat;

namespace
{
// Maps a name with a fixed folder, extension and fallback. The parent check runs for each case, so
// a separator surviving in the result fails even before the file names are compared.
std::string FileNameFor(const std::string& name)
{
  const fs::path folder = "/data/Skelvane/Presets";
  const fs::path file = skelvane::PresetFilePath(folder, name, ".svpreset", "Preset");
  EXPECT_EQ(file.parent_path(), folder) << "outside the folder: " << file;
  return file.filename().string();
}

TEST(PresetFilePath, NamingRule)
{
  // The base name is limited to 80 bytes and a character is never split: 79 letters plus a
  // two-byte é make 81 bytes, so the é goes as a whole and 79 letters remain.
  const std::string letters79(79, 'a');
  const std::string letters80(80, 'b');
  // The expected results also fix the order of steps. A hundred spaces and "x" give the fallback
  // because the cut comes before the trim. "../../etc/passwd" first becomes "..-..-etc-passwd",
  // then loses its leading dots. " CON. " is trimmed before the check for reserved device names
  // adds the "-".
  const struct
  {
    std::string name;
    std::string file;
  } cases[] = {
      {"Bass/Lead", "Bass-Lead.svpreset"},
      {"Tab\there", "Tab-here.svpreset"},
      {"a\\b:c*d?e\"f<g>h|i", "a-b-c-d-e-f-g-h-i.svpreset"},
      {std::string("nul\0byte", 8), "nul-byte.svpreset"},
      {"keep \x7F and \xC3\xA9", "keep \x7F and \xC3\xA9.svpreset"},
      {"  Pad. ", "Pad.svpreset"},
      {"...", "Preset.svpreset"},
      {"", "Preset.svpreset"},
      {"    ", "Preset.svpreset"},
      {"con", "con-.svpreset"},
      {"Nul.mix", "Nul.mix-.svpreset"},
      {"COM7", "COM7-.svpreset"},
      {"lpt1", "lpt1-.svpreset"},
      {"COM0", "COM0.svpreset"},
      {"LPT10", "LPT10.svpreset"},
      {"CONSOLE", "CONSOLE.svpreset"},
      {" CON. ", "CON-.svpreset"},
      {letters79 + "\xC3\xA9", letters79 + ".svpreset"},
      {letters80 + "\xC3\xA9", letters80 + ".svpreset"},
      {letters80, letters80 + ".svpreset"},
      {std::string(100, ' ') + "x", "Preset.svpreset"},
      {std::string(78, 'c') + "\xE2\x82\xAC", std::string(78, 'c') + ".svpreset"},
      // Names that try to leave the folder.
      {"../../etc/passwd", "-..-etc-passwd.svpreset"},
      {"..", "Preset.svpreset"},
      {"/", "-.svpreset"},
      {"/etc/cron.d/job", "-etc-cron.d-job.svpreset"},
      {"..\\..\\x", "-..-x.svpreset"},
      {std::string(79, '.') + "/x", "-.svpreset"},
      {"a/../../b", "a-..-..-b.svpreset"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileNameFor(c.name), c.file) << "name: " << c.name;
}

class PresetSaveTarget : public testing::Test
{
protected:
  fs::path Target(const std::string& name)
  {
    return skelvane::PresetSaveTarget(kPresetFormat, mFolder.Path(), name);
  }
  // ASSERT_TRUE leaves only this helper on failure; the calling test goes on.
  void Save(const std::string& name)
  {
    std::string error;
    ASSERT_TRUE(skelvane::WritePresetFile(kPresetFormat, mFolder.Path(), name, {1, 2, 3}, error)) << error;
  }
  // Writes a preset by hand, so the file name need not follow from the name inside. "AQID" is
  // Base64 for the bytes 1, 2, 3.
  void Put(const std::string& file, const std::string& name)
  {
    WriteTextFile(mFolder / file, "Skelvane preset 1\nname=" + name + "\nstate=AQID\n");
  }

  TempFolder mFolder;
};

TEST_F(PresetSaveTarget, NamesThatMeetOnOneFileTakeSuffixes)
{
  // The order of the saves decides the suffixes: the first name gets the plain file, the next two
  // find it held by another name and move on to -1 and -2.
  Save("Bass/Lead");
  Save("Bass-Lead");
  Save("Bass:Lead");
  EXPECT_EQ(Target("Bass/Lead"), mFolder / "Bass-Lead.svpreset");
  EXPECT_EQ(Target("Bass-Lead"), mFolder / "Bass-Lead-1.svpreset");
  EXPECT_EQ(Target("Bass:Lead"), mFolder / "Bass-Lead-2.svpreset");
  EXPECT_EQ(Target("Bass*Lead"), mFolder / "Bass-Lead-3.svpreset");
  // Saving again replaces the preset's own file.
  Save("Bass-Lead");
  EXPECT_EQ(skelvane::ReadPresetFolder(kPresetFormat, mFolder.Path()).size(), 3u);
}

TEST_F(PresetSaveTarget, OwnFileFoundByTheNameInside)
{
  // Names are compared with case, so a file holding "lead" is not the one for "Lead".
  Put("Lead.svpreset", "lead");
  EXPECT_EQ(Target("Lead"), mFolder / "Lead-1.svpreset");
  WriteTextFile(mFolder / "Pad.svpreset", "Skelvane preset 1\nstate=AQID\n"); // no name line: holds Pad
  EXPECT_EQ(Target("Pad"), mFolder / "Pad.svpreset");
  // The own file wins although the plain name comes earlier in the suffix order.
  Put("Keys-1.svpreset", "Keys");
  Put("Keys.svpreset", "Other");
  EXPECT_EQ(Target("Keys"), mFolder / "Keys-1.svpreset");
}

// A save never adds a second preset of a name the list holds: it writes that preset's file, whatever the
// file is called, and what is no preset (a dangling link, a link loop) is skipped like a missing file.
TEST_F(PresetSaveTarget, TheListedPresetsOwnFileWhateverItIsCalled)
{
  // At 120 bytes the name is longer than a file name may hold, so only the full name inside the
  // file can identify it.
  const std::string longName(120, 'L');
  Put("Vocal (1).svpreset", "Vocal");
  Put("Cut short.svpreset", longName);
  Put("cr-name.svpreset", "cr\rname");
  Put("tab.svpreset", "ta\tb");
  fs::create_symlink(mFolder / "nowhere.svpreset", mFolder / "Dangling.svpreset");
  fs::create_symlink(mFolder / "Loop.svpreset", mFolder / "Loop.svpreset");
  const struct
  {
    std::string name;
    fs::path target;
  } cases[] = {
      {"Vocal", mFolder / "Vocal (1).svpreset"},
      {longName, mFolder / "Cut short.svpreset"},
      {"cr name", mFolder / "cr-name.svpreset"}, // the same name once written on one line
      {"cr\nname", mFolder / "cr-name.svpreset"},
      {"tab", mFolder / "tab.svpreset"},
      {"Dangling", mFolder / "Dangling.svpreset"},
      {"Loop", mFolder / "Loop.svpreset"},
      {"vocal", mFolder / "vocal.svpreset"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Target(c.name), c.target) << c.name;
  EXPECT_TRUE(skelvane::ListedPresetFile(kPresetFormat, mFolder.Path(), "Dangling").empty());
  EXPECT_TRUE(skelvane::ListedPresetFile(kPresetFormat, mFolder.Path(), "Loop").empty());
  // Two files of one name (one copied by hand): the first in list order, which a load also reads.
  fs::copy_file(mFolder / "Vocal (1).svpreset", mFolder / "Vocal (2).svpreset");
  // Which copy comes first is taken from the list itself, so the test relies on no order between
  // files of equal name.
  const auto list = skelvane::ReadPresetFolder(kPresetFormat, mFolder.Path());
  const auto first = std::find_if(list.begin(), list.end(), [](const auto& r) { return r.name == "Vocal"; });
  ASSERT_NE(first, list.end());
  EXPECT_EQ(Target("Vocal"), first->path);
}

TEST_F(PresetSaveTarget, BrokenFilesAndFoldersAreSkipped)
{
  WriteTextFile(mFolder / "Lead.svpreset", "garbage");
  fs::create_directory(mFolder / "Lead-1.svpreset");
  // Opening a FIFO for reading normally blocks until a writer appears, so a lookup that simply
  // opened each candidate would hang here.
  ASSERT_EQ(mkfifo((mFolder / "Lead-2.svpreset").c_str(), 0600), 0);
  EXPECT_EQ(Target("Lead"), mFolder / "Lead-3.svpreset");
  EXPECT_EQ(Target("CON"), mFolder / "CON-.svpreset");
  Put("CON-.svpreset", "con");
  EXPECT_EQ(Target("CON"), mFolder / "CON--1.svpreset");
}

TEST_F(PresetSaveTarget, NeverAnotherPresetsFileWhenAllAreTaken)
{
  // Takes the plain name and the suffixes 1 to 999, after which the search gives up with an empty
  // path and the write must fail with a message.
  Put("Lead.svpreset", "other");
  for (int n = 1; n <= 999; ++n)
    Put("Lead-" + std::to_string(n) + ".svpreset", "other " + std::to_string(n));
  EXPECT_TRUE(Target("Lead").empty());
  std::string error;
  EXPECT_FALSE(skelvane::WritePresetFile(kPresetFormat, mFolder.Path(), "Lead", {9}, error));
  EXPECT_NE(error.find("Lead"), std::string::npos) << error;
  EXPECT_EQ(ReadTextFile(mFolder / "Lead-999.svpreset"), "Skelvane preset 1\nname=other 999\nstate=AQID\n");
}

// A data home of the test's own, as XDG_DATA_HOME.
class UserPresets : public testing::Test
{
protected:
  void Put(const std::string& file, const std::string& name)
  {
    fs::create_directories(mPresets);
    WriteTextFile(mPresets / file, "Skelvane preset 1\nname=" + name + "\nstate=AQID\n");
  }

  // Declaration order matters: mDataHome and mPresets are both initialised from mHome.
  TempFolder mHome;
  ScopedEnv mDataHome{"XDG_DATA_HOME", mHome.Path().string()};
  fs::path mPresets = mHome / "Skelvane" / "Presets";
};

TEST_F(UserPresets, FolderIsBelowTheDataHome)
{
  EXPECT_EQ(skelvane::PresetFolder(), mPresets);
  EXPECT_TRUE(skelvane::ListUserPresets().empty()); // missing folder
  EXPECT_FALSE(fs::exists(mPresets));
}

TEST_F(UserPresets, ListedByNameByteForByte)
{
  // The numbered file names run against the preset names, so sorting by file would fail.
  Put("1.svpreset", "b");
  Put("2.svpreset", "B");
  Put("3.svpreset", "a");
  Put("4.svpreset", "\xC3\xA9");
  Put("5.svpreset", "a");
  Put("6.SVPRESET", "capital extension");
  WriteTextFile(mPresets / "7.svpreset", "broken");
  WriteTextFile(mPresets / ".svpreset", "Skelvane preset 1\nstate=AQID\n");
  fs::create_directories(mPresets / "sub.svpreset");
  WriteTextFile(mPresets / "sub.svpreset" / "8.svpreset", "Skelvane preset 1\nname=nested\nstate=AQID\n");
  // Bytes compare as unsigned: "B" is 0x42, "a" 0x61 and é starts with 0xC3, so it comes last.
  // Both "a" entries stay, while the other extension, the broken file, the bare ".svpreset" and
  // the subfolder are left out.
  EXPECT_EQ(skelvane::UserPresetNames(), (std::vector<std::string>{"B", "a", "a", "b", "\xC3\xA9"}));
  const auto records = skelvane::ListUserPresets();
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0].path, mPresets / "2.svpreset");
  EXPECT_EQ(records[0].state, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(UserPresets, SavedPresetsAppearInTheList)
{
  std::string error;
  // The folder does not exist yet, so the first save has to create it. The list shows the name
  // unchanged; only the file name is altered.
  ASSERT_TRUE(skelvane::WritePresetFile(kPresetFormat, skelvane::PresetFolder(), "../Escape", {7}, error))
      << error;
  ASSERT_TRUE(skelvane::WritePresetFile(kPresetFormat, skelvane::PresetFolder(), "Vox", {8}, error)) << error;
  EXPECT_EQ(skelvane::UserPresetNames(), (std::vector<std::string>{"../Escape", "Vox"}));
  EXPECT_TRUE(fs::exists(mPresets / "-Escape.svpreset"));
  // This is where the path would lead if "../" were kept.
  EXPECT_FALSE(fs::exists(mHome / "Skelvane" / "Escape.svpreset"));
}
} // namespace
