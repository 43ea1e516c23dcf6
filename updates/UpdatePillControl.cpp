/*
 * Keeps a cached label, address and rectangle in step with the update check, and draws, hit-tests
 * and opens the page from that cache. IsDirty notices a moved change counter and calls Refresh,
 * which rebuilds all three; Draw, IsHit and OnMouseDown then work from them, with Draw trying
 * Refresh again while the rectangle is empty. A resize or new text style goes through Remeasure
 * instead, because either can change the rectangle while the counter stands still.
 */
#include "UpdatePillControl.h"

#include <algorithm>

#include "IGraphics.h"

namespace hollowmere::controls
{
using namespace iplug::igraphics;

namespace
{
constexpr const char* kAvailableSuffix = " AVAILABLE";
constexpr const char* kCheckForUpdatesText = "Check for updates";
constexpr float kPaddingPerHeight = 2.f / 3.f; // horizontal room beside the text, per unit of height
constexpr float kInsetPerHeight = 0.1f;        // undrawn band at the top and the bottom
constexpr float kCornerPerDrawnHeight = 1.f / 6.f;

bool IsContinuationByte(char c)
{
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
} // namespace

IRECT UpdatePillRect(const IRECT& bounds, float textWidth)
{
  // Bounds 30 high and 300 wide with 80 of text give 20 + 80 = 100, so the pill covers the
  // rightmost 100.
  const float width = bounds.H() * kPaddingPerHeight + textWidth;
  return IRECT(bounds.R - std::min(width, bounds.W()), bounds.T, bounds.R, bounds.B);
}

std::string UpdatePillLabel(const std::string& version)
{
  size_t length = version.size();
  if (length > kMaxPillVersionBytes)
  {
    length = kMaxPillVersionBytes;
    // version[length] is the first byte dropped; if it continues a UTF-8 character, the cut would
    // split that character. Three steps back suffice, as a character has at most four bytes. A
    // two-byte character at bytes 63 and 64 moves the cut from 64 to 63.
    for (int back = 0; back < 3 && length > 0 && IsContinuationByte(version[length]); ++back)
      --length;
  }
  return version.substr(0, length) + kAvailableSuffix;
}

UpdatePillControl::UpdatePillControl(const IRECT& bounds, const UpdatePillStyle& style,
                                     updates::UpdateCheck* check,
                                     std::function<void(const IRECT&)> onRectChanged)
    : IControl(bounds), mStyle(style), mCheck(check), mOnRectChanged(std::move(onRectChanged))
{
  mText = mStyle.text;
}

void UpdatePillControl::Refresh()
{
  const std::optional<updates::UpdateInfo> update = mCheck ? mCheck->GetUpdate() : std::nullopt;
  mLabel.clear();
  mUrl.clear();
  IRECT rect;
  IGraphics* ui = GetUI();
  // Only a page on the maker's site is ever shown, and so ever opened.
  if (update && ui && updates::IsReleasePageUrl(update->url))
  {
    mLabel = UpdatePillLabel(update->version);
    mUrl = update->url;
    IRECT measured;
    ui->MeasureText(mText, mLabel.c_str(), measured);
    rect = UpdatePillRect(mRECT, measured.W());
  }
  // A new version of equal width still replaces the label and address above; only the callback is
  // skipped.
  if (rect == mPillRect)
    return;
  mPillRect = rect;
  if (mOnRectChanged)
    mOnRectChanged(mPillRect);
}

bool UpdatePillControl::IsDirty()
{
  const int count = mCheck ? mCheck->GetChangeCount() : mLastChangeCount;
  if (count == mLastChangeCount)
    return IControl::IsDirty();
  // Stored before Refresh, so a counter that moves during the rebuild still differs at the next
  // poll.
  mLastChangeCount = count;
  Refresh();
  return true;
}

void UpdatePillControl::Draw(IGraphics& g)
{
  if (mPillRect.Empty())
    Refresh();
  if (mPillRect.Empty())
    return;
  // A pill 30 high loses 3 at each edge, leaving 24 drawn with a corner radius of 4.
  const float inset = mPillRect.H() * kInsetPerHeight;
  const IRECT r(mPillRect.L, mPillRect.T + inset, mPillRect.R, mPillRect.B - inset);
  g.FillRoundRect(mHover ? mStyle.hoverFill : mStyle.fill, r, r.H() * kCornerPerDrawnHeight, &mBlend);
  // A label wider than the pill is not shortened, but nothing of it is drawn outside the pill.
  g.ClipToRect(mPillRect);
  g.DrawText(mText.WithFGColor(mStyle.textColor).WithAlign(EAlign::Center), mLabel.c_str(), r);
}

bool UpdatePillControl::IsHit(float x, float y) const
{
  // Tests the pill, not the whole control bounds, so the empty space to its left takes no mouse
  // events.
  return mPillRect.Contains(x, y);
}

void UpdatePillControl::OnMouseDown(float, float, const IMouseMod&)
{
  if (IGraphics* ui = GetUI(); ui && !mUrl.empty())
    ui->OpenURL(mUrl.c_str());
}

void UpdatePillControl::SetCursor(ECursor cursor) const
{
  if (IGraphics* ui = GetUI())
    ui->SetMouseCursor(cursor);
}

void UpdatePillControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  const bool inside = IsHit(x, y);
  if (inside != mHover)
  {
    mHover = inside;
    // The cursor is set only when the hover state flips, not on each mouse move.
    SetCursor(inside ? ECursor::HAND : ECursor::ARROW);
    SetDirty(false);
  }
  IControl::OnMouseOver(x, y, mod);
}

void UpdatePillControl::OnMouseOut()
{
  if (mHover)
    SetCursor(ECursor::ARROW);
  mHover = false;
  SetDirty(false);
  IControl::OnMouseOut();
}

// Measures the pill afresh: a shown pill always tells its rectangle again, and one that has hidden
// meanwhile tells the empty one.
void UpdatePillControl::Remeasure()
{
  const bool wasShown = !mPillRect.Empty();
  // Emptying the rectangle first makes Refresh see a difference even if the new one equals the
  // old, so the callback fires.
  mPillRect = IRECT();
  Refresh();
  // Refresh compares empty with empty here and returns early, so the hiding has to be reported
  // separately.
  if (wasShown && mPillRect.Empty() && mOnRectChanged)
    mOnRectChanged(mPillRect);
}

void UpdatePillControl::OnResize()
{
  Remeasure();
}

void UpdatePillControl::SetText(const IText& text)
{
  mText = text;
  Remeasure();
  SetDirty(false);
}

void UpdatePillControl::AddUpdateMenuItems(IPopupMenu& menu) const
{
  const bool enabled = mCheck && mCheck->IsEnabled();
  // The menu takes ownership of the allocated items.
  menu.AddItem(
      new IPopupMenu::Item(kCheckForUpdatesText, enabled ? IPopupMenu::kChecked : IPopupMenu::kNoFlags, -1));
  menu.AddItem(new IPopupMenu::Item("", IPopupMenu::kSeparator, -1));
}

void UpdatePillControl::OnUpdateMenuSelection(int index)
{
  // Index 1 is the separator and does nothing.
  if (index != 0 || !mCheck)
    return;
  mCheck->SetEnabled(!mCheck->IsEnabled());
  SetDirty(false);
}
} // namespace hollowmere::controls
