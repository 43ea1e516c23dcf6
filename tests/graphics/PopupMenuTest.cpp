// Popup menus: choosing an item with the mouse or the keys, submenus, dismissing, menus longer
// than the editor, which scroll, and items wider than the editor, which end in "…".
#include "OverlayTestSupport.h"

namespace graphics_test
{
namespace
{
struct MenuEditor
{
  TestDelegate dlg;
  IGraphics g{dlg, 720, 508};
  OpenerControl* opener = nullptr;

  MenuEditor()
  {
    LoadRoboto(g);
    g.AttachPanelBackground(IColor(255, 10, 10, 10));
    opener = static_cast<OpenerControl*>(g.AttachControl(new OpenerControl(IRECT(20, 20, 240, 40))));
  }
  void FillSettingsLikeMenu()
  {
    IPopupMenu& m = opener->menu;
    m.Clear();
    m.AddItem(new IPopupMenu::Item("Auto gain", IPopupMenu::kChecked, -1));
    m.AddSeparator();
    auto* sub = new IPopupMenu();
    sub->AddItem(new IPopupMenu::Item("Factory A", IPopupMenu::kNoFlags, 0));
    sub->AddItem(new IPopupMenu::Item("Factory B", IPopupMenu::kChecked, 1));
    m.AddItem(new IPopupMenu::Item("Factory presets", sub));
    m.AddItem(new IPopupMenu::Item("Window 1x", IPopupMenu::kNoFlags, 7));
    m.AddItem(new IPopupMenu::Item("Skelvane 0.12.11", IPopupMenu::kDisabled));
  }
  void Open() { g.CreatePopupMenu(*opener, opener->menu, opener->GetRECT(), 3); }
  // "Factory presets" with its submenu first, then a separator and the given user presets.
  void FillPresetLikeMenu(const std::vector<std::string>& names)
  {
    IPopupMenu& m = opener->menu;
    m.Clear();
    auto* sub = new IPopupMenu();
    for (const char* factory : {"Vocal Glue", "Drum Bus", "Gentle"})
      sub->AddItem(new IPopupMenu::Item(factory, IPopupMenu::kNoFlags, 0));
    m.AddItem(new IPopupMenu::Item("Factory presets", sub));
    m.AddSeparator();
    for (const std::string& name : names)
      m.AddItem(name.c_str());
  }
};

const std::string kLongName = std::string(70, 'W') + " long name"; // 80 characters

IRECT PanelOf(const IGraphics& g, int level)
{
  IRECT r;
  for (int i = 0; !g.GetPopupMenuItemRect(level, i).Empty(); ++i)
    r = r.Union(g.GetPopupMenuItemRect(level, i));
  return r;
}
} // namespace

TEST(PopupMenu, ClickingAnItemReturnsTheMenuAndItsIndex)
{
  MenuEditor e;
  e.FillSettingsLikeMenu();
  e.Open();
  ASSERT_TRUE(e.g.IsPopupMenuOpen());
  e.g.DrawFrame();
  EXPECT_TRUE(Snapshot(e.g, "menu"));
  // The first argument is the menu level, 0 for the main menu and 1 for a submenu opened from it;
  // the second is the item's index within that level.
  const IRECT item = e.g.GetPopupMenuItemRect(0, 3);
  EXPECT_GE(item.T, 40.f); // below the opener
  ClickRect(e.g, item);
  EXPECT_FALSE(e.g.IsPopupMenuOpen());
  EXPECT_EQ(e.opener->selections, 1);
  EXPECT_EQ(e.opener->chosenMenu, &e.opener->menu);
  EXPECT_EQ(e.opener->chosenIdx, 3);
  EXPECT_EQ(e.opener->lastValIdx, 3);
  EXPECT_EQ(e.opener->presses, 0); // the click went to the menu, not to the control below
}

TEST(PopupMenu, SeparatorsAndDisabledItemsCannotBeChosen)
{
  MenuEditor e;
  e.FillSettingsLikeMenu();
  e.Open();
  // Index 1 is the separator and 4 the disabled item. A click on either is swallowed: the menu
  // stays open and the control hears nothing.
  for (int idx : {1, 4})
  {
    ClickRect(e.g, e.g.GetPopupMenuItemRect(0, idx));
    EXPECT_TRUE(e.g.IsPopupMenuOpen());
  }
  EXPECT_EQ(e.opener->selections, 0);
}

TEST(PopupMenu, AClickOutsideDismissesItWithoutAChoice)
{
  MenuEditor e;
  e.FillSettingsLikeMenu();
  e.Open();
  Click(e.g, 700, 500);
  EXPECT_FALSE(e.g.IsPopupMenuOpen());
  // Dismissing still calls the control back once, with a null menu, so a control can tell that its
  // menu has closed.
  EXPECT_EQ(e.opener->selections, 1);
  EXPECT_EQ(e.opener->chosenMenu, nullptr);
  Click(e.g, 30, 30); // now the control gets clicks again
  EXPECT_EQ(e.opener->presses, 1);
}

TEST(PopupMenu, ASubmenuItemComesBackWithItsOwnMenu)
{
  MenuEditor e;
  e.FillSettingsLikeMenu();
  e.Open();
  const IRECT parent = e.g.GetPopupMenuItemRect(0, 2);
  // Hovering is enough to open the submenu, with no click. The depth then counts both levels.
  e.g.OnMouseOver(parent.MW(), parent.MH(), {});
  ASSERT_EQ(e.g.GetPopupMenuDepth(), 2);
  e.g.DrawFrame();
  EXPECT_TRUE(Snapshot(e.g, "menu-submenu"));
  const IRECT sub = e.g.GetPopupMenuItemRect(1, 0);
  EXPECT_GE(sub.L, parent.R - 4.f); // beside its item
  ClickRect(e.g, sub);
  // The callback gets the submenu itself, and the index counts within it: Factory A is 0. The main
  // menu records 2, the item that led there, so the full path can be read back.
  IPopupMenu* submenu = e.opener->menu.GetItem(2)->GetSubmenu();
  EXPECT_EQ(e.opener->chosenMenu, submenu);
  EXPECT_EQ(e.opener->chosenIdx, 0);
  EXPECT_EQ(submenu->GetChosenItem()->GetTag(), 0);
  EXPECT_EQ(e.opener->menu.GetChosenItemIdx(), 2);
}

TEST(PopupMenu, KeysMoveChooseAndDismiss)
{
  MenuEditor e;
  e.FillSettingsLikeMenu();
  e.Open();
  // Nothing is highlighted when the menu opens, so the first Down lands on item 0.
  Key(e.g, kVK_DOWN);   // Auto gain
  Key(e.g, kVK_DOWN);   // skips the separator: Factory presets
  Key(e.g, kVK_RIGHT);  // opens it, on Factory A
  Key(e.g, kVK_DOWN);   // Factory B
  Key(e.g, kVK_RETURN);
  EXPECT_EQ(e.opener->chosenMenu, e.opener->menu.GetItem(2)->GetSubmenu());
  EXPECT_EQ(e.opener->chosenIdx, 1);
  // The first round left chosenMenu set, so finding it null afterwards proves that Escape made its
  // own callback.
  e.Open();
  Key(e.g, kVK_ESCAPE);
  EXPECT_FALSE(e.g.IsPopupMenuOpen());
  EXPECT_EQ(e.opener->chosenMenu, nullptr);
}

TEST(PopupMenu, AMenuLongerThanTheEditorScrolls)
{
  MenuEditor e;
  for (int i = 0; i < 60; ++i)
    e.opener->menu.AddItem(("Preset " + std::to_string(i)).c_str());
  e.Open();
  EXPECT_FALSE(e.g.GetPopupMenuItemRect(0, 0).Empty());
  EXPECT_TRUE(e.g.GetPopupMenuItemRect(0, 59).Empty());
  for (int i = 0; i < 60; ++i)
  {
    const IRECT r = e.g.GetPopupMenuItemRect(0, i);
    if (!r.Empty())
    {
      EXPECT_TRUE(IRECT(0, 0, 720, 508).Contains(r)) << i;
    }
  }
  const IRECT first = e.g.GetPopupMenuItemRect(0, 0);
  for (int n = 0; n < 80; ++n) // more than needed: scrolling stops at the end
    e.g.OnMouseWheel(first.MW(), first.MH(), {}, -1.f);
  e.g.DrawFrame();
  EXPECT_TRUE(Snapshot(e.g, "menu-scrolled"));
  const IRECT last = e.g.GetPopupMenuItemRect(0, 59);
  ASSERT_FALSE(last.Empty());
  EXPECT_LE(last.B, 508.f);
  ClickRect(e.g, last);
  EXPECT_EQ(e.opener->chosenIdx, 59);
}

// A preset name wider than the editor keeps the menu's padding on both sides and ends in "…"; the
// menu stays inside the editor. At draw scales 1 and 2.
TEST(PopupMenu, AnItemWiderThanTheEditorKeepsItsPaddingAndEndsInAnEllipsis)
{
  for (float scale : {1.f, 2.f})
  {
    MenuEditor e;
    e.g.Resize(720, 508, scale, false);
    e.FillPresetLikeMenu({"Short", kLongName});
    e.Open();
    const IRECT row = e.g.GetPopupMenuItemRect(0, 3);
    ASSERT_FALSE(row.Empty());
    EXPECT_GE(row.L, 0.f);
    EXPECT_LE(row.R, 720.f);
    e.g.DrawFrame();
    EXPECT_TRUE(Snapshot(e.g, "menu-long-item-" + std::to_string(static_cast<int>(scale)) + "x"));
    const skelvane_test::LastGlyph dots = FindLastGlyph(e.g, row.GetPadded(0.f, -3.f, 0.f, -3.f), 120);
    ASSERT_GE(dots.right, 0);
    EXPECT_LE(dots.right, static_cast<int>((row.R - 24.f) * scale)) << "the right padding is kept";
    EXPECT_GT(dots.right, static_cast<int>((row.R - 44.f) * scale)) << "the text fills the row up to it";
    EXPECT_LE(dots.rows, static_cast<int>(3 * scale)) << "the text ends in a dot, not in a cut letter";
    const IColor panel = PixelAt(e.g, row.R - 10.f, row.MH());
    EXPECT_TRUE(Near(panel, IColor(255, 34, 34, 38))) << "nothing drawn in the padding";
  }
}

// A submenu opens beside its row where there is room, on the left when the right has none, and below
// its row when the menu is as wide as the editor; it never covers the row it came from.
TEST(PopupMenu, ASubmenuNeverCoversItsRow)
{
  struct Case
  {
    const char* what;
    IRECT opener;
    std::vector<std::string> names;
    const char* side;
  };
  const Case cases[] = {
      {"room on the right", IRECT(20, 20, 240, 40), {"Short"}, "right"},
      {"room on the left only", IRECT(480, 20, 700, 40), {"Short"}, "left"},
      {"as wide as the editor", IRECT(42, 5, 252, 26), {"Short", kLongName}, "below"},
  };
  for (float scale : {1.f, 2.f})
    for (const Case& c : cases)
    {
      MenuEditor e;
      e.g.Resize(720, 508, scale, false);
      e.opener->SetTargetAndDrawRECTs(c.opener);
      e.FillPresetLikeMenu(c.names);
      e.Open();
      const IRECT row = e.g.GetPopupMenuItemRect(0, 0);
      e.g.OnMouseOver(row.MW(), row.MH(), {});
      ASSERT_EQ(e.g.GetPopupMenuDepth(), 2) << c.what;
      const IRECT sub = PanelOf(e.g, 1);
      EXPECT_TRUE(row.Intersect(sub).Empty()) << c.what << " at " << scale;
      EXPECT_TRUE(IRECT(0, 0, 720, 508).Contains(sub)) << c.what;
      const std::string side = sub.L >= row.R - 1.f   ? "right"
                               : sub.R <= row.L + 1.f ? "left"
                               : sub.T >= row.B       ? "below"
                                                      : "over";
      EXPECT_EQ(side, c.side) << c.what << " at " << scale;
      e.g.DrawFrame();
      EXPECT_TRUE(Snapshot(e.g, std::string("submenu-") + c.side + "-" +
                                    std::to_string(static_cast<int>(scale)) + "x"));
      // The pointer goes straight from the row into the submenu and chooses there.
      const IRECT item = e.g.GetPopupMenuItemRect(1, 1);
      e.g.OnMouseOver(item.MW(), item.MH(), {});
      EXPECT_EQ(e.g.GetPopupMenuDepth(), 2) << c.what;
      ClickRect(e.g, item);
      EXPECT_EQ(e.opener->chosenMenu, e.opener->menu.GetItem(0)->GetSubmenu()) << c.what;
      EXPECT_EQ(e.opener->chosenIdx, 1) << c.what;
    }
}
} // namespace graphics_test
