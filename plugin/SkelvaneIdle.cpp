// The idle tick: everything that flows from the plug-in to its editor apart from parameter values.
#include "SkelvaneIdle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "IControls.h"
#include "IGraphics.h"
#include "LocaleFreeNumbers.h"
#include "Skelvane.h"
#include "SkelvaneLayout.h"

namespace skelvane
{
using iplug::igraphics::IControl;
using iplug::igraphics::IGraphics;
using iplug::igraphics::ITextControl;

namespace
{
constexpr const char* kUntitled = "SKELVANE";

std::string Format(size_t limit, const char* format, int number, const char* name)
{
  std::vector<char> buffer(limit + 1, '\0');
  std::snprintf(buffer.data(), buffer.size(), format, number, name);
  return CutUtf8(buffer.data(), limit);
}

void SetText(IGraphics& ui, int tag, const std::string& text)
{
  if (auto* control = dynamic_cast<ITextControl*>(ui.GetControlWithTag(tag)))
    control->SetStr(text.c_str());
}
} // namespace

std::string CutUtf8(const std::string& text, size_t limit)
{
  size_t end = std::min(text.size(), limit);
  // Back to the start of the last character, then keep it only when it is whole.
  size_t start = end;
  while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80 && end - start < 3)
    --start;
  if (start > 0)
  {
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length > 1 && end - (start - 1) < length)
      end = start - 1;
  }
  return text.substr(0, end);
}

std::string FormatTrackTitle(int number, const std::string& name)
{
  return name.empty() ? Format(kTitleLimitWithoutName, "#%d%s", number, "")
                      : Format(kTitleLimitWithName, "#%d: %s", number, name.c_str());
}

std::string FormatStatusText(const char* versionText, bool autoGainOn, float autoGainDb)
{
  std::string autoGain = "auto gain off";
  if (autoGainOn)
  {
    // The locale-free number text, signed like "%+.1f", so that a host's decimal comma changes nothing.
    const std::string number = numbers::FormatFixed(std::round(autoGainDb * 10.f) / 10.f + 0.f, 1);
    autoGain = ("auto gain " + std::string(number.starts_with('-') ? "" : "+") + number + " dB")
                   .substr(0, kAutoGainTextLimit);
  }
  return std::string("Skelvane ") + versionText + " \u00B7 0 samples latency \u00B7 " + autoGain;
}

bool MoveGainReductionMeter(GainReductionMeterControl& meter, float peakDb,
                            std::chrono::steady_clock::time_point now)
{
  const float dt =
      static_cast<float>(
          std::chrono::duration_cast<std::chrono::nanoseconds>(now - meter.mLastUpdate).count()) /
      1e9f;
  meter.mLastUpdate = now;
  const float d = std::clamp(dt, 0.f, 1.f);
  const float v = std::isfinite(peakDb) ? peakDb : 0.f;
  const float shown = std::max(std::max(meter.mShownDb - kGrFallDbPerSecond * d, 0.f), v);
  meter.mHoldSeconds += d;
  float held = meter.mHeldDb;
  if (shown >= meter.mHeldDb)
  {
    meter.mHoldSeconds = 0.f;
    held = shown;
  }
  else if (meter.mHoldSeconds > kGrHoldSeconds)
    held = shown;
  if (std::fabs(shown - meter.mShownDb) <= kGrRedrawDb && std::fabs(held - meter.mHeldDb) <= kGrRedrawDb)
    return false;
  meter.mShownDb = shown;
  meter.mHeldDb = held;
  meter.SetValuesDirty(); // redraws only what of it changed on screen
  return true;
}

void Skelvane::OnIdle()
{
  TransmitMeters();
  IGraphics* ui = GetUI();
  if (ui)
    mScreenScale = ui->GetPlatformWindowScale();
  FollowTrackColor();
  RebuildEditorIfAsked();
  UpdateTitle();
  RunPendingPresetSave();
  UpdatePresetModifiedMark();
  if (!ui)
    return;
  MoveGainReductionMeters(*ui);
  UpdateStatusLine(*ui);
}

void Skelvane::TransmitMeters()
{
  mInputMeterSender.TransmitData(*this);
  mOutputMeterSender.TransmitData(*this);
}

void Skelvane::FollowTrackColor()
{
  if (mThemeIndex.load() != kDawColorTheme)
    return;
  const int color = HostTrackColor().value_or(-1);
  if (color == mTrackColor)
    return;
  mTrackColor = color;
  mRebuildEditor.store(true);
}

void Skelvane::RebuildEditorIfAsked()
{
  if (!mRebuildEditor.exchange(false))
    return;
  IGraphics* ui = GetUI();
  if (!ui)
    return; // a later editor is laid out afresh anyway
  ui->RemoveAllControls();
  if (mLayoutFunc)
    mLayoutFunc(ui);
  SendCurrentParamValuesFromDelegate();
  ui->SetAllControlsDirty();
}

std::string Skelvane::HostTrackTitle() const
{
  if (mReaperHost && mGetSetMediaTrackInfo_String && mGetMediaTrackInfo_Value)
  {
    if (auto* track = static_cast<MediaTrack*>(mReaperHost->getReaperParent(1)))
    {
      char name[kReaperNameBufferSize] = {};
      if (mGetSetMediaTrackInfo_String(track, "P_NAME", name, false))
      {
        name[sizeof(name) - 1] = '\0'; // whatever the host wrote
        const double number = mGetMediaTrackInfo_Value(track, "IP_TRACKNUMBER");
        const int n =
            std::isfinite(number) && std::fabs(number) < 2147483648.0 ? static_cast<int>(number) : 0;
        return FormatTrackTitle(n, name);
      }
    }
  }
  if (!GetChannelName().empty())
    return FormatTrackTitle(GetChannelIndex(), GetChannelName());
  return {};
}

void Skelvane::UpdateTitle()
{
  const std::string title = HostTrackTitle();
  if (title == mTrackTitle.Get())
    return;
  mTrackTitle.Set(title.c_str());
  if (IGraphics* ui = GetUI())
    SetText(*ui, kCtrlTagTitle, title.empty() ? kUntitled : title);
}

void Skelvane::MoveGainReductionMeters(IGraphics& ui)
{
  const std::pair<int, std::atomic<float>*> meters[] = {{kCtrlTagGrLeft, &mGrLeftPeak},
                                                        {kCtrlTagGrHm3a, &mGrHm3aPeak}};
  for (const auto& [tag, peak] : meters)
  {
    const float v = peak->exchange(0.f);
    if (auto* meter = dynamic_cast<GainReductionMeterControl*>(ui.GetControlWithTag(tag)))
      MoveGainReductionMeter(*meter, v, mSteadyNow());
  }
}

void Skelvane::UpdateStatusLine(IGraphics& ui)
{
  const std::string status =
      FormatStatusText(kVersionText, IsAutoGainOn(), mAutoGainDb.load(std::memory_order_relaxed));
  if (status == mStatusText)
    return;
  auto* control = dynamic_cast<ITextControl*>(ui.GetControlWithTag(kCtrlTagStatus));
  if (!control)
    return; // tried again at the next tick
  control->SetStr(status.c_str());
  mStatusText = status;
}

void Skelvane::OnParamChangeUI(int paramIdx, iplug::EParamSource)
{
  const iplug::IParam* param = GetParam(paramIdx);
  if (!param)
    return;
  if ((paramIdx == kOrder && param->Int() != mLaidOutOrder) ||
      (paramIdx == kLeftModel && param->Int() != mLaidOutLeftModel))
    mRebuildEditor.store(true);
  if ((paramIdx == kLeftBypass || paramIdx == kHm3aBypass) && GetUI())
    GetUI()->ForControlInGroup(paramIdx == kLeftBypass ? kHm76ShadeGroup : kHm3aShadeGroup,
                               [paramIdx](IControl* shade) { ShowShadeIfBypassed(shade, paramIdx); });
}
} // namespace skelvane
