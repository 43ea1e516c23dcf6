/*
 * Builds short meter texts by appending pieces to a fixed buffer. Numbers are first written to a
 * local array and then pass through Append, which alone enforces the capacity and keeps the
 * terminating zero in place.
 */
#include "MeterText.h"

#include <cmath>

#include "LocaleFreeNumbers.h"

namespace skelvane
{
namespace
{
constexpr std::string_view kMinusSign = "\u2212";

// Length of the UTF-8 sequence that starts with lead (1 for a stray continuation byte).
std::size_t SequenceLength(unsigned char lead)
{
  if (lead >= 0xF0)
    return 4;
  if (lead >= 0xE0)
    return 3;
  if (lead >= 0xC0)
    return 2;
  return 1;
}
} // namespace

MeterText& MeterText::Append(std::string_view s)
{
  for (std::size_t i = 0; i < s.size();)
  {
    const std::size_t n = SequenceLength(static_cast<unsigned char>(s[i]));
    // The >= keeps a byte for the terminating zero: at length 397 a three-byte character is
    // refused, a two-byte one still fits.
    if (i + n > s.size() || mLength + n >= kCapacity)
      break;
    s.copy(mText + mLength, n, i);
    mLength += n;
    i += n;
  }
  mText[mLength] = '\0';
  return *this;
}

MeterText& MeterText::AppendFixed(double v, int decimals)
{
  char digits[kCapacity];
  // A null result from the writer appends nothing.
  if (const char* end = numbers::WriteFixed(digits, digits + sizeof(digits), v, decimals))
    Append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  return *this;
}

MeterText& MeterText::AppendInt(int v)
{
  char digits[16];
  if (const char* end = numbers::WriteInteger(digits, digits + sizeof(digits), v))
    Append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  return *this;
}

MeterText GainReductionReadout(float heldDb)
{
  // Written as a negation so that NaN lands here too; 0.04 would otherwise read as a minus sign
  // before 0.0.
  if (!(heldDb >= 0.05f))
    return MeterText("0.0 dB");
  MeterText t(kMinusSign);
  t.AppendFixed(heldDb, 1).Append(" dB");
  return t;
}

MeterText GainReductionScaleLabel(int db)
{
  if (db == 0)
    return MeterText("0");
  MeterText t(kMinusSign);
  t.AppendInt(db);
  return t;
}

MeterText LevelPeakReadout(float db, float lowDb)
{
  // With lowDb at -60, a value of -59.5 still gives "-inf" and -59.4 gives "-59.4 dB"; NaN also
  // ends here.
  if (!(db > lowDb + 0.5f))
    return MeterText("-inf");
  MeterText t;
  t.AppendFixed(db, 1).Append(" dB");
  return t;
}
} // namespace skelvane
