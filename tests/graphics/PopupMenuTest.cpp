// Popup menus: choosing an item with the mouse or the keys, submenus, dismissing, and menus longer
// than the editor, which scroll.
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
  // Separators count in the index: 0 is Auto gain, 1 the separator, 2 the submenu, 3 Window 1x and
  // 4 the disabled item. The tests below rely on these numbers.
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
  // The 3 is the value index, which comes back unchanged in lastValIdx. It is unrelated to any
  // item index.
  void Open() { g.CreatePopupMenu(*opener, opener->menu, opener->GetRECT(), 3); }
};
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
  // An empty rectangle means that the item is scrolled out of view. Items that are in view must
  // lie wholly inside the editor, which the loop below checks.
  EXPECT_TRUE(e.g.GetPopupMenuItemRect(0, 59).Empty());
  for (int i = 0; i < 60; ++i)
  {
    const IRECT r = e.g.GetPopupMenuItemRect(0, i);
    if (!r.Empty())
    {
      EXPECT_TRUE(IRECT(0, 0, 720, 508).Contains(r)) << i;
    }
  }
  // Taken before scrolling, to have a point that lies over the menu for the wheel events. Item 0
  // itself moves out from under it.
  const IRECT first = e.g.GetPopupMenuItemRect(0, 0);
  for (int n = 0; n < 80; ++n) // more than needed: scrolling stops at the end
    e.g.OnMouseWheel(first.MW(), first.MH(), {}, -1.f);
  e.g.DrawFrame();
  EXPECT_TRUE(Snapshot(e.g, "menu-scrolled"));
  const IRECT last = e.g.GetPopupMenuItemRect(0, 59);
  ASSERT_FALSE(last.Empty());
  EXPECT_LE(last.B, 508.f);
  // Clicking the last item after scrolling shows that hit testing follows the scroll position: the
  // answer is 59, not the index of the item first shown at that spot.
  ClickRect(e.g, last);
  EXPECT_EQ(e.opener->chosenIdx, 59);
}
} // namespace graphics_test
