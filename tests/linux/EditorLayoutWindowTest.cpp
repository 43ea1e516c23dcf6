// The laid-out editor in a real X11 window under the project's host: through the built bundle, real
// X input on the global and a slot bypass, a knob drag and right presses reach the host as its edits
// and context-menu requests; in process (where the test can find the menu's items), a theme and a
// window scale chosen with the pointer from the settings menu that the preset bar's button opens.
// Skipped without a display.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "IGraphics.h"
#include "PresetBarControl.h"
#include "PresetLibrary.h"
#include "SettingsMenuControl.h"

// Last: Xlib's macros would break the headers above.
#include "EditorWindowSupport.h"

namespace
{
using namespace Steinberg;
using namespace iplug::igraphics;
using hollowmere::controls::PresetBarControl;
using skelvane::SettingsMenuControl;
using vsthost::EditEvent;

constexpr skelvane_test::ClickPauses kClickPauses{30, 0, 80};

std::vector<EditEvent> OneEdit(Vst::ParamID id, double value)
{
  return {{EditEvent::kBegin, id}, {EditEvent::kPerform, id, value}, {EditEvent::kEnd, id}};
}

class BundleEditor : public skelvane_test::BundleWindowTest
{
protected:
  void SetUp() override
  {
    SKIP_WITHOUT_DISPLAY();
    ASSERT_NO_FATAL_FAILURE(OpenBundle());
    mPlugin->handler().clear();
  }
  void Click(int x, int y, unsigned button = 1) { BundleWindowTest::Click(x, y, button, kClickPauses); }
  void Drag(int x, int y, int dy) { BundleWindowTest::Drag(x, y, 0, dy, 80); }
  std::vector<EditEvent> Events() { return mPlugin->handler().events(); }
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
  SKIP_WITHOUT_DISPLAY();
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

class InProcessEditor : public skelvane_test::InstanceWindowTest
{
protected:
  void SetUp() override
  {
    SKIP_WITHOUT_DISPLAY();
    ASSERT_EQ(mPlugin->initialize(mHost), kResultOk);
    ASSERT_NO_FATAL_FAILURE(AttachView(mPlugin->createView(Vst::ViewType::kEditor)));
  }
  void Click(int x, int y) { InstanceWindowTest::Click(x, y, 1, kClickPauses); }
  // A zone of the preset bar (hollowmere::controls::kZone...), in design units.
  IRECT BarZone(int zone)
  {
    PresetBarControl* bar = nullptr;
    mPlugin->GetUI()->ForAllControls([&](IControl* c)
                                     { bar = bar ? bar : dynamic_cast<PresetBarControl*>(c); });
    return bar ? bar->GetZoneRects()[static_cast<size_t>(zone - 1)] : IRECT();
  }
  // Window pixels of a design point.
  int Px(float v) const { return static_cast<int>(v * mPlugin->GetUI()->GetTotalScale()); }
  // A click on a zone of the preset bar.
  void ClickZone(int zone)
  {
    const IRECT button = BarZone(zone);
    ASSERT_FALSE(button.HasNoArea());
    Click(Px(button.MW()), Px(button.MH()));
    Run(50);
  }
  // A click on the preset bar's settings button.
  void OpenSettingsMenu() { ClickZone(hollowmere::controls::kZoneSettings); }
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

// A window scale chosen with the pointer leaves the settings button dark: the pointer is on the menu's
// item, not on the button. At platform scales 1 and 2.
TEST_F(InProcessEditor, TheSettingsButtonIsNotLitOnceAWindowScaleIsChosen)
{
  for (const auto& [contentScale, choice] : {std::pair{2.f, "Window 0.75x"}, std::pair{1.f, "Window 1.5x"}})
  {
    ASSERT_EQ(mEditor->setContentScale(contentScale), kResultTrue);
    Run(100);
    OpenSettingsMenu();
    ChooseWithThePointer(choice);
    Run(100);
    const IRECT button = BarZone(hollowmere::controls::kZoneSettings);
    vsthost::Surface shot =
        Screenshot(contentScale == 1.f ? "hover-after-scale-1x.png" : "hover-after-scale-2x.png");
    ASSERT_TRUE(shot);
    EXPECT_EQ(vsthost::PixelAt(shot.get(), Px(button.L + 0.1f * button.W()), Px(button.MH())), 0x111111u)
        << "the bar's own background, no hover fill, at " << contentScale;
  }
}

// The preset menu with an 80-character user preset is as wide as the editor: the long item keeps the
// menu's padding and ends in "…", and "Factory presets" opens its submenu below its row, not over
// it. At platform scales 1 and 2.
TEST_F(InProcessEditor, ALongPresetNameKeepsTheMenusPaddingAndTheSubmenuClearsItsRow)
{
  const std::string name = std::string(70, 'W') + " long name";
  ASSERT_TRUE(SaveAsUserPreset(*mPlugin, name));
  for (float contentScale : {1.f, 2.f})
  {
    ASSERT_EQ(mEditor->setContentScale(contentScale), kResultTrue);
    Run(100);
    IGraphics* ui = mPlugin->GetUI();
    ClickZone(hollowmere::controls::kZoneName);
    ASSERT_TRUE(ui->IsPopupMenuOpen());
    const IRECT row = ui->GetPopupMenuItemRect(0, 0), longRow = ui->GetPopupMenuItemRect(0, 2);
    ASSERT_FALSE(longRow.Empty());
    EXPECT_LE(longRow.R, 720.f);
    vsthost::Surface shot =
        Screenshot(contentScale == 1.f ? "preset-menu-long-1x.png" : "preset-menu-long-2x.png");
    ASSERT_TRUE(shot);
    for (float x = longRow.R - 20.f; x < longRow.R - 2.f; x += 1.f) // the right padding: only the panel
      EXPECT_EQ(vsthost::PixelAt(shot.get(), Px(x), Px(longRow.MH())), 0x222226u)
          << x << " at " << contentScale;
    skelvane_test::MovePointer(XDisplay(), Px(row.MW()), Px(row.MH()));
    Run(100);
    ASSERT_EQ(ui->GetPopupMenuDepth(), 2);
    IRECT sub;
    for (int i = 0; !ui->GetPopupMenuItemRect(1, i).Empty(); ++i)
      sub = sub.Union(ui->GetPopupMenuItemRect(1, i));
    EXPECT_TRUE(sub.Intersect(row).Empty()) << "the submenu covers its row at " << contentScale;
    EXPECT_GE(sub.T, row.B);
    Screenshot(contentScale == 1.f ? "preset-submenu-1x.png" : "preset-submenu-2x.png");
    Click(Px(10.f), Px(500.f)); // outside the menu: dismissed
    EXPECT_FALSE(ui->IsPopupMenuOpen());
  }
}
} // namespace
