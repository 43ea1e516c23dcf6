/*
 * Runs a popup menu as a stack of open panels: the constructor places the first, and each later
 * one was opened from the item parentItem of the one before it. Mouse and key events only change
 * this stack, the highlights and the scroll positions, and mark the area dirty for Draw. ItemRect
 * is the single source of row geometry, shared by hit testing, scrolling, submenu placement and
 * drawing. Choose and Dismiss merely set the result and the finished flag, leaving the panels
 * alone. The stack keeps at least one panel, which the calls to back() rely on.
 */
#include <algorithm>

#include "TextFit.h"
#include "detail/Overlays.h"

namespace iplug
{
namespace igraphics
{
namespace
{
constexpr float kRowH = 22.f;
constexpr float kSeparatorH = 9.f;
constexpr float kPad = 4.f;
constexpr float kArrowH = 16.f;
constexpr float kMargin = 4.f;
constexpr float kTextLeft = 24.f;  // room for the tick
constexpr float kTextRight = 24.f; // room for the submenu arrow
constexpr float kMinWidth = 100.f;
constexpr IColor kPanelColor(255, 34, 34, 38);
constexpr IColor kBorderColor(255, 82, 82, 88);
constexpr IColor kHoverColor(255, 66, 66, 74);
constexpr IColor kTextColor(255, 235, 235, 235);
constexpr IColor kDisabledColor(255, 118, 118, 122);
constexpr IColor kSeparatorColor(255, 70, 70, 76);

// Decides what can be highlighted. Items that open a submenu count too; whether an item can be
// chosen is asked separately, with IsChoosable.
bool IsActive(const IPopupMenu::Item* item)
{
  return item && item->GetEnabled() && !item->GetIsSeparator();
}

// Recurses through the submenus because Choose writes only to the menus on the path to the chosen
// item; an index left from an earlier use would otherwise remain in the rest.
void ResetChosen(IPopupMenu& menu)
{
  menu.SetChosenItemIdx(-1);
  for (int i = 0; i < menu.NItems(); ++i)
    if (IPopupMenu* sub = menu.GetItem(i)->GetSubmenu())
      ResetChosen(*sub);
}
} // namespace

PopupMenuOverlay::PopupMenuOverlay(IGraphics& g, IControl& owner, IPopupMenu& menu, const IRECT& anchor,
                                   int valIdx)
  : mGraphics(g), mOwner(&owner), mValIdx(valIdx), mText(13.f, kTextColor, nullptr, EAlign::Near)
{
  ResetChosen(menu);
  mPanels.push_back(MakePanel(menu, anchor, false));
  MarkDirty();
}

float PopupMenuOverlay::RowHeight(const IPopupMenu::Item& item) const
{
  return item.GetIsSeparator() ? kSeparatorH : kRowH;
}

// Sizes the panel to its widest text, at most as wide as the editor (a longer text ends in "…"), and
// places it below the anchor (a submenu: beside its row), within the editor; a panel taller than the
// space it has scrolls.
PopupMenuOverlay::Panel PopupMenuOverlay::MakePanel(IPopupMenu& menu, const IRECT& anchor, bool submenu) const
{
  Panel p;
  p.menu = &menu;
  // Starts with the padding above and below the rows, so three normal rows and a separator give 8
  // + 66 + 9 = 83.
  float textW = 0.f, contentH = 2.f * kPad;
  for (int i = 0; i < menu.NItems(); ++i)
  {
    IRECT r;
    textW = std::max(textW, mGraphics.MeasureText(mText, menu.GetItem(i)->GetText(), r));
    contentH += RowHeight(*menu.GetItem(i));
  }
  const float W = static_cast<float>(mGraphics.Width());
  // The extra 2 is the one-unit inset that ItemRect leaves on each side, and FitTexts takes it off
  // again: a text 90 wide gives a panel of 140 and gets back 140 - 2 - 48 = 90. A submenu ignores
  // the anchor's width, since its anchor is the whole parent row.
  const float w =
      std::min(W - 2.f * kMargin,
               std::max({textW + kTextLeft + kTextRight + 2.f, kMinWidth, submenu ? 0.f : anchor.W()}));
  if (submenu)
    PlaceSubmenu(p, anchor, w, contentH);
  else
    PlaceMenu(p, anchor, w, contentH);
  FitTexts(p);
  return p;
}

// Below the anchor, or above it when only there it fits; moved to stay inside the editor.
void PopupMenuOverlay::PlaceMenu(Panel& p, const IRECT& anchor, float w, float contentH) const
{
  const float W = static_cast<float>(mGraphics.Width()), H = static_cast<float>(mGraphics.Height());
  const float maxH = H - 2.f * kMargin;
  p.scrolls = contentH > maxH;
  const float h = std::min(contentH, maxH);
  const float x = std::clamp(anchor.L, kMargin, std::max(kMargin, W - kMargin - w));
  float y = anchor.B;
  // With a height of 400, an anchor from 350 to 370 and a panel 108 high, the bottom would be at
  // 478, past 396, so the panel goes up to 350 - 108 = 242. If neither side fits, y stays below
  // and the clamp shifts the panel, which may then cover the anchor.
  if (y + h > H - kMargin && anchor.T - h >= kMargin)
    y = anchor.T - h;
  // The inner max keeps the upper limit from falling below the lower one, for which std::clamp is
  // undefined.
  y = std::clamp(y, kMargin, std::max(kMargin, H - kMargin - h));
  p.rect = IRECT(x, y, x + w, y + h);
}

// Beside the row it opens from, on the right or else on the left; where neither side has room, below
// the row or, with more room there, above it. It never covers that row.
void PopupMenuOverlay::PlaceSubmenu(Panel& p, const IRECT& row, float w, float contentH) const
{
  const float W = static_cast<float>(mGraphics.Width()), H = static_cast<float>(mGraphics.Height());
  const float right = row.R - 1.f, left = row.L + 1.f - w; // flush with the parent's rows
  if (right + w <= W - kMargin || left >= kMargin)
  {
    const float x = right + w <= W - kMargin ? right : left;
    const float maxH = H - 2.f * kMargin;
    p.scrolls = contentH > maxH;
    const float h = std::min(contentH, maxH);
    // Raised by the padding so that the submenu's first row lines up with the row it opens from,
    // unless the panel scrolls or the clamp moves it.
    const float y = std::clamp(row.T - kPad, kMargin, std::max(kMargin, H - kMargin - h));
    p.rect = IRECT(x, y, x + w, y + h);
    return;
  }
  const float below = H - kMargin - row.B, above = row.T - kMargin;
  // With a height of 300, a row from 100 to 122 and content of 228, there is 174 below and 96
  // above: the panel opens downwards, 174 high, and scrolls.
  const bool down = below >= contentH || below >= above;
  const float h = std::min(contentH, down ? below : above);
  p.scrolls = contentH > h;
  const float x = std::clamp(row.L, kMargin, std::max(kMargin, W - kMargin - w));
  p.rect = down ? IRECT(x, row.B, x + w, row.B + h) : IRECT(x, row.T - h, x + w, row.T);
}

// Each text within the row's padding on both sides.
void PopupMenuOverlay::FitTexts(Panel& p) const
{
  const float width = p.rect.W() - 2.f - kTextLeft - kTextRight;
  // Separators get an entry as well, because DrawRow indexes texts by item index. The menu's items
  // must therefore stay the same while its panel is open.
  p.texts.clear();
  for (int i = 0; i < p.menu->NItems(); ++i)
    p.texts.push_back(FitTextToWidth(mGraphics, mText, p.menu->GetItem(i)->GetText(), width));
}

IRECT PopupMenuOverlay::Bounds() const
{
  IRECT r;
  for (const Panel& p : mPanels)
    r = r.Union(p.rect);
  return r;
}

void PopupMenuOverlay::MarkDirty()
{
  const IRECT now = Bounds();
  // Includes the area last drawn, so that what lay under a closed submenu is painted again.
  mGraphics.SetAreaDirty(mDrawnBounds.Union(now));
  mDrawnBounds = now;
}

int PopupMenuOverlay::PanelAt(float x, float y) const
{
  // Searches from the innermost panel outwards, since a submenu overlaps its parent and is drawn
  // over it.
  for (int k = Depth() - 1; k >= 0; --k)
    if (mPanels[static_cast<size_t>(k)].rect.Contains(x, y))
      return k;
  return -1;
}

float PopupMenuOverlay::ViewTop(const Panel& p) const { return p.rect.T + kPad + (p.scrolls ? kArrowH : 0.f); }

float PopupMenuOverlay::ViewBottom(const Panel& p) const
{
  return p.rect.B - kPad - (p.scrolls ? kArrowH : 0.f);
}

// The largest first row that still fills the view.
int PopupMenuOverlay::MaxFirst(const Panel& p) const
{
  // Adds rows from the last one upwards while they fit. Ten normal rows in a scrolling panel 192
  // high have a view of 192 - 8 - 32 = 152, which holds six (132), so the result is 4.
  const float view = ViewBottom(p) - ViewTop(p);
  float h = 0.f;
  int first = p.menu->NItems();
  while (first > 0 && h + RowHeight(*p.menu->GetItem(first - 1)) <= view)
    h += RowHeight(*p.menu->GetItem(--first));
  return first;
}

// Returns an empty rectangle for a row scrolled out or not wholly in view; callers use that as the
// visibility test and stop at the first such row. The small tolerance absorbs rounding in the
// summed heights.
IRECT PopupMenuOverlay::ItemRect(int level, int itemIdx) const
{
  if (level < 0 || level >= Depth())
    return IRECT();
  const Panel& p = mPanels[static_cast<size_t>(level)];
  if (itemIdx < p.first || itemIdx >= p.menu->NItems())
    return IRECT();
  float y = ViewTop(p);
  for (int i = p.first; i < itemIdx; ++i)
    y += RowHeight(*p.menu->GetItem(i));
  const float h = RowHeight(*p.menu->GetItem(itemIdx));
  if (y + h > ViewBottom(p) + 0.01f)
    return IRECT();
  return IRECT(p.rect.L + 1.f, y, p.rect.R - 1.f, y + h);
}

int PopupMenuOverlay::RowAt(const Panel& p, float y) const
{
  // Finds the level from the panel's address, so p must be an element of mPanels and not a copy.
  // Scroll, ScrollIntoView and DrawPanel need the same.
  const int level = static_cast<int>(&p - mPanels.data());
  for (int i = p.first; i < p.menu->NItems(); ++i)
  {
    const IRECT r = ItemRect(level, i);
    if (r.Empty())
      break;
    if (y >= r.T && y < r.B)
      return i;
  }
  return -1;
}

void PopupMenuOverlay::Scroll(Panel& p, int rows)
{
  const int first = std::clamp(p.first + rows, 0, MaxFirst(p));
  // Returning here also keeps an open submenu when the list is already at its end.
  if (first == p.first)
    return;
  p.first = first;
  mPanels.resize(static_cast<size_t>(&p - mPanels.data()) + 1); // submenus would float off their item
  MarkDirty();
}

void PopupMenuOverlay::ScrollIntoView(Panel& p, int itemIdx)
{
  const int level = static_cast<int>(&p - mPanels.data());
  // Going up, the item becomes the first row in one jump. Going down, the list moves row by row
  // until the item is wholly visible, and MaxFirst ends the loop.
  if (itemIdx < p.first)
    Scroll(p, itemIdx - p.first);
  while (ItemRect(level, itemIdx).Empty() && p.first < MaxFirst(p))
    Scroll(p, 1);
}

void PopupMenuOverlay::Hover(int level, int itemIdx)
{
  Panel& p = mPanels[static_cast<size_t>(level)];
  const IPopupMenu::Item* item = p.menu->GetItem(itemIdx);
  const int hover = IsActive(item) ? itemIdx : -1;
  // An open submenu has a parentItem of 0 or more, so a hover of -1 never matches and closes the
  // deeper panels.
  const bool submenuOpen = level + 1 < Depth() && mPanels[static_cast<size_t>(level) + 1].parentItem == hover;
  // Nothing to do if the highlight is unchanged and its submenu is open or no deeper panel exists.
  // So a submenu closed with Left stays closed while the pointer remains on its row.
  if (hover == p.hover && (submenuOpen || level + 1 == Depth()))
    return;
  p.hover = hover;
  if (!submenuOpen)
  {
    mPanels.resize(static_cast<size_t>(level) + 1);
    // This may reallocate mPanels, after which p must not be used.
    if (hover >= 0 && item->GetSubmenu())
      OpenSubmenu(level, hover);
  }
  MarkDirty();
}

void PopupMenuOverlay::OpenSubmenu(int level, int itemIdx)
{
  IPopupMenu* sub = mPanels[static_cast<size_t>(level)].menu->GetItem(itemIdx)->GetSubmenu();
  const IRECT row = ItemRect(level, itemIdx);
  if (!sub || row.Empty())
    return;
  mPanels.resize(static_cast<size_t>(level) + 1);
  // A reference into mPanels, valid only until the push_back below. The anchor takes the panel's
  // full width but the row's height.
  const IRECT& parent = mPanels.back().rect;
  Panel p = MakePanel(*sub, IRECT(parent.L, row.T, parent.R, row.B), true);
  p.parentItem = itemIdx;
  mPanels.push_back(p);
  MarkDirty();
}

void PopupMenuOverlay::Choose(int level, int itemIdx)
{
  // Records the path in each parent menu: choosing item 5 of a submenu opened from item 2 sets 2
  // in the first menu and 5 in the submenu, which becomes mChosen.
  for (int k = 0; k < level; ++k)
    mPanels[static_cast<size_t>(k)].menu->SetChosenItemIdx(mPanels[static_cast<size_t>(k) + 1].parentItem);
  mPanels[static_cast<size_t>(level)].menu->SetChosenItemIdx(itemIdx);
  mChosen = mPanels[static_cast<size_t>(level)].menu;
  mFinished = true;
}

void PopupMenuOverlay::Dismiss()
{
  mChosen = nullptr;
  mFinished = true;
}

void PopupMenuOverlay::OnMouseDown(float x, float y)
{
  const int k = PanelAt(x, y);
  if (k < 0)
  {
    Dismiss();
    return;
  }
  Panel& p = mPanels[static_cast<size_t>(k)];
  // The bands above and below the rows act as scroll buttons, three rows a press, and do not arm a
  // choice.
  if (p.scrolls && (y < ViewTop(p) || y >= ViewBottom(p)))
  {
    Scroll(p, y < ViewTop(p) ? -3 : 3);
    return;
  }
  mArmed = true;
  OnMouseOver(x, y);
}

void PopupMenuOverlay::OnMouseUp(float x, float y)
{
  // A release counts only after a press on a panel seen by this overlay. The row under the release
  // is chosen, even if the press was on another; a release outside leaves the menu open.
  if (!mArmed)
    return;
  mArmed = false;
  const int k = PanelAt(x, y);
  if (k < 0)
    return;
  const int i = RowAt(mPanels[static_cast<size_t>(k)], y);
  const IPopupMenu::Item* item = mPanels[static_cast<size_t>(k)].menu->GetItem(i);
  if (item && item->IsChoosable())
    Choose(k, i);
}

void PopupMenuOverlay::OnMouseOver(float x, float y)
{
  const int k = PanelAt(x, y);
  // Outside the panels nothing changes, so highlight and submenus stay. Over padding or arrows
  // RowAt gives -1, which clears the highlight and closes deeper panels.
  if (k >= 0)
    Hover(k, RowAt(mPanels[static_cast<size_t>(k)], y));
}

void PopupMenuOverlay::OnMouseWheel(float x, float y, float delta)
{
  const int k = PanelAt(x, y);
  // Only the sign of delta matters: one row per event, whatever its size.
  if (k >= 0 && mPanels[static_cast<size_t>(k)].scrolls)
    Scroll(mPanels[static_cast<size_t>(k)], delta > 0.f ? -1 : 1);
}

// Up and Down move the highlight in the innermost menu, skipping separators and disabled items.
void PopupMenuOverlay::MoveHover(int step)
{
  const int level = Depth() - 1;
  Panel& p = mPanels.back();
  const int n = p.menu->NItems();
  int i = p.hover;
  for (int tries = 0; tries < n; ++tries)
  {
    // Without a highlight it starts at the first or last item. Adding n keeps the remainder from
    // going negative: of 5 items, Up from 0 gives (0 - 1 + 5) % 5 = 4. An empty menu skips the
    // loop, so n is not zero here.
    i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
    if (IsActive(p.menu->GetItem(i)))
    {
      ScrollIntoView(mPanels[static_cast<size_t>(level)], i);
      // Set directly and not through Hover, so that moving by key does not open submenus.
      mPanels[static_cast<size_t>(level)].hover = i;
      MarkDirty();
      return;
    }
  }
}

void PopupMenuOverlay::OnKeyDown(const IKeyPress& key)
{
  const int level = Depth() - 1;
  const int hover = mPanels.back().hover;
  const IPopupMenu::Item* item = mPanels.back().menu->GetItem(hover);
  switch (key.VK)
  {
  case kVK_ESCAPE: Dismiss(); break;
  case kVK_UP: MoveHover(-1); break;
  case kVK_DOWN: MoveHover(1); break;
  case kVK_LEFT:
    if (level > 0)
    {
      mPanels.pop_back();
      MarkDirty();
    }
    break;
  case kVK_RIGHT:
  case kVK_RETURN:
    if (item && item->GetSubmenu())
    {
      OpenSubmenu(level, hover);
      // True only if the submenu did open; MoveHover then works on that new innermost panel and
      // highlights its first active item.
      if (Depth() > level + 1)
        MoveHover(1);
    }
    else if (key.VK == kVK_RETURN && item && item->IsChoosable())
      Choose(level, hover);
    break;
  default: break;
  }
}

void PopupMenuOverlay::Draw()
{
  for (const Panel& p : mPanels)
    DrawPanel(p);
  mDrawnBounds = Bounds();
}

void PopupMenuOverlay::DrawPanel(const Panel& p)
{
  mGraphics.FillRoundRect(kPanelColor, p.rect, 4.f);
  mGraphics.DrawRoundRect(kBorderColor, p.rect.GetPadded(-0.5f), 4.f);
  const int level = static_cast<int>(&p - mPanels.data());
  for (int i = p.first; i < p.menu->NItems(); ++i)
  {
    const IRECT row = ItemRect(level, i);
    if (row.Empty())
      break;
    DrawRow(p, i, row);
  }
  if (!p.scrolls)
    return;
  const float cx = p.rect.MW(), up = p.rect.T + kPad + 0.5f * kArrowH, down = p.rect.B - kPad - 0.5f * kArrowH;
  // An arrow is dimmed when the list cannot scroll further that way.
  const IColor upColor = p.first > 0 ? kTextColor : kDisabledColor;
  const IColor downColor = p.first < MaxFirst(p) ? kTextColor : kDisabledColor;
  mGraphics.FillTriangle(upColor, cx - 5.f, up + 3.f, cx + 5.f, up + 3.f, cx, up - 3.f);
  mGraphics.FillTriangle(downColor, cx - 5.f, down - 3.f, cx + 5.f, down - 3.f, cx, down + 3.f);
}

void PopupMenuOverlay::DrawRow(const Panel& p, int itemIdx, const IRECT& row)
{
  const IPopupMenu::Item& item = *p.menu->GetItem(itemIdx);
  if (item.GetIsSeparator())
  {
    mGraphics.DrawLine(kSeparatorColor, row.L + 6.f, row.MH(), row.R - 6.f, row.MH());
    return;
  }
  if (itemIdx == p.hover)
    mGraphics.FillRoundRect(kHoverColor, row.GetPadded(-2.f, 0.f, -2.f, 0.f), 3.f);
  const IColor color = item.GetEnabled() ? kTextColor : kDisabledColor;
  mGraphics.DrawText(mText.WithFGColor(color), p.texts[static_cast<size_t>(itemIdx)].c_str(),
                     IRECT(row.L + kTextLeft, row.T, row.R - kTextRight, row.B));
  const float cy = row.MH();
  if (item.GetChecked())
  {
    mGraphics.DrawLine(color, row.L + 8.f, cy, row.L + 11.5f, cy + 3.5f, nullptr, 1.6f);
    mGraphics.DrawLine(color, row.L + 11.5f, cy + 3.5f, row.L + 17.f, cy - 4.f, nullptr, 1.6f);
  }
  if (item.GetSubmenu())
    mGraphics.FillTriangle(color, row.R - 14.f, cy - 4.f, row.R - 14.f, cy + 4.f, row.R - 9.f, cy);
}
} // namespace igraphics
} // namespace iplug
