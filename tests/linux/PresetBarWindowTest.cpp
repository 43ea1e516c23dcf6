// The preset bar of the built bundle's editor in a real X11 window under the project's host, with real
// presses and keys through XTest and real files in a private data folder: a press away from the Save-as
// entry saves nothing while Return saves, and a state the host restores shows in the bar at the next
// idle tick. Skipped without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PresetLibrary.h"
#include "TempFolder.h"

// Last: Xlib's macros would break the headers above.
#include "EditorWindowSupport.h"
#include <X11/keysym.h>

namespace
{
using namespace Steinberg;
namespace fs = std::filesystem;

// The bar's zones at scale 1 (centres), and places that hold no control.
constexpr int kBarY = 16;
constexpr int kNextX = 262;
constexpr int kSaveAsX = 391;
constexpr int kBarGapX = 278;
constexpr int kDriveX = 171, kDriveY = 264; // DRIVE of the DI-76 block

std::vector<std::string> FileNames(const fs::path& folder)
{
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

class PresetBarWindow : public skelvane_test::BundleWindowTest
{
protected:
  void SetUp() override
  {
    SKIP_WITHOUT_DISPLAY();
    ASSERT_NO_FATAL_FAILURE(OpenBundle());
  }
  // Apart in time, so that no two presses pair as a double click.
  void Press(int x, int y) { Click(x, y, 1, {30, 0, 450}); }
  void Type(unsigned long keysym)
  {
    skelvane_test::FakeKey(XDisplay(), keysym, true);
    skelvane_test::FakeKey(XDisplay(), keysym, false);
    Run(20);
  }
  // Save as "mine" through the entry and Return, then DRIVE moved: the preset is marked.
  void SaveMineAndChangeIt()
  {
    Press(kSaveAsX, kBarY);
    for (unsigned long key : {XK_m, XK_i, XK_n, XK_e, XK_Return})
      Type(key);
    Run(100);
    ASSERT_TRUE(fs::exists(Mine()));
    Drag(kDriveX, kDriveY, 0, -60, 100);
    OffTheBar();
  }
  // The pointer where it hovers nothing, and a few idle ticks.
  void OffTheBar()
  {
    skelvane_test::MovePointer(XDisplay(), 360, 470);
    Run(150);
  }
  // The bar's rows of a screenshot.
  std::vector<unsigned> Bar(const char* keepAs)
  {
    vsthost::Surface shot = Screenshot(keepAs);
    std::vector<unsigned> pixels;
    for (int y = 0; shot && y < 32; ++y)
      for (int x = 0; x < 720; ++x)
        pixels.push_back(vsthost::PixelAt(shot.get(), x, y));
    return pixels;
  }
  fs::path Mine() const { return skelvane::PresetFolder() / "mine.svpreset"; }
};

TEST_F(PresetBarWindow, APressAwayFromTheSaveAsEntrySavesNothingAndReturnSaves)
{
  ASSERT_NO_FATAL_FAILURE(SaveMineAndChangeIt());
  const std::string saved = ReadTextFile(Mine());
  const std::vector<unsigned> marked = Bar("preset-bar-marked.png");
  const struct
  {
    const char* where;
    int x, y;
  } away[] = {{"a gap in the bar", kBarGapX, kBarY}, {"the editor's footer", 300, 476}};
  for (const auto& c : away)
  {
    SCOPED_TRACE(c.where);
    Press(kSaveAsX, kBarY);
    ASSERT_EQ(mEditor->view()->onKeyDown(u'x', 0, 0), kResultTrue) << "the entry is open";
    Press(c.x, c.y);
    OffTheBar();
    EXPECT_EQ(mEditor->view()->onKeyDown(u'y', 0, 0), kResultFalse) << "the entry is closed";
    EXPECT_EQ(ReadTextFile(Mine()), saved);
    EXPECT_EQ(FileNames(skelvane::PresetFolder()), std::vector<std::string>{"mine.svpreset"});
    EXPECT_EQ(Bar("preset-bar-dismissed.png"), marked) << "still marked, no question asked";
  }
  Press(kSaveAsX, kBarY);
  Type(XK_Return);
  OffTheBar();
  EXPECT_NE(ReadTextFile(Mine()), saved);
  EXPECT_EQ(FileNames(skelvane::PresetFolder()), std::vector<std::string>{"mine.svpreset"});
  EXPECT_NE(Bar("preset-bar-saved.png"), marked) << "the mark is gone";
}

TEST_F(PresetBarWindow, AStateTheHostRestoresShowsInTheBarAtTheNextTick)
{
  ASSERT_NO_FATAL_FAILURE(SaveMineAndChangeIt());
  const std::vector<unsigned> marked = Bar("preset-bar-before-restore.png");
  const auto state = mPlugin->saveComponentState();
  ASSERT_TRUE(state);
  Press(kNextX, kBarY); // wraps round to the factory preset
  OffTheBar();
  ASSERT_NE(Bar("preset-bar-factory.png"), marked);
  ASSERT_EQ(mPlugin->loadComponentState(state->data(), state->size()), kResultOk);
  Run(100); // the pointer stays away from the bar
  EXPECT_EQ(Bar("preset-bar-restored.png"), marked);
}
} // namespace
