#pragma once
// The editor's layout: every control of the 720 x 508 design, in the order of attachment, with its
// rectangle, looks, parameter, tag and group. It runs on an editor without controls, when the editor
// opens and after every rebuild, and takes what it needs of the plug-in from LayoutInputs. [ui-thread]
#include <functional>
#include <string>

#include "IGraphics.h"
#include "PresetBarControl.h"
#include "SettingsMenuControl.h"
#include "UpdateCheck.h"

namespace skelvane
{
// What the layout takes from the plug-in, as it is at the moment of the layout.
struct LayoutInputs
{
  iplug::igraphics::IColor accent; // the theme's accent, opaque
  std::string title;               // the title last shown; empty: "SKELVANE"
  SettingsMenuCallbacks settings;  // appendUpdateItems and onUpdateItem are bound to the update pill
  const char* versionText = "";    // a constant: the settings menu keeps the pointer
  hollowmere::updates::UpdateCheck* updateCheck = nullptr; // the pill's; not owned, outlives the editor
  std::function<void(const iplug::igraphics::IRECT&)> onUpdatePillRectChanged;
  hollowmere::controls::PresetBarCallbacks presetBar;
};

// The title's rectangle while no update pill is shown.
inline constexpr iplug::igraphics::IRECT kTitleRect(28, 48, 560, 82);

// The Order and Left Model values (truncated) that the layout was built for.
struct LaidOutBlocks
{
  int order = 0;
  int leftModel = 0;
};

inline constexpr const char* kHm76ShadeGroup = "hm76-shade";
inline constexpr const char* kHm3aShadeGroup = "hm3a-shade";
inline constexpr const char* kLogoResource = "skelvane-lockup.svg";

// Lays out an editor that has no controls; reads Order, Left Model and the two slot bypasses from the
// editor's delegate.
LaidOutBlocks LayoutEditor(iplug::igraphics::IGraphics& g, const LayoutInputs& in);

// A shade panel covers its block exactly while the block's bypass parameter is 0.5 or more.
void ShowShadeIfBypassed(iplug::igraphics::IControl* shade, int bypassParam);
} // namespace skelvane
