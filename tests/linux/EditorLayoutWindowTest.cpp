// The laid-out editor in a real X11 window under the project's host: through the built bundle, real
// X input on the global and a slot bypass, a knob drag and right presses reach the host as its edits
// and context-menu requests; in process (where the test can find the menu's items), a theme and a
// window scale chosen with the pointer from the settings menu that the preset bar's button opens.
// Skipped without a display.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../plugin/TestSupport.h"
#include "IGraphics.h"
#include "PresetBarControl.h"
#include "SettingsMenuControl.h"
#include "vsthost/EditorSession.h"
#include "vsthost/HostObjects.h"
#include "vsthost/Plugin.h"

// Last: Xlib's macros would break the headers above.
#include "XTestSupport.h"

namespace
{
using namespace Steinberg;
using namespace iplug::igraphics;
using hollowmere::controls::PresetBarControl;
using skelvane::SettingsMenuControl;
using vsthost::EditEvent;

void KeepScreenshot(cairo_surface_t* shot, const char* name)
{
  const char* dir = std::getenv("SKELVANE_SCREENSHOT_DIR");
  std::string error;
  if (dir && *dir)
    vsthost::SavePng(shot, (std::filesystem::path(dir) / name).string(), error);
}

// What a fixture needs of a session on the X server.
class WindowTest : public testing::Test
{
protected:
  void Run(int ms) { mEditor->runLoop().runFor(ms); }
  Display* XDisplay() const { return mEditor->window().display(); }
  void Click(int x, int y, unsigned button = 1)
  {
    skelvane_test::MovePointer(XDisplay(), x, y);
    Run(30);
    skelvane_test::FakeButton(XDisplay(), button, true);
    skelvane_test::FakeButton(XDisplay(), button, false);
    Run(80);
  }
  void Drag(int x, int y, int dy)
  {
    skelvane_test::MovePointer(XDisplay(), x, y);
    Run(30);
    skelvane_test::FakeButton(XDisplay(), 1, true);
    Run(30);
    for (int step = 1; step <= 4; ++step)
    {
      skelvane_test::MovePointer(XDisplay(), x, y + dy * step / 4);
      Run(30);
    }
    skelvane_test::FakeButton(XDisplay(), 1, false);
    Run(80);
  }
  vsthost::Surface Screenshot(const char* name)
  {
    std::string error;
    vsthost::Surface shot = vsthost::CaptureWindow(XDisplay(), mEditor->window().id(), error);
    EXPECT_TRUE(shot) << error;
    if (shot)
      KeepScreenshot(shot.get(), name);
    return shot;
  }
  static std::vector<EditEvent> OneEdit(Vst::ParamID id, double value)
  {
    return {{EditEvent::kBegin, id}, {EditEvent::kPerform, id, value}, {EditEvent::kEnd, id}};
  }

  TempDataHome mHome;
  std::unique_ptr<vsthost::EditorSession> mEditor;
};

class BundleEditor : public WindowTest
{
protected:
  void SetUp() override
  {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "no X display (the test command starts Xvfb)";
    std::string error;
    mModule = vsthost::Module::Open(SKELVANE_BUNDLE, error);
    ASSERT_TRUE(mModule) << error;
    mPlugin = vsthost::Plugin::Create(*mModule, nullptr, error);
    ASSERT_TRUE(mPlugin) << error;
    mEditor = vsthost::EditorSession::Open(mPlugin->controller(), error);
    ASSERT_TRUE(mEditor) << error;
    skelvane_test::MoveToOrigin(XDisplay(), mEditor->window().id());
    Run(100);
    mPlugin->handler().clear();
  }
  void TearDown() override
  {
    mEditor.reset();
    mPlugin.reset();
    mModule.reset();
  }
  std::vector<EditEvent> Events() { return mPlugin->handler().events(); }

  std::unique_ptr<vsthost::Module> mModule;
  std::unique_ptr<vsthost::Plugin> mPlugin;
};

TEST_F(BundleEditor, BypassPillsAreOneHostEditEachAndShowTheShade)
{
  vsthost::Surface before = Screenshot("layout-window.png");
  ASSERT_TRUE(before);
  const uint32_t selectedRatio = vsthost::PixelAt(before.get(), 113 + 46, 170);
  Click(640, 62); // the global bypass pill
  EXPECT_EQ(Events(), OneEdit(skelvane::kBypass, 1.));
  mPlugin->handler().clear();
  Click(350, 122); // the left slot's bypass pill
  EXPECT_EQ(Events(), OneEdit(skelvane::kLeftBypass, 1.));
  Run(100);
  vsthost::Surface after = Screenshot("layout-window-bypassed.png");
  ASSERT_TRUE(after);
  EXPECT_NE(vsthost::PixelAt(after.get(), 113 + 46, 170), selectedRatio) << "the shade lies over the block";
  EXPECT_EQ(vsthost::PixelAt(after.get(), 414 + 50, 170), vsthost::PixelAt(before.get(), 414 + 50, 170));
}

TEST_F(BundleEditor, DraggingAKnobUpIsOneEditThatRaisesIt)
{
  Drag(171, 264, -60); // DRIVE of the DI-76 block
  const std::vector<EditEvent> events = Events();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), (EditEvent{EditEvent::kBegin, skelvane::kDrive}));
  EXPECT_EQ(events.back(), (EditEvent{EditEvent::kEnd, skelvane::kDrive}));
  double last = 0.;
  for (size_t i = 1; i + 1 < events.size(); ++i)
  {
    EXPECT_EQ(events[i].kind, EditEvent::kPerform);
    EXPECT_EQ(events[i].id, static_cast<Vst::ParamID>(skelvane::kDrive));
    EXPECT_GT(events[i].value, last);
    last = events[i].value;
  }
}

TEST_F(BundleEditor, RightPressesAskForTheHostsMenuAndOpenNoEntry)
{
  Click(171, 264, 3); // the DRIVE knob
  Click(171, 329, 3); // its value box
  EXPECT_EQ(Events(), (std::vector<EditEvent>{{EditEvent::kContextMenu, skelvane::kDrive},
                                              {EditEvent::kContextMenu, skelvane::kDrive}}));
  EXPECT_EQ(mEditor->view()->onKeyDown(u'7', 0, 0), kResultFalse) << "no text entry took the keys";
  Click(171, 329, 1); // a left press opens it
  EXPECT_EQ(mEditor->view()->onKeyDown(u'7', 0, 0), kResultTrue);
}

// Cairo keeps the editor's font faces in its process-wide caches after the editor and even the bundle
// are gone, and releases them through the bundle's code when newer fonts push them out.
TEST(BundleUnload, CairosCachesMayReleaseTheEditorsFontsAfterTheBundleIsUnloaded)
{
  if (!std::getenv("DISPLAY"))
    GTEST_SKIP() << "no X display (the test command starts Xvfb)";
  TempDataHome home;
  {
    std::string error;
    auto module = vsthost::Module::Open(SKELVANE_BUNDLE, error);
    ASSERT_TRUE(module) << error;
    auto plugin = vsthost::Plugin::Create(*module, nullptr, error);
    ASSERT_TRUE(plugin) << error;
    auto editor = vsthost::EditorSession::Open(plugin->controller(), error);
    ASSERT_TRUE(editor) << error;
    editor->runLoop().runFor(100); // text drawn at a few sizes
    editor.reset();
    plugin.reset();
  } // the module is closed
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_t* cr = cairo_create(surface);
  for (int i = 0; i < 600; ++i) // more scaled fonts than Cairo holds over
  {
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 5. + 0.1 * i);
    cairo_move_to(cr, 0, 6);
    cairo_show_text(cr, "x");
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  SUCCEED() << "no call into the unloaded bundle";
}

class InProcessEditor : public WindowTest
{
protected:
  void SetUp() override
  {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "no X display (the test command starts Xvfb)";
    ASSERT_EQ(mPlugin->initialize(mHost), kResultOk);
    IPlugView* view = mPlugin->createView(Vst::ViewType::kEditor);
    ASSERT_TRUE(view);
    std::string error;
    mEditor = vsthost::EditorSession::Attach(view, error);
    view->release();
    ASSERT_TRUE(mEditor) << error;
    skelvane_test::MoveToOrigin(XDisplay(), mEditor->window().id());
    Run(100);
  }
  void TearDown() override
  {
    mEditor.reset();
    mPlugin->terminate();
  }
  // A click on the preset bar's settings button.
  void OpenSettingsMenu()
  {
    IGraphics* ui = mPlugin->GetUI();
    PresetBarControl* bar = nullptr;
    ui->ForAllControls([&](IControl* c) { bar = bar ? bar : dynamic_cast<PresetBarControl*>(c); });
    ASSERT_NE(bar, nullptr);
    const IRECT button = bar->GetZoneRects()[hollowmere::controls::kZoneSettings - 1];
    const float s = ui->GetTotalScale();
    Click(static_cast<int>(button.MW() * s), static_cast<int>(button.MH() * s));
    Run(50);
  }
  // The item's place is taken first: the choice may rebuild the editor, menu control and all.
  void ChooseWithThePointer(const char* text)
  {
    IGraphics* ui = mPlugin->GetUI();
    ASSERT_TRUE(ui->IsPopupMenuOpen());
    SettingsMenuControl* menu = nullptr;
    ui->ForAllControls([&](IControl* c) { menu = menu ? menu : dynamic_cast<SettingsMenuControl*>(c); });
    IRECT item;
    for (int i = 0; i < menu->GetMenu().NItems(); ++i)
      if (std::string(menu->GetMenu().GetItem(i)->GetText()) == text)
        item = ui->GetPopupMenuItemRect(0, i);
    ASSERT_FALSE(item.HasNoArea()) << text;
    const float s = ui->GetTotalScale();
    Click(static_cast<int>(item.MW() * s), static_cast<int>(item.MH() * s));
    EXPECT_FALSE(ui->IsPopupMenuOpen()) << text;
  }

  Instance mPlugin = MakeInstance();
  IPtr<vsthost::HostApplication> mHost = owned(new vsthost::HostApplication);
};

TEST_F(InProcessEditor, AThemeAndAWindowScaleFromTheSettingsMenu)
{
  OpenSettingsMenu();
  Screenshot("layout-window-menu.png");
  ChooseWithThePointer("Red");
  Run(100); // the idle tick rebuilds the editor
  EXPECT_EQ(mPlugin->GetThemeIndex(), 1);
  vsthost::Surface red = Screenshot("layout-window-red.png");
  ASSERT_TRUE(red);
  EXPECT_EQ(vsthost::PixelAt(red.get(), 601, 62), 0xE9155Au) << "the lit pill's dot in the new accent";

  OpenSettingsMenu();
  ChooseWithThePointer("Window 1.5x");
  Run(100);
  const auto& asked = mEditor->frame().resizeRequests();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().getWidth(), 1080);
  EXPECT_EQ(asked.back().getHeight(), 762);
  ViewRect size;
  mEditor->view()->getSize(&size);
  EXPECT_EQ(size.getWidth(), 1080);
  EXPECT_FLOAT_EQ(mPlugin->GetUI()->GetDrawScale(), 1.5f);
  vsthost::Surface large = Screenshot("layout-window-1080x762.png");
  ASSERT_TRUE(large);
  EXPECT_EQ(vsthost::PixelAt(large.get(), 902, 93), 0xE9155Au) << "the dot at draw scale 1.5";
}
} // namespace
