// Typed values through IEditController::getParamValueByString with arbitrary UTF-16 (unpaired
// surrogates, NUL-free runs of any length). An accepted text gives a normalised value in 0..1, and the
// display text of that value is accepted again and shows the same. The first bytes read as a double
// go through getParamStringByValue too: refused outside 0..1, else a text that reads back the same.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzPlugin.h"

using namespace Steinberg;

namespace
{
std::vector<char16_t> Display(Vst::IEditController& controller, Vst::ParamID id, Vst::ParamValue v)
{
  Vst::String128 text{};
  fuzz::Check(controller.getParamStringByValue(id, v, text) == kResultOk, "display text of an accepted value");
  std::vector<char16_t> units(text, text + 128);
  units.back() = 0;
  return units;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Vst::IEditController& controller = *fuzz::Plugin().controller;
  if (size < 1)
    return 0;
  const auto id = static_cast<Vst::ParamID>(data[0] % (controller.getParameterCount() + 1));
  std::vector<char16_t> text;
  for (size_t i = 1; i + 1 < size; i += 2)
    if (const char16_t unit = static_cast<char16_t>(data[i] | data[i + 1] << 8); unit != 0)
      text.push_back(unit);
  text.push_back(0);

  if (size >= 9)
  {
    double shownValue = 0.;
    std::memcpy(&shownValue, data + 1, sizeof shownValue);
    Vst::String128 text{};
    const bool inRange = shownValue >= 0. && shownValue <= 1.;
    const bool shown = controller.getParamStringByValue(id, shownValue, text) == kResultOk;
    fuzz::Check(!shown || (inRange && id < static_cast<Vst::ParamID>(controller.getParameterCount())),
                "a display text only for a value in 0..1 of a parameter that exists");
    if (shown)
    {
      text[127] = 0;
      Vst::ParamValue back = -1.;
      fuzz::Check(controller.getParamValueByString(id, text, back) == kResultOk, "a display text reads back");
      std::vector<char16_t> original(text, text + 128);
      fuzz::Check(Display(controller, id, back) == original, "a display text reads back as the same display");
    }
  }

  Vst::ParamValue value = -1.;
  if (controller.getParamValueByString(id, reinterpret_cast<Vst::TChar*>(text.data()), value) != kResultOk)
    return 0;
  fuzz::Check(std::isfinite(value) && value >= 0. && value <= 1., "an accepted text gives a value in 0..1");
  std::vector<char16_t> shown = Display(controller, id, value);
  Vst::ParamValue again = -1.;
  fuzz::Check(controller.getParamValueByString(id, reinterpret_cast<Vst::TChar*>(shown.data()), again) ==
                  kResultOk,
              "a display text is accepted as a typed value");
  fuzz::Check(Display(controller, id, again) == shown, "a display text reads back as the same display");
  return 0;
}
