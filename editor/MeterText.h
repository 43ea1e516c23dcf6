#pragma once
// The meters' short texts (readouts and scale labels) in a fixed buffer: numbers are written by the
// locale-free number texts (LocaleFreeNumbers.h), so they always use '.' whatever the process locale, and the buffer holds any double
// in fixed notation; text that does not fit is dropped whole characters at a time, never inside a
// UTF-8 sequence.
#include <cstddef>
#include <string_view>

namespace skelvane
{
class MeterText
{
public:
  // Room for "−" + any double with one decimal + " dB", with the terminating zero.
  static constexpr std::size_t kCapacity = 400;

  MeterText() = default;
  explicit MeterText(std::string_view s) { Append(s); }

  // Appends the whole UTF-8 characters of s that fit.
  MeterText& Append(std::string_view s);
  // Appends v in fixed notation with the given number of decimals ("-0.5", "nan", "inf").
  MeterText& AppendFixed(double v, int decimals);
  MeterText& AppendInt(int v);

  const char* Get() const { return mText; }
  std::string_view View() const { return {mText, mLength}; }

private:
  char mText[kCapacity] = {};
  std::size_t mLength = 0;
};

// The gain-reduction meter's readout of the held reduction: "0.0 dB" below 0.05 dB (and for a value
// that is not a number), otherwise "−" (U+2212) and the value with one decimal, e.g. "−3.3 dB".
MeterText GainReductionReadout(float heldDb);
// A gain-reduction scale label: "0", or "−" (U+2212) and the whole number, e.g. "−10".
MeterText GainReductionScaleLabel(int db);
// The level meter's peak readout: "-inf" at or below lowDb + 0.5, otherwise the value with one
// decimal and the ASCII hyphen-minus, e.g. "-12.3 dB".
MeterText LevelPeakReadout(float db, float lowDb);
} // namespace skelvane
