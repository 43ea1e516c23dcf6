// Texts and typed values do not depend on the process locale: a host that sets a decimal-comma
// LC_NUMERIC gets the same texts and parses as one in the "C" locale, for every parameter.
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "HostSupport.h"
#include "ScopedLocale.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
constexpr ParamValue kProbes[] = {0., 0.0625, 0.1234, 0.25, 0.5, 0.6789, 0.75, 0.999, 1.};
constexpr const char* kTypedTexts[] = {"3", "-6 dB", "1.5", "1,5", "0.25", ".5", "7.75", "50%", "on", "off"};
} // namespace

class HostLocale : public HostTest
{
protected:
  // Every parameter's texts at the probes and the values of the typed texts, in the current locale.
  std::map<std::pair<ParamID, std::string>, std::string> Observe()
  {
    std::map<std::pair<ParamID, std::string>, std::string> seen;
    for (const vsthost::ParameterInfo& info : P().parameters())
    {
      for (const ParamValue v : kProbes)
      {
        const std::string text = P().displayText(info.id, v).value_or("(none)");
        seen[{info.id, "shown at " + Exact(v)}] = text;
        const auto back = P().valueFromText(info.id, text);
        seen[{info.id, "typed as shown at " + Exact(v)}] = back ? Exact(*back) : "(refused)";
      }
      for (const char* typed : kTypedTexts)
      {
        const auto value = P().valueFromText(info.id, typed);
        seen[{info.id, std::string("typed ") + typed}] = value ? Exact(*value) : "(refused)";
      }
    }
    return seen;
  }
  // The bits of a double as hex digits: a key and a comparison that no locale can touch.
  static std::string Exact(double v)
  {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
  }
};

TEST_F(HostLocale, DecimalCommaLocaleChangesNoTextAndNoTypedValue)
{
  const auto inC = Observe();
  ScopedLocale comma(kDecimalCommaLocale);
  if (!comma.Available())
    GTEST_SKIP() << kDecimalCommaLocale << " is not installed (tools/deps.sh generates it)";
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  const auto inComma = Observe();
  ASSERT_EQ(inComma.size(), inC.size());
  for (const auto& [key, value] : inC)
    EXPECT_EQ(inComma.at(key), value) << "parameter " << key.first << ", " << key.second;
  EXPECT_EQ(P().displayText(Id("Attack"), 0.5), "4.0");
  EXPECT_EQ(P().displayText(Id("Release"), 0.5), "4.0");
  EXPECT_EQ(P().displayText(Id("Input"), 0.5 + 1.5 / 36.), "+1.5");
}
