#pragma once
// The preset bar: a strip with an optional caption, a "previous" arrow, the name field (the current
// preset, "no preset" when none; a press opens the preset menu), a "next" arrow, the buttons "Save",
// "Save as" and "Delete" (a second press confirms: "Sure?") and a settings button. It holds no preset
// data and touches no file: everything it shows and does goes through its hooks, any of which may be
// empty (the bar then leaves out what the hook would do). [ui-thread]
#include <functional>
#include <string>
#include <vector>

#include "IControl.h"
#include "IGraphicsStructs.h"
#include "IPopupMenu.h"
#include "IText.h"

namespace hollowmere::controls
{
using iplug::igraphics::IColor;
using iplug::igraphics::IGraphics;
using iplug::igraphics::IMouseMod;
using iplug::igraphics::IPopupMenu;
using iplug::igraphics::IRECT;
using iplug::igraphics::IText;

// One preset of the bar's list and menu; equal when name (byte for byte) and flag are equal.
struct PresetListEntry
{
  std::string name;
  bool isFactory = false;
  bool operator==(const PresetListEntry&) const = default;
};

struct PresetBarStyle
{
  IColor nameFill;   // name field and buttons
  IColor nameBorder; // 1-unit outlines
  IColor text;       // name, enabled labels and arrows, hovered settings icon
  IColor dimText;    // "no preset", caption, disabled labels and arrows, settings icon
  IColor hover;      // laid over the zone under the mouse
  IColor warn;       // Delete while it asks "Sure?"
  IText textStyle;   // font, size and entry colours; alignment and colour are set per use
  float scale = 1.f; // of the caption room 120, the name width 210 and the entry width 220
  std::string caption;
  IColor background;
  IColor divider; // 1-unit line along the bottom
  float leftInset = 0.f;
  float rightInset = 0.f;
};

struct PresetBarCallbacks
{
  std::function<std::vector<std::string>()> getUserPresetNames;
  std::function<std::string()> getPresetName; // empty: no current preset
  std::function<void(const std::string& name)> onLoadUserPreset;
  std::function<void(const std::string& name)> onSavePresetAs; // Save (current name) and Save as
  std::function<void(const std::string& name)> onDeletePreset;
  std::function<bool()> isModified;
  std::function<std::vector<std::string>()> getFactoryPresetNames;
  std::function<void(const std::string& name)> onLoadFactoryPreset;
  std::function<bool()> isFactoryPreset;
};

enum PresetBarZone
{
  kZoneNone = 0,
  kZonePrevious = 1,
  kZoneName = 2,
  kZoneNext = 3,
  kZoneSave = 4,
  kZoneSaveAs = 5,
  kZoneDelete = 6,
  kZoneSettings = 7
};

// Characters the save-as entry takes.
inline constexpr int kPresetNameEntryLength = 80;

class PresetBarControl : public iplug::igraphics::IControl
{
public:
  PresetBarControl(const IRECT& bounds, PresetBarStyle style, PresetBarCallbacks callbacks,
                   std::function<void(const IRECT&)> settingsAction);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnPopupMenuSelection(IPopupMenu* menu, int valIdx) override;
  void OnTextEntryCompletion(const char* str, int valIdx) override;
  void Draw(IGraphics& g) override;

  // The zones kZonePrevious..kZoneSettings (index 0..6), from the bounds; settings is the empty
  // rectangle without a settings action.
  std::vector<IRECT> GetZoneRects() const;
  PresetBarZone GetZoneAt(float x, float y) const;
  // Factory entries (when both factory hooks are set), then user entries.
  const std::vector<PresetListEntry>& RefreshList();
  PresetListEntry GetCurrentPreset() const;
  // Loads the entry before (-1) or after (+1) the current one in the list, wrapping round.
  void StepPreset(int direction);
  void OpenPresetMenu();
  void BeginSaveAs();
  // The longest start of name that fits width, with "…" when cut; cached by name and width.
  const std::string& FitName(IGraphics& g, const IText& style, const std::string& name, float width);
  IPopupMenu& GetMenu() { return mMenu; }

private:
  IPopupMenu::Item* MakePresetMenuItem(int index, const PresetListEntry& current) const;
  void LoadEntry(const PresetListEntry& entry);
  // The current preset's index in list: the entry last loaded from the bar while it is still the current
  // preset (so that two entries of one name are told apart), else its first entry; -1 when absent.
  long CurrentPosition(const std::vector<PresetListEntry>& list) const;
  std::string PresetName() const;
  bool CanEdit(const std::string& name) const;
  void PressZone(int zone, const std::string& name, bool canEdit);
  void DrawName(IGraphics& g, const IRECT& field, float margin, const std::string& name);
  void DrawArrow(IGraphics& g, const IRECT& zone, bool pointsLeft, bool hovered, bool enabled);
  void DrawButton(IGraphics& g, const IRECT& zone, const char* label, bool hovered, bool enabled,
                  bool warning);
  void DrawMenuIcon(IGraphics& g, const IRECT& zone, bool hovered);

  PresetBarStyle mStyle;
  PresetBarCallbacks mCallbacks;
  std::function<void(const IRECT&)> mSettingsAction;
  IPopupMenu mMenu;
  std::vector<PresetListEntry> mMenuEntries;
  std::string mPendingDelete;
  std::vector<PresetListEntry> mEntries;
  bool mHasPresets = false;
  bool mListLoaded = false;
  std::string mFitText;
  std::string mFitResult;
  float mFitWidth = -1.f;
  int mHoverZone = kZoneNone;
  long mLoadedPosition = -1; // list index of the entry last loaded by a step or a menu choice
};
} // namespace hollowmere::controls
