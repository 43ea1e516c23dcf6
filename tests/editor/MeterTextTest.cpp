// The meters' readout and label texts: the edge cases of both readouts, under the "C" locale and
// under a decimal-comma locale (which must not change them), huge values and whole UTF-8 characters.
#include "MeterText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

namespace
{
using skelvane::GainReductionReadout;
using skelvane::GainReductionScaleLabel;
using skelvane::LevelPeakReadout;
using skelvane::MeterText;

const std::string kMinus = "\u2212";

// Builds the German locale into a temporary folder (localedef needs no root for that) and points
// glibc at it with LOCPATH; the locale of the process is put back after each test.
class MeterTextInLocale : public ::testing::TestWithParam<const char*>
{
public:
  static void SetUpTestSuite()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "meter-locale-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      return;
    sLocaleDir = pattern;
    const std::string cmd = "localedef -i de_DE -f UTF-8 '" + sLocaleDir + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == 0)
      setenv("LOCPATH", sLocaleDir.c_str(), 1);
  }
  static void TearDownTestSuite()
  {
    unsetenv("LOCPATH");
    std::error_code ec;
    if (!sLocaleDir.empty())
      std::filesystem::remove_all(sLocaleDir, ec);
  }
  void SetUp() override
  {
    if (!std::setlocale(LC_ALL, GetParam()))
      GTEST_SKIP() << "locale " << GetParam()
                   << " is not available (localedef or the locales package missing)";
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }

private:
  static inline std::string sLocaleDir;
};

INSTANTIATE_TEST_SUITE_P(Locales, MeterTextInLocale, ::testing::Values("C", "de_DE.UTF-8"),
                         [](const auto& info) { return std::string(info.param[0] == 'C' ? "C" : "de_DE"); });

TEST_P(MeterTextInLocale, ReadoutsOfTheEdgeCases)
{
  if (std::string(GetParam()) != "C")
  {
    char check[16];
    std::snprintf(check, sizeof(check), "%.1f", 3.5);
    ASSERT_STREQ(check, "3,5"); // the locale really writes a decimal comma
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct GrCase
  {
    float heldDb;
    std::string text;
  };
  for (const GrCase& c :
       {GrCase{0.f, "0.0 dB"}, GrCase{0.049f, "0.0 dB"}, GrCase{0.05f, kMinus + "0.1 dB"},
        GrCase{3.27f, kMinus + "3.3 dB"}, GrCase{24.f, kMinus + "24.0 dB"}, GrCase{-2.f, "0.0 dB"},
        GrCase{nan, "0.0 dB"}, GrCase{std::numeric_limits<float>::infinity(), kMinus + "inf dB"}})
    EXPECT_EQ(GainReductionReadout(c.heldDb).View(), c.text) << c.heldDb;

  struct LevelCase
  {
    float db;
    std::string text;
  };
  for (const LevelCase& c : {LevelCase{-60.f, "-inf"}, LevelCase{-59.5f, "-inf"},
                             LevelCase{-59.4f, "-59.4 dB"}, LevelCase{-12.34f, "-12.3 dB"},
                             LevelCase{-0.04f, "-0.0 dB"}, LevelCase{0.f, "0.0 dB"}, LevelCase{nan, "-inf"}})
    EXPECT_EQ(LevelPeakReadout(c.db, -60.f).View(), c.text) << c.db;

  EXPECT_EQ(GainReductionScaleLabel(0).View(), "0");
  EXPECT_EQ(GainReductionScaleLabel(3).View(), kMinus + "3");
  EXPECT_EQ(GainReductionScaleLabel(20).View(), kMinus + "20");
}

TEST_P(MeterTextInLocale, HugeValuesAreWrittenOutWhole)
{
  const float big = std::numeric_limits<float>::max(); // 340282346638528859811704183484516925440
  EXPECT_EQ(GainReductionReadout(big).View(), kMinus + "340282346638528859811704183484516925440.0 dB");
  MeterText t;
  t.AppendFixed(-std::numeric_limits<double>::max(), 1);
  EXPECT_EQ(t.View().size(), 1u + 309u + 2u);
  EXPECT_EQ(t.View().substr(0, 6), "-17976");
  EXPECT_EQ(t.View().substr(t.View().size() - 2), ".0");
}

TEST(MeterText, TextThatDoesNotFitIsCutBetweenCharacters)
{
  MeterText t("a");
  for (int i = 0; i < 200; ++i) // 600 bytes of three-byte characters
    t.Append(kMinus);
  // 1 + 3 x 132 = 397 bytes: the next sign would need 3 of the 2 bytes left before the zero.
  EXPECT_EQ(t.View().size(), 397u);
  EXPECT_EQ(t.View().substr(t.View().size() - 3), kMinus);
  t.Append("x");
  EXPECT_EQ(t.View().back(), 'x');
  EXPECT_EQ(t.Get()[t.View().size()], '\0');

  MeterText cut;
  cut.Append(std::string_view("ab\xE2\x88", 4)); // a sequence that ends early is left out
  EXPECT_EQ(cut.View(), "ab");
}
} // namespace
