// Presets on a plug-in object, with real files in a private data folder: load, save, save as, replace,
// delete, the modified mark, and every message box (answered through the editor's message box); the
// preset bar of the editor where a name's form and stepping are what is tested.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "Base64.h"
#include "FactoryPresets.h"
#include "LiveVocalsValues.h"
#include "OverlayTestSupport.h"
#include "PresetBarControl.h"
#include "PresetLibrary.h"
#include "TestSupport.h"

namespace
{
using namespace skelvane;
namespace fs = std::filesystem;
using iplug::igraphics::IGraphics;

// Records what the host is told about parameter edits.
class RecordingHandler : public Steinberg::Vst::IComponentHandler
{
public:
  Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override { return Log("begin", id); }
  Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue v) override
  {
    // A later value for the same id replaces the earlier one, so this map holds the last value per
    // parameter, while calls keeps the order and the repeats.
    performed[id] = v;
    return Log("perform", id);
  }
  Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override { return Log("end", id); }
  Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override { return Steinberg::kResultOk; }
  // Offers no further interface: whatever id is asked for, the out pointer is cleared and the
  // caller gets kNoInterface.
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
  {
    *obj = nullptr;
    return Steinberg::kNoInterface;
  }
  // The count starts at 1 and nothing is deleted when it falls to zero, because the handler is a
  // plain member of the fixture and lives exactly as long as the fixture does.
  Steinberg::uint32 PLUGIN_API addRef() override { return ++refs; }
  Steinberg::uint32 PLUGIN_API release() override { return --refs; }

  Steinberg::tresult Log(const char* what, Steinberg::Vst::ParamID id)
  {
    // One text per call, such as "begin 0" or "end 21", lets a test check the kind of call, the
    // parameter and the order with one comparison.
    calls.push_back(std::string(what) + " " + std::to_string(id));
    return Steinberg::kResultOk;
  }
  std::vector<std::string> calls;
  std::map<Steinberg::Vst::ParamID, double> performed;
  std::atomic<Steinberg::uint32> refs{1};
};

// Reads in binary mode, so comparisons are byte for byte. A file that cannot be opened gives an
// empty string and no error.
std::string ReadText(const fs::path& file)
{
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path& file, const std::string& text)
{
  fs::create_directories(file.parent_path());
  // The stream is a temporary, so the file is flushed and closed when this statement ends and can
  // be read in full right after it.
  std::ofstream(file, std::ios::binary) << text;
}

// Gives each test a plug-in with a recording host handler. The editor is opened by the tests that
// need it, and ticks are run by hand, so a test decides when work that waits for a tick, such as
// the replace question or the modified mark, takes place.
class PresetTest : public PluginTest
{
protected:
  void SetUp() override
  {
    // The font must be registered before OpenEditor() asks for it by its file name.
    graphics_test::RegisterRobotoResources();
    mPlugin->setComponentHandler(&mHandler);
  }
  void TearDown() override
  {
    mPlugin->CloseUI();
    // mHandler belongs to this class and is destroyed before the inherited members, so the plug-in
    // has to let go of it here.
    mPlugin->setComponentHandler(nullptr);
  }
  fs::path Folder() const { return PresetFolder(); }
  IGraphics& OpenEditor()
  {
    EXPECT_TRUE(mPlugin->CreateUI());
    IGraphics& ui = *mPlugin->GetUI();
    ui.LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
    return ui;
  }
  void Idle() { mPlugin->OnIdle(); }
  // Takes the plain value, not the normalised one, and does not pass through the host handler: a
  // test may set parameters and still count the handler's calls exactly.
  void SetParam(int idx, double value) { mPlugin->GetParam(idx)->Set(value); }
  double Param(int idx) const { return mPlugin->GetParam(idx)->Value(); }
  // The text of the open message box; "" when none is open.
  std::string Box() const
  {
    const IGraphics* ui = mPlugin->GetUI();
    // A plug-in without an editor gives "" as well, so tests that expect a message have to call
    // OpenEditor() first.
    return ui && ui->IsMessageBoxOpen() ? ui->GetMessageBoxText() : "";
  }
  // Answers as a user would, by a click in the middle of the drawn dialog instead of a direct
  // call. The ASSERT leaves only this helper when no box is open; the test itself runs on.
  void Answer(iplug::igraphics::EMsgBoxResult button)
  {
    IGraphics& ui = *mPlugin->GetUI();
    ASSERT_TRUE(ui.IsMessageBoxOpen());
    graphics_test::ClickRect(ui, ui.GetMessageBoxButtonRect(button));
  }
  // A preset file of these state bytes, written without the plug-in's save.
  void PlaceState(const std::string& name, const std::vector<uint8_t>& state)
  {
    std::string error;
    ASSERT_TRUE(WritePresetFile(kPresetFormat, Folder(), name, state, error)) << error;
  }
  // The same bytes that a save puts into a preset file, with the preset name, theme and window
  // size included, which makes them usable both as a file's content and as the expected result of
  // a save.
  std::vector<uint8_t> CurrentState()
  {
    iplug::IByteChunk chunk;
    EXPECT_TRUE(mPlugin->SerializeState(chunk));
    return {chunk.GetData(), chunk.GetData() + chunk.Size()};
  }

  RecordingHandler mHandler;
};

TEST_F(PresetTest, FactoryPresetSetsItsValuesButKeepsThemeAndWindow)
{
  // Theme 2 and scale 1.5 are set before the load so that a preset that brought its own theme or
  // window size would show in the checks below.
  mPlugin->SelectTheme(2);
  IGraphics& ui = OpenEditor();
  mPlugin->SetWindowScale(1.5f);
  SetParam(kMix, 40.);
  ASSERT_EQ(FactoryPresetNames(), std::vector<std::string>{"Live vocals"});
  mPlugin->LoadFactoryPreset("Live vocals");
  EXPECT_EQ(Box(), "");
  for (int i = 0; i < kNumParams; ++i) // as the host has them: through their normalised values
    EXPECT_NEAR(Param(i), kLiveVocalsValues[static_cast<size_t>(i)], 1e-12) << i;
  EXPECT_EQ(mPlugin->CurrentPresetName(), "Live vocals");
  EXPECT_TRUE(mPlugin->CurrentPresetIsFactory());
  EXPECT_FALSE(mPlugin->IsPresetModified());
  EXPECT_EQ(mPlugin->GetThemeIndex(), 2);
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 1.5f);
  // The host hears every parameter as one gesture: all begins, all values, all ends.
  ASSERT_EQ(mHandler.calls.size(), 3u * kNumParams);
  EXPECT_EQ(mHandler.calls.front(), "begin 0");
  EXPECT_EQ(mHandler.calls[kNumParams], "perform 0");
  EXPECT_EQ(mHandler.calls.back(), "end 21");
  for (int i = 0; i < kNumParams; ++i)
    EXPECT_DOUBLE_EQ(mHandler.performed[static_cast<Steinberg::Vst::ParamID>(i)],
                     mPlugin->GetParam(i)->ToNormalized(kLiveVocalsValues[static_cast<size_t>(i)]))
        << i;
  // Emptied so that the check below sees only the second load, whose capital V matches no factory
  // preset and therefore sends nothing to the host.
  mHandler.calls.clear();
  mPlugin->LoadFactoryPreset("Live Vocals"); // names are compared byte for byte
  EXPECT_TRUE(mHandler.calls.empty());
}

TEST_F(PresetTest, UserPresetBringsItsThemeAndWindowSize)
{
  IGraphics& ui = OpenEditor();
  mPlugin->SelectTheme(1);
  mPlugin->SetWindowScale(1.5f); // 1080 x 762
  SetParam(kInput, 3.);
  mPlugin->SavePresetAs("Wide");
  ASSERT_TRUE(fs::exists(Folder() / "Wide.svpreset"));
  // Theme, scale and Input are all moved away from what was saved, so each of them can return to
  // its saved value only through the load.
  mPlugin->SelectTheme(4);
  mPlugin->SetWindowScale(1.f);
  SetParam(kInput, 0.);
  Idle(); // the theme change rebuilds the editor
  mPlugin->LoadUserPresetByName("Wide");
  EXPECT_EQ(Param(kInput), 3.);
  EXPECT_EQ(mPlugin->GetThemeIndex(), 1);
  // Loading sets the theme index at once but leaves the rebuild of the editor pending; no tick has
  // run since the load.
  EXPECT_TRUE(mPlugin->IsEditorRebuildPending());
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 1.5f);
  EXPECT_EQ(mPlugin->CurrentPresetName(), "Wide");
  EXPECT_FALSE(mPlugin->CurrentPresetIsFactory());
}

TEST_F(PresetTest, APresetThatCannotBeAppliedChangesNothing)
{
  IGraphics& ui = OpenEditor();
  mPlugin->SelectTheme(3);
  SetParam(kDrive, 4.);
  mPlugin->SavePresetAs("Current");
  // The tick after a save takes the snapshot that later values are compared with. Without it, the
  // change to 5 below would become part of the snapshot and the mark would not appear.
  Idle();
  SetParam(kDrive, 5.);
  Idle();
  ASSERT_TRUE(mPlugin->IsPresetModified());
  std::vector<uint8_t> state = CurrentState();
  // The name "Current" takes 7 bytes, so the values start at byte 39. The remaining 61 bytes hold
  // seven whole values and 5 bytes of the eighth.
  std::vector<uint8_t> truncated(state.begin(), state.begin() + 100); // cut inside the values
  std::vector<uint8_t> foreign = state;
  // The first byte is part of the magic number. UnserializeState reads bytes without the magic as
  // the legacy layout, but a preset must have it, so this one has to be refused.
  foreign[0] = 'X';
  PlaceState("Cut", truncated);
  PlaceState("Foreign", foreign);
  WriteText(Folder() / "Gone.svpreset", "Skelvane preset 1\nname=Gone\nstate=AQID\n");
  // The list is taken while Gone.svpreset still exists, and the file is removed afterwards. Its
  // record then points at nothing, and the load has to notice this when it opens the file.
  const std::vector<PresetRecord> list = ListUserPresets();
  fs::remove(Folder() / "Gone.svpreset");
  // Another theme in the damaged state must not get through either.
  std::vector<uint8_t> otherTheme = truncated;
  // Byte 8 follows the magic and the version and is the low byte of the theme, which changes from
  // 3 to 0. Theme 0 is valid, so only the damage further on can stop it from being applied.
  otherTheme[8] = 0;

  const struct
  {
    const char* name;
    std::string text;
  } cases[] = {
      {"Cut", "Could not load the preset: its state is damaged."},
      {"Foreign", "Could not load the preset: it does not hold an Skelvane state."},
      {"Gone", "Could not load the preset: not an Skelvane preset: Gone.svpreset"},
  };
  const std::vector<double> before = mPlugin->GetParamValues();
  // Each case below must leave this list empty: a refused preset may not open a gesture with the
  // host, not even one that is closed again without a value.
  mHandler.calls.clear();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Loading through the record, not by name, is what lets "Gone" reach the file reader: a fresh
    // listing would no longer contain it.
    for (const PresetRecord& record : list)
      if (record.name == c.name)
        mPlugin->LoadUserPreset(record);
    EXPECT_EQ(Box(), c.text);
    Answer(iplug::igraphics::kOK);
    EXPECT_EQ(mPlugin->GetParamValues(), before);
    EXPECT_EQ(mPlugin->GetThemeIndex(), 3);
    EXPECT_FLOAT_EQ(ui.GetDrawScale(), 1.f);
    EXPECT_EQ(mPlugin->CurrentPresetName(), "Current");
    EXPECT_TRUE(mPlugin->IsPresetModified());
    EXPECT_TRUE(mHandler.calls.empty());
    // The mark has to survive a tick too, since a refused load must not take a new snapshot or
    // clear the flag.
    Idle();
    EXPECT_TRUE(mPlugin->IsPresetModified());
  }
  // This record has no path: ApplyPreset works on the bytes in the record and reads no file. The
  // theme stands before the cut in these bytes, so it may be applied only after the whole state
  // has been checked.
  PresetRecord damaged{"Cut", otherTheme, {}};
  mPlugin->ApplyPreset(damaged, false);
  EXPECT_EQ(Box(), "Could not load the preset: its state is damaged.");
  EXPECT_EQ(mPlugin->GetThemeIndex(), 3);
  EXPECT_EQ(mPlugin->GetParamValues(), before);
}

// The folder holds one real preset among entries that share its extension. Listing must judge them
// by type and size before reading, because some of them would never finish.
TEST_F(PresetTest, HugeFilesAndNonPresetsAreNeitherListedNorRead)
{
  PlaceState("Good", CurrentState());
  // The lines are well formed, but the state alone is kMaxPresetFileBytes long, so with the lines
  // around it the file is over the limit and size is the reason for the refusal.
  WriteText(Folder() / "Huge.svpreset",
            "Skelvane preset 1\nname=Huge\nstate=" + std::string(kMaxPresetFileBytes, 'A') + "\n");
  WriteText(Folder() / "Text.svpreset", "just some text\n");
  fs::create_directories(Folder() / "Folder.svpreset");
  // Opening a FIFO to read blocks until something writes to it. A listing that opened this entry
  // would hang the test instead of failing it.
  ASSERT_EQ(mkfifo((Folder() / "Fifo.svpreset").c_str(), 0600), 0);
  fs::create_symlink(Folder() / "Fifo.svpreset", Folder() / "LinkToFifo.svpreset");
  // This link leads to a device that never ends, so the type of the link's target has to be
  // checked, not only the name or a reported size.
  fs::create_symlink("/dev/zero", Folder() / "Zero.svpreset");
  EXPECT_EQ(UserPresetNames(), std::vector<std::string>{"Good"});
  PresetRecord record;
  std::string error;
  EXPECT_FALSE(ReadPresetFile(kPresetFormat, Folder() / "Huge.svpreset", record, error));
  EXPECT_EQ(error, "not an Skelvane preset: Huge.svpreset");
  EXPECT_FALSE(ReadPresetFile(kPresetFormat, Folder() / "LinkToFifo.svpreset", record, error));
}

// Every entry of a folder with its type and, for files, its bytes.
std::map<std::string, std::string> FolderContents(const fs::path& folder)
{
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::directory_iterator(folder))
  {
    const std::string name = entry.path().filename().string();
    // The link test must come first: the checks for a regular file and a folder follow links, so a
    // link to a preset would otherwise be recorded as a copy of that preset's bytes.
    if (entry.is_symlink())
      contents[name] = "link to " + fs::read_symlink(entry.path()).string();
    else if (entry.is_regular_file())
      contents[name] = ReadText(entry.path());
    else
      contents[name] = entry.is_directory() ? "folder" : "other";
  }
  return contents;
}

// Compares the whole folder before and after a load, a save and two deletes. Whatever was not
// chosen must keep its type and its bytes, including the entries that are no presets.
TEST_F(PresetTest, ACrowdedFolderChangesOnlyWhatIsChosen)
{
  OpenEditor();
  for (int i = 0; i < 300; ++i)
    PlaceState("Preset " + std::to_string(100 + i), CurrentState());
  WriteText(Folder() / "Huge.svpreset", std::string(8 << 20, 'x'));
  WriteText(Folder() / "Text.svpreset", "Skelvane preset 2\nname=Text\n");
  fs::create_directories(Folder() / "Sub.svpreset");
  ASSERT_EQ(mkfifo((Folder() / "Fifo.svpreset").c_str(), 0600), 0);
  fs::create_symlink(Folder() / "Fifo.svpreset", Folder() / "Piped.svpreset");
  // A preset that lives outside the folder, reached through a link with a preset's name.
  const fs::path outside = mHome.Path() / "outside";
  PlaceState("Linked", CurrentState());
  fs::create_directories(outside);
  // The preset is written by the normal writer and then moved out, so the link that takes its
  // place leads to a fully valid file.
  fs::rename(Folder() / "Linked.svpreset", outside / "Linked.svpreset");
  fs::create_symlink(outside / "Linked.svpreset", Folder() / "Linked.svpreset");
  const std::string outsideText = ReadText(outside / "Linked.svpreset");

  std::map<std::string, std::string> before = FolderContents(Folder());
  const std::vector<std::string> names = UserPresetNames();
  // The 300 numbered presets and the link count. Huge, Text, Sub, Fifo and Piped have the
  // extension but are not listed.
  ASSERT_EQ(names.size(), 301u);
  EXPECT_EQ(names.front(), "Linked");
  const hollowmere::controls::PresetBarCallbacks hooks = mPlugin->MakePresetBarCallbacks();
  hooks.onLoadUserPreset("Preset 399");
  EXPECT_EQ(mPlugin->CurrentPresetName(), "Preset 399");

  // Saving under a FIFO's name writes beside it; deleting the link removes the link only.
  hooks.onSavePresetAs("Fifo");
  // "Fifo" is not in the list, so there is no preset to replace and no question to ask.
  EXPECT_EQ(Box(), "");
  hooks.onDeletePreset("Linked");
  hooks.onDeletePreset("Preset 250");
  std::map<std::string, std::string> after = FolderContents(Folder());
  // Fifo.svpreset is taken by something that is no preset, so the writer adds a number to the file
  // name; the preset itself is still called "Fifo".
  EXPECT_EQ(after.count("Fifo-1.svpreset"), 1u);
  after.erase("Fifo-1.svpreset");
  before.erase("Linked.svpreset");
  before.erase("Preset 250.svpreset");
  // The one new entry is taken out of the later picture and the two deleted ones out of the
  // earlier picture, so equality proves that nothing else changed.
  EXPECT_EQ(after, before);
  EXPECT_EQ(ReadText(outside / "Linked.svpreset"), outsideText);
  // 301 names, plus "Fifo", minus "Linked" and "Preset 250".
  EXPECT_EQ(UserPresetNames().size(), 300u);
}

TEST_F(PresetTest, SaveAsANewNameSavesAtOnceAndMakesItCurrent)
{
  OpenEditor();
  mPlugin->LoadFactoryPreset("Live vocals");
  Idle();
  SetParam(kMix, 70.);
  Idle();
  ASSERT_TRUE(mPlugin->IsPresetModified());
  // A factory preset is no file, so its name is free for a user preset. After this, the same name
  // refers to the user's preset and the factory flag is off.
  mPlugin->SavePresetAs("Live vocals"); // the factory preset's name, no user preset of it yet
  EXPECT_EQ(Box(), "");
  EXPECT_EQ(mPlugin->CurrentPresetName(), "Live vocals");
  EXPECT_FALSE(mPlugin->CurrentPresetIsFactory());
  EXPECT_FALSE(mPlugin->IsPresetModified());
  PresetRecord saved;
  std::string error;
  ASSERT_TRUE(ReadPresetFile(kPresetFormat, Folder() / "Live vocals.svpreset", saved, error)) << error;
  EXPECT_EQ(saved.name, "Live vocals");
  // The state holds the preset's name and flags, so the save has to write them as they will be
  // after it. Writing the old ones would load the preset back as a modified factory preset.
  EXPECT_EQ(saved.state, CurrentState()); // new name, factory flag 0, modified flag 0
  // A tick after the save must not compare with the values from before it and bring the mark back.
  Idle();
  EXPECT_FALSE(mPlugin->IsPresetModified());
}

TEST_F(PresetTest, NamesWithLineBreaksAreSavedFoundAndShownAsOneText)
{
  OpenEditor();
  // Each control character becomes one space and the ends are trimmed: "\r\n" turns into two
  // spaces, while the leading spaces and the final "\n\t" disappear.
  mPlugin->SavePresetAs("  Two\r\nLines\n\t");
  EXPECT_EQ(mPlugin->CurrentPresetName(), "Two  Lines");
  EXPECT_EQ(ReadText(Folder() / "Two  Lines.svpreset").substr(0, 34), "Skelvane preset 1\nname=Two  Lines\n");
  SetParam(kDrive, 3.);
  mPlugin->SavePresetAs("Two\r\nLines"); // its own preset again: no question
  // The question would come up at a tick, so the check for an empty box means something only after
  // one.
  Idle();
  EXPECT_EQ(Box(), "");
  EXPECT_EQ(UserPresetNames(), std::vector<std::string>{"Two  Lines"});
  mPlugin->LoadUserPresetByName("Two  Lines");
  EXPECT_EQ(Param(kDrive), 3.);
}

// The records of the list that hold name.
std::vector<PresetRecord> ListedAs(const std::string& name)
{
  std::vector<PresetRecord> found;
  // The list is a temporary that lives until the loop ends, so its records can be moved out
  // instead of copied.
  for (PresetRecord& record : ListUserPresets())
    if (record.name == name)
      found.push_back(std::move(record));
  return found;
}

// A preset whose file is not named after it (copied in, renamed by hand, or a long name whose file name
// was cut): Save and Save as write that file, so that each name keeps one file, with the new values.
TEST_F(PresetTest, SavesWriteTheFileOfTheListedPresetWhateverItIsCalled)
{
  OpenEditor();
  const std::string longName =
      "Lead for the second chorus, a little brighter than the first one, with more air";
  const struct
  {
    std::string name;
    const char* file;
  } cases[] = {
      {"Vocal", "Vocal (1).svpreset"},
      {longName, "Lead for the second chorus.svpreset"},
  };
  SetParam(kDrive, 1.);
  // "Other" is the preset to switch to later: the question is asked only when the name to be saved
  // is not that of the current preset.
  mPlugin->SavePresetAs("Other");
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.file);
    PlaceState(c.name, CurrentState());
    // PresetSaveTarget tells which file the writer used for the name; moving that file leaves the
    // name inside it untouched.
    fs::rename(PresetSaveTarget(kPresetFormat, Folder(), c.name), Folder() / c.file);
    const hollowmere::controls::PresetBarCallbacks hooks = mPlugin->MakePresetBarCallbacks();
    hooks.onLoadUserPreset(c.name);
    ASSERT_EQ(mPlugin->CurrentPresetName(), c.name);
    SetParam(kDrive, 2.);
    hooks.onSavePresetAs(c.name); // Save: at once
    Idle();
    EXPECT_EQ(Box(), "");
    // A save that worked out the file from the name would add a second file here, and the name
    // would be listed twice.
    ASSERT_EQ(ListedAs(c.name).size(), 1u);
    EXPECT_EQ(ListedAs(c.name)[0].path, Folder() / c.file);

    hooks.onLoadUserPreset("Other");
    SetParam(kDrive, 3.);
    hooks.onSavePresetAs(c.name); // Save as: after the question
    Idle();
    EXPECT_EQ(Box(), "A preset named \"" + c.name + "\" already exists. Replace it?");
    Answer(iplug::igraphics::kYES);
    const std::vector<PresetRecord> listed = ListedAs(c.name);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, Folder() / c.file);
    // Drive is moved to 0 first, so the 3 expected below can only have come from the replaced
    // file.
    SetParam(kDrive, 0.);
    hooks.onLoadUserPreset(c.name);
    EXPECT_EQ(Param(kDrive), 3.);
    SetParam(kDrive, 1.);
    // Makes "Other" current again, so the next round starts from the same place as the first.
    hooks.onLoadUserPreset("Other");
  }
  EXPECT_EQ(UserPresetNames(), (std::vector<std::string>{longName, "Other", "Vocal"}));
}

// What the list does not hold is no preset: saving under its name asks nothing.
TEST_F(PresetTest, SavingUnderTheNameOfWhatIsNoPresetAsksNothing)
{
  OpenEditor();
  // This first save also creates the folder, which the links below need: create_symlink does not
  // make missing parents.
  mPlugin->SavePresetAs("Mine");
  const struct
  {
    const char* name;
    // Receives the very path that a preset of this name would normally use and puts something
    // there that is no preset.
    std::function<void(const fs::path&)> place;
  } cases[] = {
      {"Dangling", [](const fs::path& f) { fs::create_symlink(f.parent_path() / "nowhere", f); }},
      {"Loop", [](const fs::path& f) { fs::create_symlink(f, f); }},
      {"Broken", [](const fs::path& f) { WriteText(f, "Skelvane preset 1\nname=Broken\n"); }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    c.place(Folder() / (std::string(c.name) + ".svpreset"));
    mPlugin->SavePresetAs(c.name);
    Idle();
    EXPECT_EQ(Box(), "");
    EXPECT_EQ(mPlugin->CurrentPresetName(), c.name);
    // The new preset must be found by the list although its usual path was occupied, either there
    // or under another file name.
    EXPECT_EQ(ListedAs(c.name).size(), 1u);
  }
  EXPECT_EQ(ReadText(Folder() / "Broken.svpreset"), "Skelvane preset 1\nname=Broken\n") << "left alone";
}

// A save killed before its rename left temporaries; the next save of that file removes the stale ones.
TEST_F(PresetTest, TheNextSaveRemovesItsFilesStaleTemporaries)
{
  mPlugin->SavePresetAs("Vox");
  // The age of a temporary is judged by its time of last change, so the files are dated relative
  // to one clock reading.
  const auto now = fs::file_time_type::clock::now();
  WriteText(Folder() / "Vox.svpreset.partial-1234567", "half a preset");
  fs::last_write_time(Folder() / "Vox.svpreset.partial-1234567", now - std::chrono::minutes(5));
  // This one keeps its fresh time and stands for a save that is still running, perhaps in another
  // instance. Removing it would break that save.
  WriteText(Folder() / "Vox.svpreset.partial-89", "a save at work");
  WriteText(Folder() / "Vox.svpreset.partial-notmine", "another program's");
  // As old as the stale file, but its ending is not a number, so age alone must not be enough to
  // have it removed.
  fs::last_write_time(Folder() / "Vox.svpreset.partial-notmine", now - std::chrono::minutes(5));
  SetParam(kDrive, 2.);
  mPlugin->SavePresetAs("Vox");
  EXPECT_FALSE(fs::exists(Folder() / "Vox.svpreset.partial-1234567"));
  EXPECT_TRUE(fs::exists(Folder() / "Vox.svpreset.partial-89"));
  EXPECT_TRUE(fs::exists(Folder() / "Vox.svpreset.partial-notmine"));
  EXPECT_EQ(UserPresetNames(), std::vector<std::string>{"Vox"});
}

// The bar in the editor: a name holding control characters shows, enters and saves as one line.
TEST_F(PresetTest, ANameIsShownEnteredAndSavedByOneRule)
{
  IGraphics& ui = OpenEditor();
  // Written by hand because a save would clean the name first. The raw carriage return lies inside
  // the name line, which ends only at the line feed.
  WriteText(Folder() / "cr-name.svpreset",
            "Skelvane preset 1\nname=cr\rname\nstate=" + hollowmere::EncodeBase64(CurrentState()) + "\n");
  auto* bar = graphics_test::FindControl<hollowmere::controls::PresetBarControl>(ui);
  ASSERT_NE(bar, nullptr);
  // Zone numbers start at 1 and the rectangles at 0, hence the subtraction.
  const auto zone = [bar](int z) { return bar->GetZoneRects()[static_cast<size_t>(z - 1)]; };
  graphics_test::ClickRect(ui, zone(hollowmere::controls::kZoneNext)); // the factory preset
  graphics_test::ClickRect(ui, zone(hollowmere::controls::kZoneNext));
  // The name is kept as it stands in the file; only showing, entering and saving turn the carriage
  // return into a space.
  ASSERT_EQ(mPlugin->CurrentPresetName(), "cr\rname");
  Idle();
  ui.DrawFrame();
  EXPECT_TRUE(graphics_test::Snapshot(ui, "preset-bar-one-line-name"));
  graphics_test::ClickRect(ui, zone(hollowmere::controls::kZoneSaveAs));
  EXPECT_EQ(ui.GetTextEntryText(), "cr name");
  graphics_test::Key(ui, iplug::igraphics::kVK_RETURN);
  Idle();
  // The entered "cr name" counts as the current preset's own name once both are cleaned, so no
  // question comes up.
  EXPECT_EQ(Box(), "");
  EXPECT_EQ(mPlugin->CurrentPresetName(), "cr name");
  EXPECT_EQ(UserPresetNames(), std::vector<std::string>{"cr name"});
  // The same file is written again, now with the clean name. Its first 31 bytes are the 18 of the
  // format line and the 13 of the name line.
  EXPECT_EQ(ReadText(Folder() / "cr-name.svpreset").substr(0, 31), "Skelvane preset 1\nname=cr name\n");
}

// A folder holding two presets of one name (one copied by hand): "next" visits every entry.
TEST_F(PresetTest, SteppingVisitsEveryEntryOfAFolderWithADuplicate)
{
  IGraphics& ui = OpenEditor();
  for (const char* name : {"Alpha", "Twin", "Zulu"})
    PlaceState(name, CurrentState());
  // The copy has another file name but the same name line, so the list shows "Twin" twice.
  fs::copy_file(Folder() / "Twin.svpreset", Folder() / "Copy of Twin.svpreset");
  auto* bar = graphics_test::FindControl<hollowmere::controls::PresetBarControl>(ui);
  ASSERT_NE(bar, nullptr);
  std::vector<std::string> visited;
  // Five entries, the factory preset included, and a sixth click to see the wrap. Stepping that
  // looked up its place by name alone would find the first "Twin" again and never reach "Zulu".
  for (int i = 0; i < 6; ++i)
  {
    graphics_test::ClickRect(ui, bar->GetZoneRects()[hollowmere::controls::kZoneNext - 1]);
    visited.push_back(mPlugin->CurrentPresetName());
  }
  EXPECT_EQ(visited,
            (std::vector<std::string>{"Live vocals", "Alpha", "Twin", "Twin", "Zulu", "Live vocals"}));
}

TEST_F(PresetTest, ReplacingAnotherPresetAsksAtTheNextTick)
{
  OpenEditor();
  SetParam(kDrive, 1.);
  mPlugin->SavePresetAs("Other");
  // Kept to prove after the answer "no" that the file was not touched, not even rewritten with the
  // same values.
  const std::string otherFile = ReadText(Folder() / "Other.svpreset");
  SetParam(kDrive, 2.);
  mPlugin->SavePresetAs("Mine");
  // Tick, change, tick: the first takes the snapshot of "Mine", the second sees the difference and
  // sets the mark that a refused replace has to keep.
  Idle();
  SetParam(kDrive, 3.);
  Idle();
  ASSERT_TRUE(mPlugin->IsPresetModified());

  mPlugin->SavePresetAs("Other");
  EXPECT_EQ(Box(), ""); // not yet
  Idle();
  EXPECT_EQ(Box(), "A preset named \"Other\" already exists. Replace it?");
  mPlugin->GetUI()->DrawFrame();
  EXPECT_TRUE(graphics_test::Snapshot(*mPlugin->GetUI(), "preset-replace-question"));
  Idle(); // a tick while the question is open runs nothing
  Answer(iplug::igraphics::kNO);
  EXPECT_EQ(Box(), "");
  EXPECT_EQ(ReadText(Folder() / "Other.svpreset"), otherFile);
  EXPECT_EQ(mPlugin->CurrentPresetName(), "Mine");
  EXPECT_TRUE(mPlugin->IsPresetModified());

  mPlugin->SavePresetAs("Other");
  Idle();
  Answer(iplug::igraphics::kYES);
  // The answer carries out the save at once, without another tick, and "Other" becomes the current
  // preset.
  EXPECT_EQ(mPlugin->CurrentPresetName(), "Other");
  EXPECT_FALSE(mPlugin->IsPresetModified());
  SetParam(kDrive, 0.);
  mPlugin->LoadUserPresetByName("Other");
  EXPECT_EQ(Param(kDrive), 3.);
  EXPECT_EQ(UserPresetNames(), (std::vector<std::string>{"Mine", "Other"}));
}

// With no editor there is no box to ask in, so the request is dropped and does not overwrite. The
// tick gives a wrongly kept request its chance to run.
TEST_F(PresetTest, WithoutAnEditorAReplaceIsCancelledAndNothingIsShown)
{
  mPlugin->SavePresetAs("Other");
  const std::string before = ReadText(Folder() / "Other.svpreset");
  mPlugin->SavePresetAs("Mine");
  SetParam(kDrive, 3.);
  mPlugin->SavePresetAs("Other");
  Idle();
  EXPECT_EQ(ReadText(Folder() / "Other.svpreset"), before);
  EXPECT_EQ(mPlugin->CurrentPresetName(), "Mine");
  mPlugin->SavePresetAs("   \t "); // blank: nothing
  EXPECT_EQ(mPlugin->CurrentPresetName(), "Mine");
}

TEST_F(PresetTest, AFailedSaveKeepsTheCurrentPresetAndBringsTheMarkBack)
{
  OpenEditor();
  mPlugin->SavePresetAs("Kept");
  const std::string kept = ReadText(Folder() / "Kept.svpreset");
  Idle();
  SetParam(kDrive, 3.);
  Idle();
  // The folder cannot be written: a file stands where the preset folder's parent should be.
  fs::rename(Folder(), mHome.Path() / "moved");
  // The emptied parent has to go first, because a file of its name is put in its place. The folder
  // can then not be created by any user, root included, unlike with the permissions used in the
  // next test.
  fs::remove_all(Folder().parent_path());
  WriteText(mHome.Path() / "Skelvane", "not a folder");
  mPlugin->SavePresetAs("New");
  EXPECT_EQ(Box(), "Could not save the preset: could not write " + (Folder() / "New.svpreset").string());
  mPlugin->GetUI()->DrawFrame();
  EXPECT_TRUE(graphics_test::Snapshot(*mPlugin->GetUI(), "preset-save-failed"));
  Answer(iplug::igraphics::kOK);
  EXPECT_EQ(mPlugin->CurrentPresetName(), "Kept");
  EXPECT_FALSE(mPlugin->CurrentPresetIsFactory());
  // The save must not leave the change looking saved: after the tick the mark is there again,
  // still belonging to "Kept".
  Idle();
  EXPECT_TRUE(mPlugin->IsPresetModified());
  // Once the folder is back, Save writes the preset whole and nothing was lost.
  fs::remove(mHome.Path() / "Skelvane");
  fs::create_directories(Folder().parent_path());
  fs::rename(mHome.Path() / "moved", Folder());
  EXPECT_EQ(ReadText(Folder() / "Kept.svpreset"), kept);
}

TEST_F(PresetTest, AReadOnlyFolderGivesTheWritersTextAndLosesNothing)
{
  if (geteuid() == 0)
    GTEST_SKIP() << "permissions do not bind root";
  OpenEditor();
  mPlugin->SavePresetAs("Kept");
  const std::string kept = ReadText(Folder() / "Kept.svpreset");
  SetParam(kDrive, 3.);
  // Without write permission on the folder no new file can be created in it and none renamed,
  // which a save through a temporary file needs. The permissions of Kept.svpreset itself stay as
  // they were.
  ASSERT_EQ(chmod(Folder().c_str(), 0555), 0);
  mPlugin->SavePresetAs("Kept");
  // "Kept" is the current preset, so there is no question and the failure is reported without a
  // tick.
  EXPECT_EQ(Box(), "Could not save the preset: could not write " + (Folder() / "Kept.svpreset").string());
  // Write permission is given back so that the folder's entries can be removed again.
  chmod(Folder().c_str(), 0755);
  EXPECT_EQ(ReadText(Folder() / "Kept.svpreset"), kept);
}

TEST_F(PresetTest, DeleteRemovesOnlyTheFirstFileOfTheNameAndKeepsItCurrent)
{
  OpenEditor();
  mPlugin->SavePresetAs("Twin");
  fs::copy_file(Folder() / "Twin.svpreset", Folder() / "Copy of twin.svpreset");
  Idle();
  SetParam(kDrive, 3.);
  Idle();
  // Both files carry the name "Twin"; one call deletes one file, so the name stays in the list
  // until the second call.
  mPlugin->DeletePresetByName("Twin");
  EXPECT_EQ(Box(), "");
  EXPECT_EQ(UserPresetNames(), std::vector<std::string>{"Twin"}); // one of the two files is left
  mPlugin->DeletePresetByName("Twin");
  EXPECT_TRUE(UserPresetNames().empty());
  // Deleting a preset's file leaves the sound alone: the plug-in keeps the name and the mark,
  // which lets the user save it again.
  EXPECT_EQ(mPlugin->CurrentPresetName(), "Twin");
  EXPECT_TRUE(mPlugin->IsPresetModified());
  // An unknown name is passed over in silence, while DeletePreset below, given a record whose file
  // is missing, reports the failure.
  mPlugin->DeletePresetByName("Nobody");
  EXPECT_EQ(Box(), "");
  // Save writes it anew.
  mPlugin->SavePresetAs("Twin");
  EXPECT_EQ(UserPresetNames(), std::vector<std::string>{"Twin"});

  PresetRecord gone{"Gone", {}, Folder() / "Gone.svpreset"};
  mPlugin->DeletePreset(gone);
  EXPECT_EQ(Box(), "Could not delete the preset: could not delete Gone.svpreset");
}

// The mark is a comparison with a snapshot that the first tick after a save takes. These steps
// find the tolerance between 5e-7, which passes, and 2e-6, which sets the mark.
TEST_F(PresetTest, TheMarkFollowsParametersBeyondTheTolerance)
{
  SetParam(kPeakReduction, 0.3);
  mPlugin->SavePresetAs("Mark");
  SetParam(kPeakReduction, 0.3 + 5e-7); // before the snapshot: part of it
  Idle();
  EXPECT_FALSE(mPlugin->IsPresetModified());
  // The distance counts from the snapshot at 0.3 + 5e-7, so this is a move of 5e-7, although the
  // value is now 1e-6 away from the one saved.
  SetParam(kPeakReduction, 0.3 + 5e-7 + 5e-7);
  Idle();
  EXPECT_FALSE(mPlugin->IsPresetModified());
  SetParam(kPeakReduction, 0.3 + 5e-7 + 2e-6);
  Idle();
  EXPECT_TRUE(mPlugin->IsPresetModified());
  SetParam(kPeakReduction, 0.3 + 5e-7);
  Idle();
  EXPECT_TRUE(mPlugin->IsPresetModified()); // moving back does not clear it

  // A restored state carries the mark in, and the next tick shows it without any parameter moving.
  iplug::IByteChunk saved;
  ASSERT_TRUE(mPlugin->SerializeState(saved));
  // A second instance has no snapshot and no parameter history, so the mark it shows can only come
  // from the flag in the state.
  Instance other = MakeInstance();
  ASSERT_GE(other->UnserializeState(saved, 0), 0);
  other->OnIdle();
  EXPECT_TRUE(other->IsPresetModified());
  EXPECT_EQ(other->CurrentPresetName(), "Mark");
}

TEST_F(PresetTest, LongNamesAreCappedWhereTheyAreReadAndSaved)
{
  const std::string longName(1000, 'n');
  mPlugin->SavePresetAs(longName);
  EXPECT_EQ(mPlugin->CurrentPresetName(), std::string(kMaxPresetNameBytes, 'n'));
  EXPECT_EQ(UserPresetNames(), std::vector<std::string>{std::string(kMaxPresetNameBytes, 'n')});
  // A restored state that names a longer preset.
  iplug::IByteChunk chunk;
  // Magic, version, theme, width, height and the name's length. The reader has to step over all
  // 1000 bytes of the name although it keeps fewer, or the flag, the count and the values after it
  // would be read from the wrong place.
  const int32_t header[] = {kStateMagic, 2, 5, 720, 508, 1000};
  chunk.PutBytes(header, sizeof header);
  chunk.PutBytes(longName.data(), 1000);
  const int32_t modifiedAndCount[] = {0, kNumParams};
  chunk.PutBytes(modifiedAndCount, sizeof modifiedAndCount);
  for (double v : mPlugin->GetParamValues())
    chunk.Put(&v);
  ASSERT_GE(mPlugin->UnserializeState(chunk, 0), 0);
  EXPECT_EQ(mPlugin->CurrentPresetName().size(), kMaxPresetNameBytes);
}

TEST_F(PresetTest, TheBarHooksReachTheOperations)
{
  OpenEditor();
  // One set of hooks serves the whole test, so its getters have to ask the plug-in at each call
  // instead of keeping what was true when they were made.
  const hollowmere::controls::PresetBarCallbacks hooks = mPlugin->MakePresetBarCallbacks();
  hooks.onSavePresetAs("Bar");
  EXPECT_EQ(hooks.getUserPresetNames(), std::vector<std::string>{"Bar"});
  EXPECT_EQ(hooks.getPresetName(), "Bar");
  EXPECT_FALSE(hooks.isFactoryPreset());
  hooks.onLoadFactoryPreset("Live vocals");
  EXPECT_TRUE(hooks.isFactoryPreset());
  EXPECT_EQ(hooks.getFactoryPresetNames(), std::vector<std::string>{"Live vocals"});
  Idle();
  SetParam(kMix, 10.);
  Idle();
  EXPECT_TRUE(hooks.isModified());
  hooks.onLoadUserPreset("Bar");
  EXPECT_EQ(hooks.getPresetName(), "Bar");
  hooks.onDeletePreset("Bar");
  EXPECT_TRUE(hooks.getUserPresetNames().empty());
}
} // namespace
