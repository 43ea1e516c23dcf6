/*
 * Shows a one-row preset bar and turns mouse presses on it into calls to the hooks given at
 * construction; it reads and writes no preset files itself. GetZoneRects is the one source of
 * geometry: hit testing, drawing, the popup menu and the text entry all take their rectangles from
 * it, by index, so its order is fixed. RefreshList asks the hooks for the names, while the current
 * name, its kind and its modified mark are asked for afresh whenever they are needed. Hover and
 * the armed Delete are state shared between the mouse handlers and Draw, so a change to either
 * marks the control dirty.
 */
#include "PresetBarControl.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "IGraphics.h"
#include "OneLineText.h"
#include "TextFit.h"

namespace hollowmere::controls
{
using iplug::igraphics::EAlign;
using iplug::igraphics::ETextEntryLeave;

namespace
{
constexpr const char* kNoPresetText = "no preset";
constexpr const char* kModifiedMark = "*";
// Widths at scale 1, multiplied by mStyle.scale where they are used: at scale 1.5 the preferred
// name width is 315.
constexpr float kCaptionRoom = 120.f;
constexpr float kPreferredNameWidth = 210.f;
constexpr float kSaveAsEntryWidth = 220.f;

// In UTF-8 every byte after a character's first has the bits 10xxxxxx.
bool IsContinuationByte(char c)
{
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The first maxChars characters of text.
std::string FirstCharacters(const std::string& text, int maxChars)
{
  // Counts lead bytes and cuts in front of the one that would exceed the limit, so no character is
  // split: "aéb" with maxChars 2 stops at byte 3, the "b", and gives "aé".
  int chars = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (!IsContinuationByte(text[i]) && ++chars > maxChars)
      return text.substr(0, i);
  return text;
}

std::string TrimSpacesAndTabs(const std::string& text)
{
  const size_t first = text.find_first_not_of(" \t");
  // Blank text has to leave here: substr throws when it is given npos as its start.
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

float TextWidth(IGraphics& g, const IText& style, const std::string& text)
{
  IRECT box;
  g.MeasureText(style, text.c_str(), box);
  return box.W();
}
} // namespace

PresetBarControl::PresetBarControl(const IRECT& bounds, PresetBarStyle style, PresetBarCallbacks callbacks,
                                   std::function<void(const IRECT&)> settingsAction)
    : IControl(bounds), mStyle(std::move(style)), mCallbacks(std::move(callbacks)),
      mSettingsAction(std::move(settingsAction))
{
}

std::vector<IRECT> PresetBarControl::GetZoneRects() const
{
  const IRECT& r = mRECT;
  const float m = std::max(2.f, 0.18f * r.H());
  const float top = r.T + m, bottom = r.B - m;
  const float f = bottom - top;
  const float gap = 0.5f * f, spacing = 0.16f * f, w = 3.4f * f;
  // The arrow's tip is drawn 0.22 of the zone's width left of its centre, which is 0.28 f from the
  // zone's edge. Shifting the zone by that much puts the tip itself, not the edge, on the inset.
  float x0 = r.L + mStyle.leftInset - 0.28f * f;
  if (!mStyle.caption.empty())
    x0 += kCaptionRoom * mStyle.scale;
  const float right = r.R - mStyle.rightInset;
  IRECT settings;
  float rowEnd = right;
  if (mSettingsAction)
  {
    // Reaches 0.27 f past the inset for the same reason: the icon's bars extend 0.23 f from the
    // zone's centre and so end exactly at right.
    settings = IRECT(right - 0.73f * f, top, right + 0.27f * f, bottom);
    rowEnd = settings.L - gap;
  }
  const float fixed = 2.f * f + gap + 3.f * w + 2.f * spacing;
  const float n = std::max(f, std::min(kPreferredNameWidth * mStyle.scale, (rowEnd - x0) - fixed));
  const IRECT previous(x0, top, x0 + f, bottom);
  const IRECT name(previous.R, top, previous.R + n, bottom);
  const IRECT next(name.R, top, name.R + f, bottom);
  const IRECT save(next.R + gap, top, next.R + gap + w, bottom);
  const IRECT saveAs(save.R + spacing, top, save.R + spacing + w, bottom);
  const IRECT del(saveAs.R + spacing, top, saveAs.R + spacing + w, bottom);
  // The seventh rectangle is there even without a settings action, then empty, so index 6 can
  // always be read.
  return {previous, name, next, save, saveAs, del, settings};
}

PresetBarZone PresetBarControl::GetZoneAt(float x, float y) const
{
  const std::vector<IRECT> zones = GetZoneRects();
  // Relies on PresetBarZone numbering these six from 1 in the order of GetZoneRects: index 3, the
  // Save button, becomes zone 4.
  for (int i = 0; i < 6; ++i)
    if (zones[static_cast<size_t>(i)].Contains(x, y))
      return static_cast<PresetBarZone>(i + 1);
  if (mSettingsAction && zones[6].Contains(x, y))
    return kZoneSettings;
  return kZoneNone;
}

// Factory presets go first, in one run, which OpenPresetMenu needs for its submenu. They are left
// out when there is no hook to load them. The returned reference is to mEntries, which the next
// refresh overwrites, so callers that keep the list copy it.
const std::vector<PresetListEntry>& PresetBarControl::RefreshList()
{
  mEntries.clear();
  if (mCallbacks.getFactoryPresetNames && mCallbacks.onLoadFactoryPreset)
    for (std::string& name : mCallbacks.getFactoryPresetNames())
      mEntries.push_back({std::move(name), true});
  if (mCallbacks.getUserPresetNames)
    for (std::string& name : mCallbacks.getUserPresetNames())
      mEntries.push_back({std::move(name), false});
  mHasPresets = !mEntries.empty();
  mListLoaded = true;
  return mEntries;
}

std::string PresetBarControl::PresetName() const
{
  return mCallbacks.getPresetName ? mCallbacks.getPresetName() : std::string();
}

PresetListEntry PresetBarControl::GetCurrentPreset() const
{
  return {PresetName(), mCallbacks.isFactoryPreset ? mCallbacks.isFactoryPreset() : false};
}

// Governs both Save and Delete: a factory preset or an empty name allows neither. Without an
// isFactoryPreset hook, any named preset counts as the user's.
bool PresetBarControl::CanEdit(const std::string& name) const
{
  return !name.empty() && !(mCallbacks.isFactoryPreset && mCallbacks.isFactoryPreset());
}

void PresetBarControl::LoadEntry(const PresetListEntry& entry)
{
  // The two kinds have separate hooks, since a user preset may bear the name of a factory one.
  const auto& load = entry.isFactory ? mCallbacks.onLoadFactoryPreset : mCallbacks.onLoadUserPreset;
  if (load)
    load(entry.name);
}

void PresetBarControl::StepPreset(int direction)
{
  const std::vector<PresetListEntry> list = RefreshList();
  if (list.empty())
    return;
  const auto n = static_cast<long>(list.size());
  const long current = CurrentPosition(list);
  // With no current preset in the list, a step back starts at the last entry and a step forward at
  // the first.
  long target = direction <= 0 ? n - 1 : 0;
  if (current >= 0)
    target = (current + direction % n + n) % n;
  LoadEntry(list[static_cast<size_t>(target)]);
  mLoadedPosition = target;
  SetDirty(false);
}

// The remembered position is tried first, but only if its entry still is the current preset. This
// lets stepping get past equal entries: in A, B, B, C after loading position 2, a search alone
// would find position 1 and step to 2 again. Returns -1 when the current preset is not listed.
long PresetBarControl::CurrentPosition(const std::vector<PresetListEntry>& list) const
{
  const PresetListEntry current = GetCurrentPreset();
  if (mLoadedPosition >= 0 && mLoadedPosition < static_cast<long>(list.size()) &&
      list[static_cast<size_t>(mLoadedPosition)] == current)
    return mLoadedPosition;
  const auto found = std::find(list.begin(), list.end(), current);
  return found == list.end() ? -1 : found - list.begin();
}

// The index doubles as the item's tag, by which OnPopupMenuSelection finds the entry again in
// mMenuEntries.
IPopupMenu::Item* PresetBarControl::MakePresetMenuItem(int index, const PresetListEntry& current) const
{
  const PresetListEntry& entry = mMenuEntries[static_cast<size_t>(index)];
  return new IPopupMenu::Item(entry.name.c_str(),
                              entry == current ? IPopupMenu::kChecked : IPopupMenu::kNoFlags, index);
}

void PresetBarControl::OpenPresetMenu()
{
  // A copy of its own, because hovering can refresh mEntries while the menu's tags must keep
  // matching the entries it was built from.
  mMenuEntries = RefreshList();
  if (mMenuEntries.empty())
    return;
  mMenu.Clear();
  const PresetListEntry current = GetCurrentPreset();
  const int count = static_cast<int>(mMenuEntries.size());
  int i = 0;
  if (mMenuEntries.front().isFactory)
  {
    auto factory = std::make_unique<IPopupMenu>();
    for (; i < count && mMenuEntries[static_cast<size_t>(i)].isFactory; ++i)
      factory->AddItem(MakePresetMenuItem(i, current));
    // The tag -1 marks the submenu's title and the separator as no preset; OnPopupMenuSelection
    // ignores negative tags.
    mMenu.AddItem(new IPopupMenu::Item("Factory presets", std::move(factory), -1));
    if (i < count)
      mMenu.AddItem(new IPopupMenu::Item("", IPopupMenu::kSeparator, -1));
  }
  for (; i < count; ++i)
    mMenu.AddItem(MakePresetMenuItem(i, current));
  if (IGraphics* ui = GetUI())
    ui->CreatePopupMenu(*this, mMenu, GetZoneRects()[1], 0);
}

void PresetBarControl::BeginSaveAs()
{
  const IRECT field = GetZoneRects()[1];
  // A narrow name field gets a wider entry centred on it: at scale 1 a field 100 wide gives an
  // entry of 220, 60 more on each side.
  const float width = std::max(kSaveAsEntryWidth * mStyle.scale, field.W());
  const IRECT entry(field.MW() - 0.5f * width, field.T, field.MW() + 0.5f * width, field.B);
  // The name as it is shown and as it would be saved; a click away from the entry saves nothing.
  const std::string text = FirstCharacters(hollowmere::OneLineText(PresetName()), kPresetNameEntryLength);
  mTextEntryLength = kPresetNameEntryLength;
  if (IGraphics* ui = GetUI())
    ui->CreateTextEntry(*this, mStyle.textStyle, entry, text.c_str(), 0, ETextEntryLeave::Cancel);
}

void PresetBarControl::PressZone(int zone, const std::string& name, bool canEdit)
{
  switch (zone)
  {
  case kZonePrevious:
    StepPreset(-1);
    break;
  case kZoneName:
    OpenPresetMenu();
    break;
  case kZoneNext:
    StepPreset(+1);
    break;
  case kZoneSave:
    // Passes the current name unchanged. The plug-in's SavePresetAs recognises it as the current
    // user preset and overwrites that without asking.
    if (canEdit && mCallbacks.onSavePresetAs)
      mCallbacks.onSavePresetAs(name);
    SetDirty(false);
    break;
  case kZoneSaveAs:
    BeginSaveAs();
    break;
  case kZoneSettings:
    if (mSettingsAction)
      mSettingsAction(GetZoneRects()[6]);
    break;
  default:
    break;
  }
}

// Delete needs two presses: the first stores the preset's name in mPendingDelete, the second
// deletes only if the current name is still that one. A press anywhere else on the bar disarms it
// before doing its own work.
void PresetBarControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  const PresetBarZone zone = GetZoneAt(x, y);
  const std::string name = PresetName();
  const bool canEdit = CanEdit(name);
  if (zone != kZoneDelete)
  {
    if (!mPendingDelete.empty())
    {
      mPendingDelete.clear();
      SetDirty(false);
    }
    PressZone(zone, name, canEdit);
    return;
  }
  // Past this check the name is not empty, so an empty mPendingDelete can mean "not armed" without
  // ever matching.
  if (!canEdit)
    return;
  if (mPendingDelete != name)
  {
    mPendingDelete = name;
    SetDirty(false);
    return;
  }
  mPendingDelete.clear();
  SetDirty(false);
  if (mCallbacks.onDeletePreset)
    mCallbacks.onDeletePreset(name);
  // Takes the deleted preset off the list and dims the arrows if none is left.
  RefreshList();
  SetDirty(false);
}

void PresetBarControl::OnMouseOver(float x, float y, const IMouseMod&)
{
  mMouseIsOver = true;
  const PresetBarZone zone = GetZoneAt(x, y);
  if (zone == mHoverZone)
    return;
  // Coming from outside the zones, the list is read anew, so presets added or removed elsewhere
  // show up without a read on every mouse move.
  if (mHoverZone == kZoneNone)
    RefreshList();
  // Moving off the Delete button withdraws the first press, so that a later press there has to
  // start over.
  if (mHoverZone == kZoneDelete)
    mPendingDelete.clear();
  mHoverZone = zone;
  SetDirty(false);
}

void PresetBarControl::OnMouseOut()
{
  mMouseIsOver = false;
  if (mHoverZone == kZoneNone && mPendingDelete.empty())
    return;
  mHoverZone = kZoneNone;
  mPendingDelete.clear();
  SetDirty(false);
}

void PresetBarControl::OnPopupMenuSelection(IPopupMenu* menu, int)
{
  // There is no chosen item when the menu was closed without a choice.
  const IPopupMenu::Item* item = menu ? menu->GetChosenItem() : nullptr;
  if (!item || item->GetTag() < 0 || item->GetTag() >= static_cast<int>(mMenuEntries.size()))
    return;
  const PresetListEntry entry = mMenuEntries[static_cast<size_t>(item->GetTag())];
  LoadEntry(entry);
  mLoadedPosition = item->GetTag();
  SetDirty(false);
}

void PresetBarControl::OnTextEntryCompletion(const char* str, int)
{
  if (!str || !mCallbacks.onSavePresetAs)
    return;
  // The entry holds no control characters; the plug-in makes any text one line by the same rule.
  const std::string name = TrimSpacesAndTabs(str);
  if (name.empty())
    return;
  mCallbacks.onSavePresetAs(name);
  RefreshList();
  SetDirty(false);
}

// Remembers the last fit, since Draw asks for the same name over and over. The width compared is
// the one last fitted, so small drifts add up: after a fit at 200, 200.3 reuses the result and
// 200.6 fits again. The reference is valid until the next call that refits.
const std::string& PresetBarControl::FitName(IGraphics& g, const IText& style, const std::string& name,
                                             float width)
{
  if (name == mFitText && std::abs(width - mFitWidth) < 0.5f)
    return mFitResult;
  mFitText = name;
  mFitWidth = width;
  return mFitResult = iplug::igraphics::FitTextToWidth(g, style, name, width);
}

void PresetBarControl::DrawName(IGraphics& g, const IRECT& field, float margin, const std::string& name)
{
  const IRECT box(field.L + margin, field.T, field.R - margin, field.B);
  const std::string shown = hollowmere::OneLineText(name);
  const IText style =
      mStyle.textStyle.WithAlign(EAlign::Center).WithFGColor(name.empty() ? mStyle.dimText : mStyle.text);
  if (name.empty())
  {
    g.DrawText(style, kNoPresetText, box);
    return;
  }
  if (mCallbacks.isModified && mCallbacks.isModified())
  {
    // The mark's width is set aside before fitting, so a long name is shortened and the mark stays
    // visible: a box of 180 with a mark of 7 leaves 173 for the name.
    const float mark = TextWidth(g, style, kModifiedMark);
    g.DrawText(style, (FitName(g, style, shown, box.W() - mark) + kModifiedMark).c_str(), box);
    return;
  }
  g.DrawText(style, FitName(g, style, shown, box.W()).c_str(), box);
}

void PresetBarControl::DrawArrow(IGraphics& g, const IRECT& zone, bool pointsLeft, bool hovered, bool enabled)
{
  const float zw = zone.W(), zh = zone.H(), cx = zone.MW(), cy = zone.MH();
  if (hovered && enabled)
    g.FillRoundRect(mStyle.hover, zone, 0.25f * zh, &mBlend);
  const float tip = pointsLeft ? cx - 0.22f * zw : cx + 0.22f * zw;
  const float back = pointsLeft ? cx + 0.22f * zw : cx - 0.22f * zw;
  g.FillTriangle(enabled ? mStyle.text : mStyle.dimText, back, cy - 0.26f * zh, back, cy + 0.26f * zh, tip,
                 cy, &mBlend);
}

void PresetBarControl::DrawButton(IGraphics& g, const IRECT& zone, const char* label, bool hovered,
                                  bool enabled, bool warning)
{
  const float radius = 0.25f * zone.H();
  g.FillRoundRect(mStyle.nameFill, zone, radius, &mBlend);
  if (hovered && enabled)
    g.FillRoundRect(mStyle.hover, zone, radius, &mBlend);
  g.DrawRoundRect(warning ? mStyle.warn : mStyle.nameBorder, zone, radius, &mBlend, 1.f);
  // Disabled takes precedence over the warning colour.
  const IColor color = !enabled ? mStyle.dimText : warning ? mStyle.warn : mStyle.text;
  g.DrawText(mStyle.textStyle.WithAlign(EAlign::Center).WithFGColor(color), label, zone);
}

void PresetBarControl::DrawMenuIcon(IGraphics& g, const IRECT& zone, bool hovered)
{
  const float zw = zone.W(), zh = zone.H(), cx = zone.MW(), cy = zone.MH();
  if (hovered)
    g.FillRoundRect(mStyle.hover, zone, 0.25f * zh, &mBlend);
  // The bars are 0.085 of the height but at least one pixel: 2.72 in a zone of 32, and 1 rather
  // than 0.85 in a zone of 10.
  const float t = std::max(1.f, 0.085f * zh), half = 0.23f * zw;
  for (const float y : {cy - 0.21f * zh, cy, cy + 0.21f * zh})
    g.FillRoundRect(hovered ? mStyle.text : mStyle.dimText,
                    IRECT(cx - half, y - 0.5f * t, cx + half, y + 0.5f * t), 0.5f * t, &mBlend);
}

void PresetBarControl::Draw(IGraphics& g)
{
  // The first draw loads the list, because the arrows' enabled look depends on mHasPresets.
  if (!mListLoaded)
    RefreshList();
  const std::string name = PresetName();
  const IRECT& r = mRECT;
  const float m = std::max(2.f, 0.18f * r.H());
  const std::vector<IRECT> zones = GetZoneRects();
  g.FillRect(mStyle.background, r, &mBlend);
  g.FillRect(mStyle.divider, IRECT(r.L, r.B - 1.f, r.R, r.B), &mBlend);
  if (!mStyle.caption.empty())
  {
    const IRECT captionBox(r.L + mStyle.leftInset, r.T, zones[0].L - m, r.B);
    // A large inset or a narrow bar can leave the caption no room; it is then skipped.
    if (captionBox.W() > 0.f)
      g.DrawText(mStyle.textStyle.WithAlign(EAlign::Near).WithFGColor(mStyle.dimText), mStyle.caption.c_str(),
                 captionBox);
  }
  const IRECT& field = zones[1];
  const float radius = 0.25f * field.H();
  g.FillRoundRect(mStyle.nameFill, field, radius, &mBlend);
  if (mHoverZone == kZoneName)
    g.FillRoundRect(mStyle.hover, field, radius, &mBlend);
  g.DrawRoundRect(mStyle.nameBorder, field, radius, &mBlend, 1.f);
  DrawName(g, field, m, name);
  DrawArrow(g, zones[0], true, mHoverZone == kZonePrevious, mHasPresets);
  DrawArrow(g, zones[2], false, mHoverZone == kZoneNext, mHasPresets);
  const bool canEdit = CanEdit(name);
  // Compares names instead of testing for a pending one, so "Sure?" disappears if another preset
  // becomes current between the two presses.
  const bool armed = canEdit && mPendingDelete == name;
  DrawButton(g, zones[3], "Save", mHoverZone == kZoneSave, canEdit, false);
  DrawButton(g, zones[4], "Save as", mHoverZone == kZoneSaveAs, true, false);
  DrawButton(g, zones[5], armed ? "Sure?" : "Delete", mHoverZone == kZoneDelete, canEdit, armed);
  if (mSettingsAction)
    DrawMenuIcon(g, zones[6], mHoverZone == kZoneSettings);
}
} // namespace hollowmere::controls
