/*
 * Adapts one IParam to the SDK's parameter object: the constructor copies its description into the
 * info once, while later conversions and texts go to the IParam by reference, so the IParam must
 * outlive this object. Typed text becomes a normalized value through ParseParamText, then
 * ToNormalized.
 */
#include "IPlugVST3Parameter.h"

#include <cmath>
#include <cstring>
#include <string>

#include "LocaleFreeNumbers.h"
#include "Utf16.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace iplug
{
IPlugVST3Parameter::IPlugVST3Parameter(IParam& param, ParamID id, int32 extraFlags) : mParam(param)
{
  info.id = id;
  Utf8ToUtf16(param.GetName(), info.title, 128);
  Utf8ToUtf16(param.GetName(), info.shortTitle, 128);
  Utf8ToUtf16(param.GetLabel(), info.units, 128);
  info.stepCount = param.GetStepCount();
  info.defaultNormalizedValue = param.GetDefault(true);
  info.unitId = kRootUnitId;
  info.flags = extraFlags;
  if (!(param.GetFlags() & IParam::kFlagCannotAutomate))
    info.flags |= ParameterInfo::kCanAutomate;
  if (param.Type() == IParam::kTypeEnum)
    info.flags |= ParameterInfo::kIsList;
  valueNormalized = param.GetNormalized();
  precision = 1;
}

// Rejects NaN, infinities and values outside 0 to 1 without changing anything; otherwise the
// cached valueNormalized takes what the IParam holds after the set.
bool IPlugVST3Parameter::setNormalized(ParamValue v)
{
  if (!std::isfinite(v) || v < 0. || v > 1.)
    return false;
  mParam.SetNormalized(v);
  valueNormalized = mParam.GetNormalized();
  return true;
}

void IPlugVST3Parameter::toString(ParamValue valueNormalized, String128 string) const
{
  WDL_String display;
  mParam.GetDisplay(valueNormalized, true, display);
  Utf8ToUtf16(display.Get(), string, 128);
}

bool IPlugVST3Parameter::fromString(const TChar* string, ParamValue& valueNormalized) const
{
  std::string text;
  double plain = 0.;
  // On failure the caller's valueNormalized stays untouched.
  if (!Utf16ToUtf8(string, text, 128) || !ParseParamText(mParam, text.c_str(), plain))
    return false;
  valueNormalized = mParam.ToNormalized(plain);
  return true;
}

ParamValue IPlugVST3Parameter::toPlain(ParamValue valueNormalized) const
{
  return mParam.FromNormalized(valueNormalized);
}

ParamValue IPlugVST3Parameter::toNormalized(ParamValue plainValue) const
{
  return mParam.ToNormalized(plainValue);
}

bool ParseParamText(const IParam& param, const char* text, double& plain)
{
  if (!text)
    return false;
  // Exact display texts come first, so a choice named with digits is matched by name before it can
  // be read as a number.
  for (int i = 0; i < param.NDisplayTexts(); ++i)
  {
    if (std::strcmp(param.GetDisplayText(i), text) == 0)
    {
      plain = param.GetMin() + i;
      return true;
    }
  }
  const char* end = text + std::strlen(text);
  while (text < end && (*text == ' ' || *text == '\t'))
    ++text;
  if (text < end && *text == '+')
    ++text;
  const auto number = numbers::ParseDecimalPrefix(std::string_view(text, static_cast<size_t>(end - text)));
  if (!number || !std::isfinite(number->value))
    return false;
  const double v = number->value;
  // Typed numbers are unbounded, so the result goes through Constrain before it is returned.
  plain = param.Constrain(v);
  return true;
}
} // namespace iplug
