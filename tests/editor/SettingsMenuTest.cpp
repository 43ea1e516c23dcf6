// The settings menu: what it shows for the state of its hooks, and what each item does when it is
// chosen through the popup menu's test seam (clicks on the item rectangles), alone and in the editor.
#include <functional>
#include <string>
#include <vector>

#include "../plugin/TestSupport.h"
#include "IGraphics.h"
#include "OverlayTestSupport.h"
#include "PresetBarControl.h"
#include "SettingsMenuControl.h"
#include "vsthost/HostObjects.h"

namespace
{
using namespace skelvane;
using namespace iplug::igraphics;

// Puts a settings menu into a bare graphics object and plays the plug-in behind its hooks. The
// getters read the fields scale, theme and autoGain. The setters only append a line to calls and
// leave those fields alone, so a test that wants the menu to show a new state must assign the
// field itself and open the menu again. Without hooks every callback stays an empty std::function.
struct MenuEditor
{
  // Must be declared before g, which is constructed with a reference to it. Members are destroyed
  // in reverse order, so g also goes first.
  graphics_test::TestDelegate dlg;
  IGraphics g{dlg, 720, 508};
  float scale = 1.f;
  int theme = 5;
  bool autoGain = true;
  std::vector<std::string> calls;
  int updateItems = 2;
  SettingsMenuControl* menu = nullptr;

  explicit MenuEditor(bool withHooks = true)
  {
    graphics_test::LoadRoboto(g);
    SettingsMenuCallbacks hooks;
    if (withHooks)
    {
      // The hooks capture this, so the fixture has to stay at the address where it was
      // constructed.
      hooks.getWindowScale = [this] { return scale; };
      hooks.setWindowScale = [this](float s) { calls.push_back("scale " + std::to_string(s)); };
      hooks.getThemeIndex = [this] { return theme; };
      hooks.setThemeIndex = [this](int i) { calls.push_back("theme " + std::to_string(i)); };
      hooks.getAutoGain = [this] { return autoGain; };
      hooks.setAutoGain = [this](bool on) { calls.push_back(on ? "auto gain on" : "auto gain off"); };
      hooks.appendUpdateItems = [this](IPopupMenu& m)
      {
        m.AddItem(new IPopupMenu::Item("Check for updates", IPopupMenu::kChecked, 7));
        // One real item, then updateItems - 1 separators: 2 gives one separator and 3 gives two.
        for (int i = 1; i < updateItems; ++i)
          m.AddItem(new IPopupMenu::Item("", IPopupMenu::kSeparator, 7));
      };
      // The index counts from the start of the update section, not of the menu: "Check for
      // updates" is at menu position 15 and reports 0.
      hooks.onUpdateItem = [this](int i) { calls.push_back("update " + std::to_string(i)); };
    }
    menu = static_cast<SettingsMenuControl*>(
        g.AttachControl(new SettingsMenuControl(std::move(hooks), "0.12.11")));
  }
  void Open() { menu->OpenSettingsMenu(IRECT(600, 0, 720, 32)); }
  // The items as "text flags".
  std::vector<std::string> Items()
  {
    std::vector<std::string> items;
    const IPopupMenu& m = menu->GetMenu();
    for (int i = 0; i < m.NItems(); ++i)
      items.push_back(std::string(m.GetItem(i)->GetText()) + " " + std::to_string(m.GetItem(i)->GetFlags()));
    return items;
  }
  // Opens the menu, clicks the item with this text and returns what the hooks recorded. A text
  // that no item has also gives an empty list, so a test that expects nothing to happen depends on
  // the exact wording.
  std::vector<std::string> Choose(const char* text)
  {
    Open();
    const IPopupMenu& m = menu->GetMenu();
    for (int i = 0; i < m.NItems(); ++i)
      if (std::string(m.GetItem(i)->GetText()) == text)
      {
        graphics_test::ClickRect(g, g.GetPopupMenuItemRect(0, i));
        // A choosable item must close the menu, and any other must leave it open.
        EXPECT_EQ(g.IsPopupMenuOpen(), !m.GetItem(i)->IsChoosable()) << text;
      }
    if (g.IsPopupMenuOpen()) // the version line cannot be chosen: the menu stays until dismissed
      graphics_test::Key(g, kVK_ESCAPE);
    // Hands over the record and leaves it empty, so that several calls in one test each see only
    // their own effects.
    return std::exchange(calls, {});
  }
};

TEST(SettingsMenu, ShowsItsItemsInOrderWithTheTicksOfTheMoment)
{
  MenuEditor e;
  e.Open();
  EXPECT_TRUE(e.g.IsPopupMenuOpen());
  // Positions count from 0: auto gain at 0, the themes at 2 to 7, the window scales at 9 to 13,
  // the update section from 15. The loop over the scales below relies on 9 to 13. The separator
  // before the version line comes from the update hook.
  EXPECT_EQ(e.Items(),
            (std::vector<std::string>{"Auto gain (output as loud as the input) 4", " 8", "Green 0", "Red 0",
                                      "Orange 0", "Blue 0", "Purple 0", "DAW color 4", " 8", "Window 0.75x 0",
                                      "Window 1x 4", "Window 1.25x 0", "Window 1.5x 0", "Window 2x 0", " 8",
                                      "Check for updates 4", " 8", "Skelvane 0.12.11 1"}));
  e.g.DrawFrame();
  EXPECT_TRUE(graphics_test::Snapshot(e.g, "settings-menu"));
  struct Case
  {
    float scale;
    int ticked; // item position, -1 for none
  };
  // A scale is ticked when it is close to a listed one: 1.01 still counts as 1x, while 1.03 ticks
  // nothing. Opening again is enough to refresh the ticks.
  for (const Case& c : {Case{1.01f, 10}, Case{1.03f, -1}, Case{1.5f, 12}, Case{0.76f, 9}})
  {
    e.scale = c.scale;
    e.Open();
    for (int i = 9; i <= 13; ++i)
      EXPECT_EQ(e.menu->GetMenu().GetItem(i)->GetChecked(), i == c.ticked) << c.scale << " item " << i;
  }
}

// Calling an empty std::function throws, so the menu has to check each hook before use. The
// defaults are auto gain off, theme 0 and scale 1, and with no update section only one separator
// stands before the version line.
TEST(SettingsMenu, EmptyHooksShowTheDefaultsAndDoNothing)
{
  MenuEditor e(false);
  e.Open();
  EXPECT_EQ(e.Items(), (std::vector<std::string>{
                           "Auto gain (output as loud as the input) 0", " 8", "Green 4", "Red 0", "Orange 0",
                           "Blue 0", "Purple 0", "DAW color 0", " 8", "Window 0.75x 0", "Window 1x 4",
                           "Window 1.25x 0", "Window 1.5x 0", "Window 2x 0", " 8", "Skelvane 0.12.11 1"}));
  for (const char* item : {"Auto gain (output as loud as the input)", "Purple", "Window 2x"})
    EXPECT_TRUE(e.Choose(item).empty()) << item;
}

TEST(SettingsMenu, EachItemDoesItsOwnThing)
{
  MenuEditor e;
  EXPECT_EQ(e.Choose("Auto gain (output as loud as the input)"), std::vector<std::string>{"auto gain off"});
  // The setter hook did not change the field. The menu sends the opposite of what getAutoGain
  // returns, so the same item now has to ask for "on".
  e.autoGain = false;
  EXPECT_EQ(e.Choose("Auto gain (output as loud as the input)"), std::vector<std::string>{"auto gain on"});
  EXPECT_EQ(e.Choose("Purple"), std::vector<std::string>{"theme 4"});
  EXPECT_EQ(e.Choose("Green"), std::vector<std::string>{"theme 0"});
  EXPECT_EQ(e.Choose("Window 1.5x"), std::vector<std::string>{"scale 1.500000"});
  EXPECT_EQ(e.Choose("Window 0.75x"), std::vector<std::string>{"scale 0.750000"});
  EXPECT_EQ(e.Choose("Check for updates"), std::vector<std::string>{"update 0"});
  EXPECT_TRUE(e.Choose("Skelvane 0.12.11").empty());
}

// The update section is filled by a hook, so its length can differ: with three entries the version
// line moves from position 17 to 18. The theme and scale items must keep their actions, and the
// version line must not reach onUpdateItem.
TEST(SettingsMenu, AnUpdateSectionOfAnotherSizeShiftsNoAction)
{
  for (int updateItems : {0, 1, 3})
  {
    MenuEditor e;
    e.updateItems = updateItems;
    EXPECT_EQ(e.Choose("Window 2x"), std::vector<std::string>{"scale 2.000000"}) << updateItems;
    EXPECT_EQ(e.Choose("DAW color"), std::vector<std::string>{"theme 5"}) << updateItems;
    EXPECT_TRUE(e.Choose("Skelvane 0.12.11").empty()) << updateItems;
  }
}

TEST(SettingsMenu, DismissingOrChoosingASeparatorChangesNothing)
{
  MenuEditor e;
  e.Open();
  graphics_test::Click(e.g, 100, 400); // outside the menu
  EXPECT_FALSE(e.g.IsPopupMenuOpen());
  e.Open();
  // A separator runs no hook. Escape then closes the menu whether or not the click left it open.
  graphics_test::ClickRect(e.g, e.g.GetPopupMenuItemRect(0, 1)); // a separator
  graphics_test::Key(e.g, kVK_ESCAPE);
  EXPECT_FALSE(e.g.IsPopupMenuOpen());
  EXPECT_TRUE(e.calls.empty());
}

// ---- In the editor ----

class EditorSettingsMenu : public PluginTest
{
protected:
  void SetUp() override
  {
    mPlugin->setComponentHandler(&mHandler);
    // Stands in for the host's window: it notes each requested size and returns true, as a host
    // that accepts it.
    mPlugin->mResizeHostWindowFunc = [this](int w, int h)
    {
      mResizes.push_back(std::to_string(w) + "x" + std::to_string(h));
      return true;
    };
    ASSERT_TRUE(mPlugin->CreateUI());
  }
  // The handler is a member of this fixture and is destroyed before the base class part, so the
  // plug-in has to let go of it here.
  void TearDown() override { mPlugin->setComponentHandler(nullptr); }
  void Choose(const char* text)
  {
    IGraphics& ui = *mPlugin->GetUI();
    // Looked up on each call, because a theme's rebuild replaces the controls and a kept pointer
    // would dangle.
    SettingsMenuControl* menu = graphics_test::FindControl<SettingsMenuControl>(ui);
    ASSERT_NE(menu, nullptr);
    menu->OpenSettingsMenu(IRECT(600, 0, 720, 32));
    const IPopupMenu& m = menu->GetMenu();
    for (int i = 0; i < m.NItems(); ++i)
      if (std::string(m.GetItem(i)->GetText()) == text)
        graphics_test::ClickRect(ui, ui.GetPopupMenuItemRect(0, i));
  }

  vsthost::ComponentHandler mHandler; // its own reference is never given up: it dies with the fixture
  std::vector<std::string> mResizes;
};

TEST_F(EditorSettingsMenu, AutoGainIsOneHostEdit)
{
  using vsthost::EditEvent;
  ASSERT_TRUE(mPlugin->IsAutoGainOn());
  Choose("Auto gain (output as loud as the input)");
  EXPECT_FALSE(mPlugin->IsAutoGainOn());
  EXPECT_EQ(mHandler.events(), (std::vector<EditEvent>{{EditEvent::kBegin, kAutoGain},
                                                       {EditEvent::kPerform, kAutoGain, 0.},
                                                       {EditEvent::kEnd, kAutoGain}}));
  // Forgets the first edit, so that the count of three below covers the second choice alone.
  mHandler.clear();
  Choose("Auto gain (output as loud as the input)");
  EXPECT_TRUE(mPlugin->IsAutoGainOn());
  EXPECT_EQ(mHandler.events().size(), 3u);
}

TEST_F(EditorSettingsMenu, AThemeRebuildsAndAWindowScaleResizes)
{
  Choose("Orange");
  EXPECT_EQ(mPlugin->GetThemeIndex(), 2);
  EXPECT_TRUE(mPlugin->IsEditorRebuildPending());
  // The theme index changes at once, but the controls are replaced only in this idle call.
  mPlugin->OnIdle();
  EXPECT_FALSE(mPlugin->IsEditorRebuildPending());
  Choose("Orange");
  EXPECT_FALSE(mPlugin->IsEditorRebuildPending()) << "the theme shown already";
  Choose("Window 1.25x");
  EXPECT_FLOAT_EQ(mPlugin->GetUI()->GetDrawScale(), 1.25f);
  // 720 x 1.25 = 900 and 508 x 1.25 = 635. Unlike a theme, a scale takes effect without an idle
  // call.
  EXPECT_EQ(mResizes, std::vector<std::string>{"900x635"});
  EXPECT_FLOAT_EQ(mPlugin->CurrentWindowScale(), 1.25f);
  EXPECT_TRUE(mHandler.events().empty()) << "no parameter moved";
}

// The settings button of the preset bar, and a point of its hover fill clear of the icon's bars.
IRECT SettingsButton(IGraphics& ui)
{
  auto* bar = graphics_test::FindControl<hollowmere::controls::PresetBarControl>(ui);
  // Zone numbers start at 1 and the rectangles at index 0, hence the - 1. Without a preset bar the
  // result is an empty rectangle.
  return bar ? bar->GetZoneRects()[hollowmere::controls::kZoneSettings - 1] : IRECT();
}

IColor ButtonFill(IGraphics& ui)
{
  const IRECT button = SettingsButton(ui);
  // The pixel is read from the last drawn frame, so a frame must be drawn after any change of
  // hover.
  ui.DrawFrame();
  return graphics_test::PixelAt(ui, button.L + 0.1f * button.W(), button.MH());
}

// Once the settings menu closes, only the control under the pointer is drawn as hovered: the button
// that opened it goes dark, however the menu closed, unless the pointer is back on it. At draw scales
// 1 and 2.
TEST_F(EditorSettingsMenu, OnlyTheControlUnderThePointerIsHoveredOnceTheMenuCloses)
{
  IGraphics& ui = *mPlugin->GetUI();
  struct Case
  {
    const char* what;
    std::function<void()> close;
    bool lit;
  };
  // Returns an action to be run later, when the menu is already open. The menu is looked up when
  // the action runs, since a rebuild between two cases replaces the control.
  const auto choose = [&](const char* text)
  {
    return [&ui, text]
    {
      SettingsMenuControl* menu = graphics_test::FindControl<SettingsMenuControl>(ui);
      for (int i = 0; i < menu->GetMenu().NItems(); ++i)
        if (std::string(menu->GetMenu().GetItem(i)->GetText()) == text)
          graphics_test::ClickRect(ui, ui.GetPopupMenuItemRect(0, i));
    };
  };
  const Case cases[] = {
      {"a window scale", choose("Window 1.5x"), false},
      {"the window scale shown", choose("Window 1x"), false},
      {"auto gain", choose("Auto gain (output as loud as the input)"), false},
      {"a theme", choose("Blue"), false},
      {"a click outside", [&] { graphics_test::Click(ui, 300, 300); }, false},
      {"the escape key", [&] { graphics_test::Key(ui, kVK_ESCAPE); }, true}, // the pointer never left
      {"a click on the button itself", [&] { graphics_test::ClickRect(ui, SettingsButton(ui)); }, true},
  };
  for (float scale : {1.f, 2.f})
    for (const Case& c : cases)
    {
      // Undoes the scale that an earlier case may have chosen, such as 1.5, before the colours are
      // measured.
      ui.Resize(720, 508, scale, false);
      mPlugin->OnIdle(); // a theme's rebuild
      // Parks the pointer away from the button, so that dark is its unhovered fill. Both reference
      // colours are taken anew for each case.
      graphics_test::Click(ui, 300, 300);
      const IColor dark = ButtonFill(ui);
      graphics_test::ClickRect(ui, SettingsButton(ui));
      ASSERT_TRUE(ui.IsPopupMenuOpen()) << c.what;
      const IColor lit = ButtonFill(ui);
      ASSERT_NE(lit, dark) << c.what;
      c.close();
      EXPECT_FALSE(ui.IsPopupMenuOpen()) << c.what;
      if (c.lit)
      {
        EXPECT_EQ(ButtonFill(ui), lit) << c.what << " at " << scale;
      }
      else
      {
        // For the theme case the rebuild is still pending here, so this checks the old controls
        // and not freshly made ones.
        EXPECT_EQ(ButtonFill(ui), dark) << c.what << " at " << scale;
      }
      EXPECT_TRUE(graphics_test::Snapshot(ui, std::string("hover-after-menu-") +
                                                  std::to_string(static_cast<int>(scale)) + "x"));
    }
}

// A rebuild (a theme chosen, then the idle tick) hovers the new control under the resting pointer
// at once, as the old one was.
TEST_F(EditorSettingsMenu, ARebuildHoversTheControlUnderTheRestingPointer)
{
  IGraphics& ui = *mPlugin->GetUI();
  graphics_test::Click(ui, 300, 300);
  const IColor dark = ButtonFill(ui);
  const IRECT button = SettingsButton(ui);
  ui.OnMouseOver(button.MW(), button.MH(), IMouseMod());
  const IColor lit = ButtonFill(ui);
  ASSERT_NE(lit, dark);
  // Picks a theme other than the current one, since choosing the same one would leave no rebuild
  // pending.
  mPlugin->SelectTheme(mPlugin->GetThemeIndex() == 1 ? 2 : 1);
  ASSERT_TRUE(mPlugin->IsEditorRebuildPending());
  mPlugin->OnIdle();
  // No mouse event was sent after the rebuild, so the hover has to come from the remembered
  // pointer position. The comparison also needs a hover fill that is the same in both themes.
  EXPECT_EQ(ButtonFill(ui), lit);
}
} // namespace
