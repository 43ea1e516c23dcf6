#pragma once
// The settings menu that the preset bar's settings button opens: auto gain, the six colour themes,
// five window scales, the update check's entries and the product version. An invisible control (the
// framework hands a menu's choice to a control); everything it shows or changes goes through its
// hooks, any of which may be empty. [ui-thread]
#include <functional>

#include "IControl.h"
#include "IPopupMenu.h"

namespace skelvane
{
struct SettingsMenuCallbacks
{
  std::function<float()> getWindowScale;
  std::function<void(float)> setWindowScale;
  std::function<int()> getThemeIndex;
  std::function<void(int)> setThemeIndex;
  std::function<bool()> getAutoGain;
  std::function<void(bool)> setAutoGain;
  // Appends the update check's items; their choice comes back as onUpdateItem(index among them).
  std::function<void(iplug::igraphics::IPopupMenu&)> appendUpdateItems;
  std::function<void(int)> onUpdateItem;
};

struct WindowScaleOption
{
  const char* label;
  float scale;
};

inline constexpr int kNumWindowScales = 5;
inline constexpr WindowScaleOption kWindowScales[kNumWindowScales] = {
  {"Window 0.75x", 0.75f}, {"Window 1x", 1.f}, {"Window 1.25x", 1.25f}, {"Window 1.5x", 1.5f}, {"Window 2x", 2.f},
};

class SettingsMenuControl : public iplug::igraphics::IControl
{
public:
  // versionText is not copied: pass a constant.
  SettingsMenuControl(SettingsMenuCallbacks callbacks, const char* versionText = "");

  // Rebuilds the menu from the hooks and shows it at bounds.
  void OpenSettingsMenu(const iplug::igraphics::IRECT& bounds);
  void OnPopupMenuSelection(iplug::igraphics::IPopupMenu* menu, int valIdx) override;
  void Draw(iplug::igraphics::IGraphics&) override {}

  // Item tags: each item is dispatched by its own tag, so the update section may hold any number of
  // items without shifting the others. The update items are recognised by their place instead.
  static constexpr int kTagAutoGain = 100;
  static constexpr int kTagFirstTheme = 200;
  static constexpr int kTagFirstWindowScale = 300;
  static constexpr int kTagVersion = 400;

  const iplug::igraphics::IPopupMenu& GetMenu() const { return mMenu; }

private:
  void Dispatch(int tag);

  SettingsMenuCallbacks mCallbacks;
  const char* mVersionText;
  iplug::igraphics::IPopupMenu mMenu;
  int mFirstUpdateItem = 0; // the update section's place in the menu as last built
  int mUpdateItemCount = 0;
};

// The preset bar's settings action: opens the menu of this control at the rectangle given.
std::function<void(const iplug::igraphics::IRECT&)> OpenSettingsMenuAction(SettingsMenuControl* menu);
} // namespace skelvane
