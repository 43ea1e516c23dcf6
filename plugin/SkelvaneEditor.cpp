// The editor window: its graphics, the layout's inputs, the size policy, window scales, colour themes,
// the accent and the settings menu's auto gain.
#include <algorithm>
#include <cmath>

#include "ColorThemes.h"
#include "EditorSize.h"
#include "IGraphics.h"
#include "Skelvane.h"
#include "SkelvaneLayout.h"

namespace skelvane
{
using iplug::igraphics::IColor;
using iplug::igraphics::IGraphics;
using iplug::igraphics::IRECT;

namespace
{
constexpr float kTitleGapBeforePill = 10.f;
// Window scales beyond this are not sizes at all (and must not overflow the rounding).
constexpr float kLargestWindowScale = 100.f;
} // namespace

// Starts from the stored window size and the last known screen scale; when these give no usable
// draw scale, the editor opens at 1.
IGraphics* Skelvane::MakeEditorGraphics()
{
  float scale = DrawScaleForWindow(GetEditorWidth(), GetEditorHeight(), mScreenScale);
  if (!IsUsableDrawScale(scale))
    scale = 1.f;
  return new IGraphics(*this, kDesignWidth, kDesignHeight, kEditorFps, scale);
}

// The callbacks hold this object's plain pointer, so the editor must be closed before the object
// goes.
void Skelvane::LayoutEditorCallback(IGraphics* ui)
{
  LayoutInputs in;
  in.accent = GetAccentColor(255);
  in.title = mTrackTitle.Get();
  in.settings.getWindowScale = [this] { return CurrentWindowScale(); };
  in.settings.setWindowScale = [this](float scale) { SetWindowScale(scale); };
  in.settings.getThemeIndex = [this] { return mThemeIndex.load(); };
  in.settings.setThemeIndex = [this](int index) { SelectTheme(index); };
  in.settings.getAutoGain = [this] { return IsAutoGainOn(); };
  in.settings.setAutoGain = [this](bool on) { SetAutoGain(on); };
  in.versionText = kVersionText;
  in.updateCheck = mUpdateCheck.get(); // released only after the editor has closed (see ~Skelvane)
  in.onUpdatePillRectChanged = [this](const IRECT& pillRect) { OnUpdatePillRectChanged(pillRect); };
  in.presetBar = MakePresetBarCallbacks();
  const LaidOutBlocks laidOut = LayoutEditor(*ui, in);
  // Kept so that a later change of Order or Left Model can be compared with what is on screen.
  mLaidOutOrder = laidOut.order;
  mLaidOutLeftModel = laidOut.leftModel;
  mStatusText.clear(); // the next tick fills the new status line
}

bool Skelvane::IsAutoGainOn() const
{
  return GetParam(kAutoGain)->Value() >= 0.5;
}

void Skelvane::SetAutoGain(bool on)
{
  // The begin and end calls must enclose the value, so that the host takes it as one complete
  // gesture.
  BeginInformHostOfParamChangeFromUI(kAutoGain);
  SendParameterValueFromUI(kAutoGain, on ? 1. : 0.);
  EndInformHostOfParamChangeFromUI(kAutoGain);
}

void Skelvane::OnUpdatePillRectChanged(const IRECT& pillRect)
{
  IGraphics* ui = GetUI();
  iplug::igraphics::IControl* title = ui ? ui->GetControlWithTag(kCtrlTagTitle) : nullptr;
  if (!title)
    return;
  // A pill starting at 500 ends the title at 490.
  const float right = pillRect.Empty() ? kTitleRect.R : pillRect.L - kTitleGapBeforePill;
  title->SetTargetAndDrawRECTs(IRECT(kTitleRect.L, kTitleRect.T, right, kTitleRect.B));
  ui->SetAllControlsDirty();
}

// An open editor's window gives the live scale; without one the last stored scale serves.
float Skelvane::PlatformScale() const
{
  return UsablePlatformScale(HasUI() ? GetUI()->GetPlatformWindowScale() : mScreenScale);
}

bool Skelvane::ConstrainEditorResize(int& width, int& height) const
{
  return ConstrainEditorSize(width, height, PlatformScale());
}

void Skelvane::OnParentWindowResize(int width, int height)
{
  IGraphics* ui = GetUI();
  if (!ui)
    return;
  // Stored before the size is limited and converted, and kept for when the editor is closed.
  mScreenScale = PlatformScale();
  ConstrainEditorResize(width, height);
  const float scale = DrawScaleForWindow(width, height, mScreenScale);
  // Differences within the tolerance cause no resize, but the window size below is stored in
  // either case.
  if (IsUsableDrawScale(scale) && std::fabs(scale - ui->GetDrawScale()) > kHostResizeTolerance)
    ui->Resize(kDesignWidth, kDesignHeight, scale, false); // the host has sized the window already
  SetEditorSize(width, height);
}

void Skelvane::SetWindowScale(float scale)
{
  if (!IsUsableDrawScale(scale))
    return;
  scale = std::min(scale, kLargestWindowScale);
  // A scale of 1.5 asks for 1080 x 762, which the size policy may then change.
  int width = RoundToInt(kDesignWidth * scale);
  int height = RoundToInt(kDesignHeight * scale);
  ConstrainEditorResize(width, height);
  if (IGraphics* ui = GetUI())
    ui->Resize(kDesignWidth, kDesignHeight,
               std::min(static_cast<float>(height) / kDesignHeight, static_cast<float>(width) / kDesignWidth),
               true);
}

float Skelvane::CurrentWindowScale() const
{
  if (const IGraphics* ui = GetUI())
    return std::trunc(static_cast<float>(ui->Width()) * ui->GetDrawScale()) / kDesignWidth;
  if (GetEditorWidth() <= 0)
    return 1.f;
  // Without an editor the platform scale is divided out of the stored width: 1440 pixels at a
  // platform scale of 2 give 1.
  return static_cast<float>(GetEditorWidth()) / (UsablePlatformScale(mScreenScale) * kDesignWidth);
}

void Skelvane::SelectTheme(int index)
{
  // As unsigned, a negative index becomes very large, so one comparison catches both ends; such an
  // index selects theme 0.
  if (static_cast<unsigned>(index) >= static_cast<unsigned>(kNumColorThemes))
    index = 0;
  // The exchange returns the old index, so choosing the current theme again causes no rebuild.
  if (mThemeIndex.exchange(index) != index)
    mRebuildEditor.store(true);
}

// REAPER's custom colour comes first and needs the host and both functions; otherwise the channel
// colour is tried.
std::optional<int> Skelvane::HostTrackColor() const
{
  if (mReaperHost && mGetMediaTrackInfo_Value && mColorFromNative)
  {
    if (auto* track = static_cast<MediaTrack*>(mReaperHost->getReaperParent(1)))
    {
      const double value = mGetMediaTrackInfo_Value(track, "I_CUSTOMCOLOR");
      // The range is tested before the cast, since converting a NaN or an oversized double to int
      // is undefined.
      const int native =
          std::isfinite(value) && std::fabs(value) < 2147483648.0 ? static_cast<int>(value) : 0;
      // REAPER sets this bit when the track has a custom colour; the lower 24 bits are in the
      // system's own channel order, so the host function has to split them.
      if (native & 0x1000000)
      {
        int r = 0, g = 0, b = 0;
        mColorFromNative(native & 0xFFFFFF, &r, &g, &b);
        // Limiting each part to one byte keeps it out of its neighbours: 255, 128, 0 gives
        // 0xFF8000.
        return (std::clamp(r, 0, 255) << 16) | (std::clamp(g, 0, 255) << 8) | std::clamp(b, 0, 255);
      }
    }
  }
  const Steinberg::uint32 channel = GetChannelColor();
  // A channel colour with zero alpha counts as none; 0xFF336699 gives 0x336699.
  if (channel != 0 && (channel >> 24) != 0)
    return static_cast<int>(channel & 0xFFFFFF);
  return std::nullopt;
}

IColor Skelvane::GetAccentColor(int alpha) const
{
  const int theme = mThemeIndex.load();
  if (theme != kDawColorTheme)
    return ThemeAccent(theme, alpha);
  if (const std::optional<int> track = HostTrackColor())
  {
    // TrackColorAccent may return nothing for a colour; the theme's own accent is then used, as
    // for a track without one.
    if (auto accent = TrackColorAccent((*track >> 16) & 0xFF, (*track >> 8) & 0xFF, *track & 0xFF, alpha))
      return *accent;
  }
  return ThemeAccent(kDawColorTheme, alpha);
}
} // namespace skelvane
