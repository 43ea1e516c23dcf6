/*
 * Fills a popup menu afresh from the hooks each time it opens, shows it, and turns the chosen item
 * into a call of the matching hook. Ordinary items go by their tag to Dispatch; the update
 * section, whose items a hook appends, is recognised by an index range noted while building. That
 * range fits the menu as last built, so it has to be renewed with every rebuild.
 */
#include "SettingsMenuControl.h"

#include <cmath>
#include <string>

#include "ColorThemes.h"
#include "IGraphics.h"

namespace skelvane
{
using iplug::igraphics::IPopupMenu;
using iplug::igraphics::IRECT;

namespace
{
// The scales offered are at least 0.25 apart, so at most one is ticked; a window at 1.1 ticks
// none.
constexpr float kScaleTickTolerance = 0.02f;

void AddItem(IPopupMenu& menu, const char* text, bool checked, int tag)
{
  menu.AddItem(new IPopupMenu::Item(text, checked ? IPopupMenu::kChecked : IPopupMenu::kNoFlags, tag));
}

void AddSeparator(IPopupMenu& menu) { menu.AddItem(new IPopupMenu::Item("", IPopupMenu::kSeparator, -1)); }
} // namespace

SettingsMenuControl::SettingsMenuControl(SettingsMenuCallbacks callbacks, const char* versionText)
  : IControl(IRECT()), mCallbacks(std::move(callbacks)), mVersionText(versionText ? versionText : "")
{
  SetIgnoreMouse(true);
  Hide(true);
}

void SettingsMenuControl::OpenSettingsMenu(const IRECT& bounds)
{
  mMenu.Clear();
  AddItem(mMenu, "Auto gain (output as loud as the input)", mCallbacks.getAutoGain && mCallbacks.getAutoGain(),
          kTagAutoGain);
  AddSeparator(mMenu);
  const int theme = mCallbacks.getThemeIndex ? mCallbacks.getThemeIndex() : 0;
  for (int i = 0; i < kNumColorThemes; ++i)
    AddItem(mMenu, kColorThemes[i].name, i == theme, kTagFirstTheme + i);
  AddSeparator(mMenu);
  const float scale = mCallbacks.getWindowScale ? mCallbacks.getWindowScale() : 1.f;
  for (int i = 0; i < kNumWindowScales; ++i)
    AddItem(mMenu, kWindowScales[i].label, std::fabs(kWindowScales[i].scale - scale) < kScaleTickTolerance,
            kTagFirstWindowScale + i);
  AddSeparator(mMenu);
  // With six themes this is 15: 1 + 6 + 5 items and three separators. A hook that appends nothing
  // leaves an empty range.
  mFirstUpdateItem = mMenu.NItems();
  if (mCallbacks.appendUpdateItems)
    mCallbacks.appendUpdateItems(mMenu);
  mUpdateItemCount = mMenu.NItems() - mFirstUpdateItem;
  const std::string version = std::string("Skelvane ") + mVersionText;
  mMenu.AddItem(new IPopupMenu::Item(version.c_str(), IPopupMenu::kDisabled, kTagVersion));
  if (GetUI())
    GetUI()->CreatePopupMenu(*this, mMenu, bounds, 0);
}

void SettingsMenuControl::OnPopupMenuSelection(IPopupMenu* menu, int)
{
  // The framework passes null when the menu is dismissed without a choice.
  if (!menu || menu != &mMenu)
    return;
  const int chosen = menu->GetChosenItemIdx();
  const IPopupMenu::Item* item = menu->GetItem(chosen);
  if (!item)
    return;
  // Tested before the tags, because the hook sets the tags of these items and they could fall into
  // another range.
  if (chosen >= mFirstUpdateItem && chosen < mFirstUpdateItem + mUpdateItemCount)
  {
    if (mCallbacks.onUpdateItem)
      mCallbacks.onUpdateItem(chosen - mFirstUpdateItem);
    return;
  }
  Dispatch(item->GetTag());
}

// Tag 203 becomes theme 3, and tag 304 window scale 4, which is 2x. The version's tag lies outside
// the ranges and does nothing.
void SettingsMenuControl::Dispatch(int tag)
{
  if (tag == kTagAutoGain)
  {
    if (mCallbacks.getAutoGain && mCallbacks.setAutoGain)
      mCallbacks.setAutoGain(!mCallbacks.getAutoGain());
  }
  else if (tag >= kTagFirstTheme && tag < kTagFirstTheme + kNumColorThemes)
  {
    if (mCallbacks.setThemeIndex)
      mCallbacks.setThemeIndex(tag - kTagFirstTheme);
  }
  else if (tag >= kTagFirstWindowScale && tag < kTagFirstWindowScale + kNumWindowScales)
  {
    if (mCallbacks.setWindowScale)
      mCallbacks.setWindowScale(kWindowScales[tag - kTagFirstWindowScale].scale);
  }
}

std::function<void(const IRECT&)> OpenSettingsMenuAction(SettingsMenuControl* menu)
{
  // The action holds a bare pointer, so the control must outlive it.
  return [menu](const IRECT& bounds) { menu->OpenSettingsMenu(bounds); };
}
} // namespace skelvane
