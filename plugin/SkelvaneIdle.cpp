// The idle tick: everything that flows from the plug-in to its editor apart from parameter values.
#include "SkelvaneIdle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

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

// The length of text[0, length) cut to at most limit bytes, never inside a UTF-8 character (an
// incomplete last one goes too).
size_t CutUtf8Length(const char* text, size_t length, size_t limit)
{
  size_t end = std::min(length, limit);
  // Back to the start of the last character, then keep it only when it is whole.
  size_t start = end;
  // A UTF-8 character has at most three continuation bytes, which bounds the walk back. Afterwards
  // text[start - 1] is the candidate lead byte.
  while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80 && end - start < 3)
    --start;
  if (start > 0)
  {
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    // The lead byte tells how long the character should be. With the bytes 61 E2 82 AC and a limit
    // of 3, start stops at 2, the lead E2 asks for 3 bytes but only 2 are there, so end drops to
    // 1. A stray continuation byte counts as a character of its own and stays.
    const size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (n > 1 && end - (start - 1) < n)
      end = start - 1;
  }
  return end;
}

// "#n: name" or "#n" into out (kTitleBufferSize bytes), cut to its limit; returns the length.
size_t FormatTrackTitleInto(char (&out)[kTitleBufferSize], int number, const char* name)
{
  const bool named = name && *name;
  const size_t limit = named ? kTitleLimitWithName : kTitleLimitWithoutName;
  // The size passed is limit + 1 because snprintf counts the terminator.
  const int written = named ? std::snprintf(out, limit + 1, "#%d: %s", number, name)
                            : std::snprintf(out, limit + 1, "#%d", number);
  // snprintf returns the length it wanted to write, which can exceed the limit, or a negative
  // value on failure, which counts as 0 here. It cuts by bytes, so the end may still split a
  // character.
  const size_t length = CutUtf8Length(out, written > 0 ? std::min(static_cast<size_t>(written), limit) : 0, limit);
  out[length] = '\0';
  return length;
}
} // namespace

std::string CutUtf8(const std::string& text, size_t limit)
{
  return text.substr(0, CutUtf8Length(text.data(), text.size(), limit));
}

std::string FormatTrackTitle(int number, const std::string& name)
{
  char title[kTitleBufferSize];
  return std::string(title, FormatTrackTitleInto(title, number, name.c_str()));
}

std::string FormatStatusText(const char* versionText, bool autoGainOn, float autoGainDb)
{
  std::string autoGain = "auto gain off";
  if (autoGainOn)
  {
    // The locale-free number text, signed like "%+.1f", so that a host's decimal comma changes nothing.
    const std::string number = numbers::FormatFixed(std::round(autoGainDb * 10.f) / 10.f + 0.f, 1);
    // FormatFixed supplies a minus sign but no plus. A make-up of -0.04 rounds to -0, and the +
    // 0.f above makes that +0, so it gets a plus too.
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
  // After a long pause the bar falls by at most one second's worth, 30 dB.
  const float d = std::clamp(dt, 0.f, 1.f);
  // A NaN or infinite peak would otherwise stick in the shown and held values.
  const float v = std::isfinite(peakDb) ? peakDb : 0.f;
  // From 6 dB shown, a step of 0.1 s falls to 3 dB; a new peak of 2 leaves 3, a new peak of 5
  // gives 5.
  const float shown = std::max(std::max(meter.mShownDb - kGrFallDbPerSecond * d, 0.f), v);
  meter.mHoldSeconds += d;
  float held = meter.mHeldDb;
  // Equality counts as a rise, so a steady reduction keeps restarting the hold time. Once the hold
  // has run out, the held value follows the bar down on each step until the bar reaches it again.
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

// The order matters. A new track colour requests a rebuild that runs in the same tick, and the
// title, meters and status line then address the new controls. A pending save comes before the
// modified mark, so a snapshot it requests is taken at once. Meter data, title and presets are
// handled without an editor too.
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

const TickControls& Skelvane::FindTickControls(IGraphics& ui)
{
  // Looked up (and their types checked) once per layout, not on every tick.
  if (mTickControls.serial != ui.GetControlsSerial())
  {
    // A rebuild destroys the controls behind these pointers, and the changed serial is what gets
    // them looked up again. A missing tag or another control type gives null, so callers must test
    // each pointer.
    mTickControls.serial = ui.GetControlsSerial();
    mTickControls.title = dynamic_cast<ITextControl*>(ui.GetControlWithTag(kCtrlTagTitle));
    mTickControls.status = dynamic_cast<ITextControl*>(ui.GetControlWithTag(kCtrlTagStatus));
    mTickControls.grLeft = dynamic_cast<GainReductionMeterControl*>(ui.GetControlWithTag(kCtrlTagGrLeft));
    mTickControls.grHm3a = dynamic_cast<GainReductionMeterControl*>(ui.GetControlWithTag(kCtrlTagGrHm3a));
  }
  return mTickControls;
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
  // -1 stands for a track without a colour, so losing the colour also counts as a change.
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
  ui->RefreshMouseOver(); // a theme chosen from the settings menu: the button under the pointer stays lit
}

// REAPER's track name and number come first, then the channel name and index the host supplied,
// then an empty title with length 0. An unnamed REAPER track still ends the search, with a title
// such as "#3".
size_t Skelvane::HostTrackTitle(char (&title)[kTitleBufferSize]) const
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
        // Converting a double outside the range of int is undefined, so such a number, like NaN,
        // becomes 0.
        const int n =
            std::isfinite(number) && std::fabs(number) < 2147483648.0 ? static_cast<int>(number) : 0;
        return FormatTrackTitleInto(title, n, name);
      }
    }
  }
  if (!GetChannelName().empty())
    return FormatTrackTitleInto(title, GetChannelIndex(), GetChannelName().c_str());
  title[0] = '\0';
  return 0;
}

void Skelvane::UpdateTitle()
{
  char title[kTitleBufferSize];
  const size_t length = HostTrackTitle(title);
  if (std::string_view(title, length) == std::string_view(mTrackTitle.Get()))
    return;
  // The real title is stored, even when empty, and not the placeholder, so the next comparison
  // still matches. It is also kept up to date while no editor is open.
  mTrackTitle.Set(title);
  if (IGraphics* ui = GetUI())
    if (ITextControl* control = FindTickControls(*ui).title)
      control->SetStr(length == 0 ? kUntitled : title);
}

void Skelvane::MoveGainReductionMeters(IGraphics& ui)
{
  const TickControls& controls = FindTickControls(ui);
  const std::pair<GainReductionMeterControl*, std::atomic<float>*> meters[] = {{controls.grLeft, &mGrLeftPeak},
                                                                               {controls.grHm3a, &mGrHm3aPeak}};
  for (const auto& [meter, peak] : meters)
  {
    // Taking the peak resets it for the next tick. This happens even without a meter, so an old
    // peak cannot show up later.
    const float v = peak->exchange(0.f);
    if (meter)
      MoveGainReductionMeter(*meter, v, mSteadyNow());
  }
}

void Skelvane::UpdateStatusLine(IGraphics& ui)
{
  // The text follows from the switch and the make-up in tenths: it is written only when they change.
  const bool on = IsAutoGainOn();
  const float db = mAutoGainDb.load(std::memory_order_relaxed);
  const float tenths = on ? std::round(db * 10.f) / 10.f + 0.f : 0.f;
  // A make-up moving from 1.52 to 1.54 dB stays at 1.5 in tenths, so no text is built. While auto
  // gain is off, tenths is 0 and changes of the make-up are ignored.
  if (!mStatusText.empty() && on == mStatusShown.autoGainOn && tenths == mStatusShown.autoGainTenths)
    return;
  const std::string status = FormatStatusText(kVersionText, on, db);
  if (status == mStatusText)
    return;
  ITextControl* control = FindTickControls(ui).status;
  if (!control)
    return; // tried again at the next tick
  control->SetStr(status.c_str());
  mStatusText = status;
  mStatusShown = {on, tenths};
}

void Skelvane::OnParamChangeUI(int paramIdx, iplug::EParamSource)
{
  const iplug::IParam* param = GetParam(paramIdx);
  if (!param)
    return;
  // The comparison is with what the editor was laid out for. The rebuild waits for the idle tick,
  // so no control is destroyed during this callback.
  if ((paramIdx == kOrder && param->Int() != mLaidOutOrder) ||
      (paramIdx == kLeftModel && param->Int() != mLaidOutLeftModel))
    mRebuildEditor.store(true);
  if ((paramIdx == kLeftBypass || paramIdx == kHm3aBypass) && GetUI())
    GetUI()->ForControlInGroup(paramIdx == kLeftBypass ? kHm76ShadeGroup : kHm3aShadeGroup,
                               [paramIdx](IControl* shade) { ShowShadeIfBypassed(shade, paramIdx); });
}
} // namespace skelvane
