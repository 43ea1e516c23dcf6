/*
 * Sets up the parameters with their names, ranges, defaults and steps, which hosts and the editor
 * then read. Two small helpers cover the decibel and the plain knob parameters, while switches,
 * lists and the mix are set up directly. Attack and Release also get a display function that
 * shortens their text without touching the value.
 */
#include "SkelvaneParams.h"

#include "LocaleFreeNumbers.h"
#include "Skelvane.h"

namespace skelvane
{
void DisplayOneDecimal(double value, WDL_String& display)
{
  // At most 32 characters are copied into the display text.
  display.Set(numbers::FormatFixed(value, 1).c_str(), 32);
}

void Skelvane::InitParams()
{
  using iplug::IParam;
  const auto dB = [this](int idx, const char* name, double def, double lo, double hi)
  { GetParam(idx)->InitDouble(name, def, lo, hi, 0.1, "dB", IParam::kFlagSignDisplay); };
  const auto knob = [this](int idx, const char* name, double def, double lo, double hi, double step)
  { GetParam(idx)->InitDouble(name, def, lo, hi, step, ""); };
  dB(kInput, "Input", 0., -18., 18.);
  dB(kDrive, "Drive", -24., -24., 36.);
  // The parameter's value is the position in the list, not the number in the label. Hosts keep it
  // normalized, so "8" at position 1 of 0 to 4 is 0.25, and adding or moving entries changes what
  // stored automation selects.
  GetParam(kRatio)->InitEnum("Ratio", kRatio4, {"4", "8", "12", "20", "All"});
  knob(kAttack, "Attack", 5., 1., 7., 0.01);
  knob(kRelease, "Release", 4., 1., 7., 0.01);
  GetParam(kLeftBypass)->InitBool("Left Bypass", false);
  knob(kPeakReduction, "Peak Reduction", 0., 0., 10., 0.1);
  GetParam(kHm3aBypass)->InitBool("ZI-3R Bypass", false);
  GetParam(kOrder)->InitEnum("Order", kOrderHm76First, {"DI-76 > ZI-3R", "ZI-3R > DI-76"});
  dB(kOutput, "Output", 0., -24., 24.);
  GetParam(kBypass)->InitBool("Bypass", false);
  GetParam(kAutoGain)->InitBool("Auto Gain", true);
  GetParam(kLeftModel)->InitEnum("Left Model", kLeftModelHm76, {"DI-76", "RA-DE"});
  // "2" stands last, so positions do not rise with the ratio.
  GetParam(kHmDsRatio)->InitEnum("RA-DE Ratio", kHmDsRatio6, {"4", "6", "10", "Nuke", "2"});
  knob(kHmDsDrive, "RA-DE Drive", 0., 0., 10., 0.1);
  knob(kHmDsAttack, "RA-DE Attack", 5., 0., 10., 0.1);
  knob(kHmDsRelease, "RA-DE Release", 5., 0., 10., 0.1);
  GetParam(kHmDsDistortion)->InitBool("RA-DE Distortion", false);
  GetParam(kHmDsSaturation)->InitBool("RA-DE Saturation", false);
  GetParam(kHmDsWarmth)->InitBool("RA-DE Warmth", false);
  GetParam(kMix)->InitPercentage("Mix", 100.);
  GetParam(kHm3aMode)->InitEnum("ZI-3R Mode", kHm3aComp, {"Comp", "Limit"});
  // These two move in steps of 0.01 but show one decimal: 5.04 reads as 5.0.
  GetParam(kAttack)->SetDisplayFunc(DisplayOneDecimal);
  GetParam(kRelease)->SetDisplayFunc(DisplayOneDecimal);
}
} // namespace skelvane
