/*
 * Fits a parameter's values to its range and converts them between plain, normalised and displayed
 * form. An Init call comes first, because the conversions read the range, step and type it sets.
 * New values pass through Constrain and then Store, which publishes them to other threads and
 * raises the shared counter.
 */
#include "IParam.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "LocaleFreeNumbers.h"

namespace iplug
{
namespace
{
// Counts tenfold shifts until the step is whole: 0.25 becomes 2.5, then 25, so the result is 2.
// The tolerance absorbs binary rounding, and the cap of 6 ends the loop for steps like 1/3.
int DecimalsOfStep(double step)
{
  int decimals = 0;
  for (double s = step; decimals < 6 && std::fabs(s - std::round(s)) > 1e-9; s *= 10.)
    ++decimals;
  return decimals;
}

std::string FormatFixed(double v, int decimals)
{
  std::string text = numbers::FormatFixed(v, decimals);
  return text.empty() ? std::string("0") : text;
}
} // namespace

void IParam::InitBool(const char* name, bool defaultValue, const char* label, int flags, const char* group,
                      const char* offText, const char* onText)
{
  // InitEnum sets the type and clears the label, so both are written after it. The off text has
  // index 0.
  InitEnum(name, defaultValue ? 1 : 0, {offText, onText}, flags, group);
  mType = kTypeBool;
  mLabel = label ? label : "";
}

void IParam::InitEnum(const char* name, int defaultValue, const std::vector<std::string>& texts, int flags,
                      const char* group)
{
  mType = kTypeEnum;
  mName = name;
  mGroup = group ? group : "";
  mLabel.clear();
  mMin = 0.;
  mMax = std::max<double>(0., static_cast<double>(texts.size()) - 1.);
  mStep = 1.;
  mFlags = flags | kFlagStepped;
  mDisplayTexts = texts;
  mDisplayPrecision = 0;
  // Constrain needs the type, range and step set above: with three texts the range is 0 to 2, so a
  // default of 5 becomes 2.
  mDefault = Constrain(defaultValue);
  Store(mDefault);
}

void IParam::InitDouble(const char* name, double defaultValue, double minVal, double maxVal, double step,
                        const char* label, int flags, const char* group, ShapeLinear, EParamUnit unit,
                        DisplayFunc displayFunc)
{
  mType = kTypeDouble;
  mName = name;
  mLabel = label ? label : "";
  mGroup = group ? group : "";
  mMin = std::min(minVal, maxVal);
  mMax = std::max(minVal, maxVal);
  mStep = step > 0. ? step : 0.;
  mFlags = flags;
  mUnit = unit;
  mDisplayTexts.clear();
  mDisplayFunction = std::move(displayFunc);
  // A step of 0.1 shows one decimal, and no step shows two. Constrain does not snap to the step
  // here, since GetStepped is false for this type.
  mDisplayPrecision = mStep > 0. ? DecimalsOfStep(mStep) : 2;
  mDefault = mMin; // Constrain falls back to the default, so give it a finite one first
  mDefault = Constrain(defaultValue);
  Store(mDefault);
}

void IParam::InitPercentage(const char* name, double defaultValue, double minVal, double maxVal, int flags,
                            const char* group)
{
  InitDouble(name, defaultValue, minVal, maxVal, 1., "%", flags, group, ShapeLinear{}, kUnitPercentage);
}

double IParam::Constrain(double value) const
{
  if (!std::isfinite(value))
    return mDefault;
  double v = std::clamp(value, mMin, mMax);
  if (GetStepped() && mStep > 0.) // continuous values stay unquantised so automation moves smoothly
    v = std::clamp(mMin + std::round((v - mMin) / mStep) * mStep, mMin, mMax);
  return v;
}

double IParam::ToNormalized(double plain) const
{
  const double range = mMax - mMin;
  if (!(range > 0.))
    return 0.;
  return std::clamp((Constrain(plain) - mMin) / range, 0., 1.);
}

double IParam::FromNormalized(double normalized) const
{
  if (!std::isfinite(normalized))
    return mDefault;
  // With three texts, 0.3 gives 0.6, which Constrain snaps to choice 1.
  return Constrain(mMin + std::clamp(normalized, 0., 1.) * (mMax - mMin));
}

const char* IParam::GetDisplayText(int index) const
{
  if (index < 0 || index >= NDisplayTexts())
    return "";
  return mDisplayTexts[static_cast<size_t>(index)].c_str();
}

int IParam::GetStepCount() const
{
  if (!GetStepped())
    return 0;
  // Counts the moves between choices, not the choices: three texts span 0 to 2 and give 2.
  return static_cast<int>(std::lround(mMax - mMin));
}

void IParam::GetDisplay(double value, bool normalized, WDL_String& display, bool withDisplayText) const
{
  double v = normalized ? FromNormalized(value) : value;
  if (withDisplayText && NDisplayTexts() > 0)
  {
    display.Set(GetDisplayText(static_cast<int>(Constrain(v) - mMin)));
    return;
  }
  if (mDisplayFunction)
  {
    mDisplayFunction(v, display);
    return;
  }
  // Negated before the sign check below, so a plus follows the number shown: -3 prints as 3, or as
  // +3 with both flags.
  if (mFlags & kFlagNegateDisplay)
    v = -v;
  if (mDisplayPrecision == 0)
    v = std::round(v); // halves away from zero; the fixed format would round them to even
  std::string text = FormatFixed(v, mDisplayPrecision);
  // A value that prints as zero (also -0.0) shows no sign at all.
  const bool printsZero = text.find_first_not_of("-0.") == std::string::npos;
  if (printsZero)
    text = FormatFixed(0., mDisplayPrecision);
  else if ((mFlags & kFlagSignDisplay) && v > 0.)
    text = std::string("+") + text;
  display.Set(text.c_str());
}

void IParam::Store(double value)
{
  // The value is stored before the counter rises; in the reverse order a reader could see the new
  // count with the old value.
  mValue.store(value, std::memory_order_relaxed);
  if (mChangeCounter)
    mChangeCounter->fetch_add(1, std::memory_order_release);
}
} // namespace iplug
