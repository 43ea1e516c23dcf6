/*
 * Checks that numbers are written and read with a decimal point whatever the process locale says.
 * The expectations sit in one table and one function, which runs once under the locale the test
 * starts with and once with a decimal-comma locale in force, so a result that depends on the
 * locale fails in the second run. A last test covers values outside the range of double and exact
 * round trips.
 */
#include "LocaleFreeNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ScopedLocale.h"

namespace
{
using numbers::FormatFixed;
using numbers::FormatInteger;
using numbers::FormatShortest;
using numbers::ParseDecimalPrefix;

struct Parsed
{
  const char* text;
  double value;
  size_t length; // 0: no number
};

// Reading stops at the first character that cannot continue the number: "1e+" has no exponent
// digits, so just the "1" counts, and "0x10" yields the 0 before the x. A leading plus or space
// means no number at all.
constexpr Parsed kParsed[] = {
    {"3", 3., 1},          {"-6 dB", -6., 2},     {"1.5", 1.5, 3},      {".5", 0.5, 2},
    {"5.", 5., 2},         {"1.2.3", 1.2, 3},     {"1e3", 1000., 3},    {"2E-2x", 0.02, 4},
    {"1e", 1., 1},         {"1e+", 1., 1},        {"-0.25%", -0.25, 5}, {"1,5", 1., 1},
    {"", 0., 0},           {"-", 0., 0},          {".", 0., 0},         {"-.", 0., 0},
    {"+1", 0., 0},         {" 1", 0., 0},         {"inf", 0., 0},       {"nan", 0., 0},
    {"0x10", 0., 1},       {"e5", 0., 0},
};

void ExpectTheTable()
{
  for (const Parsed& p : kParsed)
  {
    const auto number = ParseDecimalPrefix(p.text);
    if (p.length == 0)
    {
      EXPECT_FALSE(number.has_value()) << p.text;
      continue;
    }
    // The assertion leaves the function here, because the next lines dereference the optional.
    ASSERT_TRUE(number.has_value()) << p.text;
    EXPECT_EQ(number->value, p.value) << p.text;
    EXPECT_EQ(number->length, p.length) << p.text;
  }
  EXPECT_EQ(FormatFixed(4., 1), "4.0");
  EXPECT_EQ(FormatFixed(3.456, 1), "3.5");
  EXPECT_EQ(FormatFixed(-1.25, 2), "-1.25");
  EXPECT_EQ(FormatFixed(0.05, 1), "0.1"); // 0.05 is a little above a half of 0.1
  EXPECT_EQ(FormatFixed(37., 0), "37");
  EXPECT_EQ(FormatFixed(1e300, 0).size(), 301u);
  EXPECT_EQ(FormatShortest(0.1), "0.1");
  EXPECT_EQ(FormatShortest(-0.), "-0");
  EXPECT_EQ(FormatShortest(1e-320), "1e-320");
  EXPECT_EQ(FormatInteger(-9223372036854775807LL - 1), "-9223372036854775808");
  char small[4];
  // One decimal of 123.45 needs five characters and the buffer has four, so the result is null.
  EXPECT_EQ(numbers::WriteFixed(small, small + sizeof small, 123.45, 1), nullptr) << "does not fit";
  // "-1.5" fills all four bytes with no room for a terminator, hence the string built from the two
  // pointers.
  char* end = numbers::WriteFixed(small, small + sizeof small, -1.5, 1);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(std::string(small, end), "-1.5");
}

TEST(LocaleFreeNumbers, FormatAndParseWithAPoint) { ExpectTheTable(); }

TEST(LocaleFreeNumbers, ADecimalCommaLocaleChangesNothing)
{
  ScopedLocale comma(kDecimalCommaLocale);
  if (!comma.Available())
    GTEST_SKIP() << kDecimalCommaLocale << " is not installed (tools/deps.sh generates it)";
  ExpectTheTable();
}

TEST(LocaleFreeNumbers, BeyondTheRangeReadsAsInfinityOrZero)
{
  EXPECT_EQ(ParseDecimalPrefix("1e400")->value, std::numeric_limits<double>::infinity());
  EXPECT_EQ(ParseDecimalPrefix("-1e400")->value, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(ParseDecimalPrefix("1e-400")->value, 0.);
  EXPECT_EQ(ParseDecimalPrefix("4.9e-324")->value, std::numeric_limits<double>::denorm_min());
  // The shortest text must still read back as the identical double, also for the subnormal 1e-310
  // and the largest finite value.
  for (const double v : {0.1, 1. / 3., 1e-310, 1.7976931348623157e308, -2.5e-8})
    EXPECT_EQ(ParseDecimalPrefix(FormatShortest(v))->value, v) << FormatShortest(v);
}
} // namespace
