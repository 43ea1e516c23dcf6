#pragma once
// A popup menu: a list of items (text, flags, tag), each optionally carrying a submenu that it owns.
// IGraphics::CreatePopupMenu shows it; when the user chooses an item, the menu in which it was chosen
// records its index (GetChosenItemIdx) and is handed to the control's OnPopupMenuSelection.
#include <memory>
#include <string>
#include <vector>

namespace iplug
{
namespace igraphics
{
class IPopupMenu
{
public:
  enum EItemFlags
  {
    kNoFlags = 0,
    kDisabled = 1 << 0, // shown greyed, cannot be chosen
    kChecked = 1 << 2,  // shown with a tick
    kSeparator = 1 << 3 // a divider line; never chosen
  };

  class Item
  {
  public:
    Item(const char* text, int flags = kNoFlags, int tag = -1);
    // The item owns the submenu.
    Item(const char* text, IPopupMenu* submenu, int tag = -1);
    Item(const char* text, std::unique_ptr<IPopupMenu> submenu, int tag = -1);

    const char* GetText() const { return mText.c_str(); }
    void SetText(const char* text) { mText = text ? text : ""; }
    int GetFlags() const { return mFlags; }
    int GetTag() const { return mTag; }
    void SetTag(int tag) { mTag = tag; }
    bool GetEnabled() const { return !(mFlags & kDisabled); }
    bool GetChecked() const { return (mFlags & kChecked) != 0; }
    bool GetIsSeparator() const { return (mFlags & kSeparator) != 0; }
    void SetEnabled(bool on) { SetFlag(kDisabled, !on); }
    void SetChecked(bool on) { SetFlag(kChecked, on); }
    IPopupMenu* GetSubmenu() const { return mSubmenu.get(); }
    // Can the user choose it (an enabled item that is no separator and opens no submenu)?
    bool IsChoosable() const { return GetEnabled() && !GetIsSeparator() && !mSubmenu; }

  private:
    void SetFlag(int flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }

    std::string mText;
    int mFlags = kNoFlags;
    int mTag = -1;
    std::unique_ptr<IPopupMenu> mSubmenu;
  };

  explicit IPopupMenu(const char* title = "");
  IPopupMenu(const IPopupMenu&) = delete;
  IPopupMenu& operator=(const IPopupMenu&) = delete;

  // Appends (index -1) or inserts the item; the menu owns it. Returns the item.
  Item* AddItem(Item* item, int index = -1);
  Item* AddItem(const char* text, int index = -1, int flags = kNoFlags);
  Item* AddItem(const char* text, IPopupMenu* submenu, int index = -1);
  Item* AddSeparator(int index = -1);
  // Removes every item; with resetEverything also the title and the chosen index.
  void Clear(bool resetEverything = true);

  int NItems() const { return static_cast<int>(mItems.size()); }
  Item* GetItem(int index) const;
  const char* GetTitle() const { return mTitle.c_str(); }

  // The item chosen in this menu, -1 for none (it is reset each time the menu is shown).
  int GetChosenItemIdx() const { return mChosenItemIdx; }
  void SetChosenItemIdx(int index) { mChosenItemIdx = index; }
  Item* GetChosenItem() const { return GetItem(mChosenItemIdx); }

private:
  std::string mTitle;
  std::vector<std::unique_ptr<Item>> mItems;
  int mChosenItemIdx = -1;
};
} // namespace igraphics
} // namespace iplug
