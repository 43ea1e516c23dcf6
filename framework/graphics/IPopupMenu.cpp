/*
 * Builds a popup menu and owns its items. The text, submenu and separator variants all go through
 * AddItem(Item*, int), and the raw pointers handed out stay valid only until Clear or the menu's
 * destruction.
 */
#include "IPopupMenu.h"

namespace iplug
{
namespace igraphics
{
IPopupMenu::Item::Item(const char* text, int flags, int tag) : mText(text ? text : ""), mFlags(flags), mTag(tag) {}

// The item's unique_ptr takes the raw pointer over, so a submenu must be heap-allocated and given
// to one item only.
IPopupMenu::Item::Item(const char* text, IPopupMenu* submenu, int tag)
  : mText(text ? text : ""), mTag(tag), mSubmenu(submenu)
{
}

IPopupMenu::Item::Item(const char* text, std::unique_ptr<IPopupMenu> submenu, int tag)
  : mText(text ? text : ""), mTag(tag), mSubmenu(std::move(submenu))
{
}

IPopupMenu::IPopupMenu(const char* title) : mTitle(title ? title : "") {}

IPopupMenu::Item* IPopupMenu::AddItem(Item* item, int index)
{
  if (!item)
    return nullptr;
  // Owned before the vector can grow, so a throwing allocation still frees the item.
  std::unique_ptr<Item> owned(item);
  // With three items, index 1 inserts before the second, while -1 or 3 appends.
  if (index < 0 || index >= NItems())
    mItems.push_back(std::move(owned));
  else
    mItems.insert(mItems.begin() + index, std::move(owned));
  return item;
}

IPopupMenu::Item* IPopupMenu::AddItem(const char* text, int index, int flags)
{
  return AddItem(new Item(text, flags), index);
}

IPopupMenu::Item* IPopupMenu::AddItem(const char* text, IPopupMenu* submenu, int index)
{
  return AddItem(new Item(text, submenu), index);
}

IPopupMenu::Item* IPopupMenu::AddSeparator(int index) { return AddItem(new Item("", kSeparator), index); }

void IPopupMenu::Clear(bool resetEverything)
{
  mItems.clear();
  if (resetEverything)
  {
    mTitle.clear();
    mChosenItemIdx = -1;
  }
}

IPopupMenu::Item* IPopupMenu::GetItem(int index) const
{
  return index >= 0 && index < NItems() ? mItems[static_cast<size_t>(index)].get() : nullptr;
}
} // namespace igraphics
} // namespace iplug
