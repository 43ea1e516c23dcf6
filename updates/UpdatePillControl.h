#pragma once
// The notice in the editor's title row that a newer release exists: a rounded pill, right-aligned in
// its bounds, reading the new version and " AVAILABLE"; a press opens the release's page. While no
// newer release is known it draws nothing and takes no mouse events. It polls the update check's
// change counter once per frame and rebuilds itself when the counter moves. It also carries the
// settings menu's update entry ("Check for updates" and a separator).
//
// The check is not owned: it must outlive the pill (its owner closes the editor before releasing it).
// Everything here is [ui-thread].
#include <functional>
#include <string>

#include "IControl.h"
#include "IPopupMenu.h"
#include "IText.h"
#include "UpdateCheck.h"

namespace hollowmere::controls
{
struct UpdatePillStyle
{
  iplug::igraphics::IColor fill;      // while the mouse is not over the pill
  iplug::igraphics::IColor hoverFill; // while it is
  iplug::igraphics::IColor textColor; // of the label
  iplug::igraphics::IText text;       // font and size of the label; becomes the control's text style
};

class UpdatePillControl : public iplug::igraphics::IControl
{
public:
  // onRectChanged (may be empty) learns every new pill rectangle, the empty one when the pill hides.
  UpdatePillControl(const iplug::igraphics::IRECT& bounds, const UpdatePillStyle& style,
                    updates::UpdateCheck* check,
                    std::function<void(const iplug::igraphics::IRECT&)> onRectChanged);

  // Rebuilds label, address and pill rectangle from the check's published release.
  void Refresh();

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnResize() override;
  void Draw(iplug::igraphics::IGraphics& g) override;
  void SetText(const iplug::igraphics::IText& text) override;
  bool IsHit(float x, float y) const override;
  // Once per frame: one read of the check's change counter; a moved counter refreshes the pill.
  bool IsDirty() override;

  // The settings menu's hooks: appends "Check for updates" (ticked while checks are on) and a
  // separator; index 0 (the entry, counted from the first appended item) toggles the checks.
  void AddUpdateMenuItems(iplug::igraphics::IPopupMenu& menu) const;
  void OnUpdateMenuSelection(int index);

  // Where the pill is drawn and hit; empty while it is hidden.
  const iplug::igraphics::IRECT& GetPillRect() const { return mPillRect; }
  const std::string& GetLabel() const { return mLabel; }
  const std::string& GetUrl() const { return mUrl; }
  bool IsHovered() const { return mHover; }

private:
  void Remeasure();
  void SetCursor(iplug::igraphics::ECursor cursor) const;

  UpdatePillStyle mStyle;
  updates::UpdateCheck* mCheck;
  std::function<void(const iplug::igraphics::IRECT&)> mOnRectChanged;
  int mLastChangeCount = -1;
  iplug::igraphics::IRECT mPillRect;
  std::string mLabel;
  std::string mUrl;
  bool mHover = false;
};

// The pill's rectangle in bounds for a label textWidth wide: right-aligned, as tall as the bounds,
// (B - T) x 2 / 3 wider than the text, never wider than the bounds.
iplug::igraphics::IRECT UpdatePillRect(const iplug::igraphics::IRECT& bounds, float textWidth);

// The label for a release's version text: the version followed by " AVAILABLE". A version longer
// than kMaxPillVersionBytes (far longer than any the check accepts) is cut there, at a character
// boundary, so that measuring and drawing stay cheap whatever the feed held.
inline constexpr size_t kMaxPillVersionBytes = 64;
std::string UpdatePillLabel(const std::string& version);
} // namespace hollowmere::controls
