/*
 * Checks the plug-in object's own parameter table, without a host in between: names, ranges,
 * steps, labels, choice texts and defaults. Display shows a parameter's current value and
 * DisplayOf shows a given one without setting it, so formatting can be tested apart from stored
 * values. A few fixed facts that hosts read, such as the channel layouts and the editor size, are
 * checked at the end.
 */
#include "TestSupport.h"

using namespace skelvane;

namespace
{
std::string Display(const Skelvane& p, int idx)
{
  WDL_String text;
  p.GetParam(idx)->GetDisplay(text);
  return text.Get();
}

// The false says that the value is plain, in the parameter's own units, and not 0..1.
std::string DisplayOf(const Skelvane& p, int idx, double plain)
{
  WDL_String text;
  p.GetParam(idx)->GetDisplay(plain, false, text);
  return text.Get();
}
} // namespace

using ParametersTest = PluginTest;

TEST_F(ParametersTest, FreshInstanceShowsTheDefaults)
{
  // In parameter order, like the defaults below. A choice is stored as its index but shown as its
  // text: Ratio holds 0 and shows "4", RA-DE Ratio holds 1 and shows "6".
  const char* expected[kNumParams] = {"0.0",           "-24.0", "4",   "5.0", "4.0",   "off", "0.0", "off",
                                      "DI-76 > ZI-3R", "0.0",   "off", "on",  "DI-76", "6",   "0.0", "5.0",
                                      "5.0",           "off",   "off", "off", "100",   "Comp"};
  ASSERT_EQ(mPlugin->NParams(), kNumParams);
  for (int i = 0; i < kNumParams; ++i)
    EXPECT_EQ(Display(*mPlugin, i), expected[i]) << mPlugin->GetParam(i)->GetName();
  EXPECT_EQ(mPlugin->GetThemeIndex(), 5);
  const std::vector<double> values = mPlugin->GetParamValues();
  const std::vector<double> defaults = {0, -24, 0, 5, 4, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 5, 5, 0, 0, 0, 100, 0};
  EXPECT_EQ(values, defaults);
}

TEST_F(ParametersTest, TableOfNamesRangesAndLabels)
{
  struct Row
  {
    int idx;
    const char* name;
    double min, max, step;
    const char* label;
    int flags;
  };
  const int sign = iplug::IParam::kFlagSignDisplay;
  // Only the continuous parameters are listed. The sign flag belongs to the three dB ones, which
  // show a plus above zero.
  const Row rows[] = {
      {kInput, "Input", -18, 18, 0.1, "dB", sign},
      {kDrive, "Drive", -24, 36, 0.1, "dB", sign},
      {kAttack, "Attack", 1, 7, 0.01, "", 0},
      {kRelease, "Release", 1, 7, 0.01, "", 0},
      {kPeakReduction, "Peak Reduction", 0, 10, 0.1, "", 0},
      {kOutput, "Output", -24, 24, 0.1, "dB", sign},
      {kHmDsDrive, "RA-DE Drive", 0, 10, 0.1, "", 0},
      {kHmDsAttack, "RA-DE Attack", 0, 10, 0.1, "", 0},
      {kHmDsRelease, "RA-DE Release", 0, 10, 0.1, "", 0},
      {kMix, "Mix", 0, 100, 1, "%", 0},
  };
  for (const Row& r : rows)
  {
    const iplug::IParam* p = mPlugin->GetParam(r.idx);
    EXPECT_STREQ(p->GetName(), r.name);
    EXPECT_EQ(p->Type(), iplug::IParam::kTypeDouble) << r.name;
    EXPECT_EQ(p->GetMin(), r.min) << r.name;
    EXPECT_EQ(p->GetMax(), r.max) << r.name;
    EXPECT_EQ(p->GetStep(), r.step) << r.name;
    EXPECT_STREQ(p->GetLabel(), r.label);
    EXPECT_EQ(p->GetFlags(), r.flags) << r.name;
  }
  EXPECT_EQ(mPlugin->GetParam(kMix)->Unit(), iplug::IParam::kUnitPercentage);
  EXPECT_EQ(mPlugin->GetParam(kInput)->Unit(), iplug::IParam::kUnitCustom);
  const std::vector<std::string> ratios = {"4", "8", "12", "20", "All"};
  // The index is what a parameter value stores, so the order counts: "2" comes last although it is
  // the smallest ratio. Moving an entry would change what existing values mean.
  const std::vector<std::string> hmDsRatios = {"4", "6", "10", "Nuke", "2"};
  for (int i = 0; i < 5; ++i)
  {
    EXPECT_EQ(mPlugin->GetParam(kRatio)->GetDisplayText(i), ratios[static_cast<size_t>(i)]);
    EXPECT_EQ(mPlugin->GetParam(kHmDsRatio)->GetDisplayText(i), hmDsRatios[static_cast<size_t>(i)]);
  }
  EXPECT_STREQ(mPlugin->GetParam(kOrder)->GetDisplayText(1), "ZI-3R > DI-76");
  EXPECT_STREQ(mPlugin->GetParam(kLeftModel)->GetDisplayText(1), "RA-DE");
  EXPECT_STREQ(mPlugin->GetParam(kHm3aMode)->GetDisplayText(1), "Limit");
  EXPECT_STREQ(mPlugin->GetParam(kHm3aBypass)->GetName(), "ZI-3R Bypass");
}

TEST_F(ParametersTest, DisplayTexts)
{
  struct Case
  {
    int idx;
    double value;
    const char* text;
  };
  // One decimal everywhere except Mix, which has none. -0.04 rounds to zero and must lose its
  // minus, and zero gets no plus. 2.25 is exact in binary, so it is a true tie, and it goes to the
  // even digit, 2.2.
  const Case cases[] = {
      {kAttack, 3.456, "3.5"}, {kAttack, 1., "1.0"},        {kRelease, 6.95, "7.0"},   {kInput, 3., "+3.0"},
      {kInput, -1.5, "-1.5"},  {kInput, 0., "0.0"},         {kInput, -0.04, "0.0"},    {kDrive, 36., "+36.0"},
      {kMix, 37., "37"},       {kPeakReduction, 5., "5.0"}, {kHmDsDrive, 2.25, "2.2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DisplayOf(*mPlugin, c.idx, c.value), c.text) << c.idx << " at " << c.value;
}

TEST_F(ParametersTest, ConfigurationSeenByHosts)
{
  EXPECT_STREQ(mPlugin->GetPluginName(), "Skelvane");
  EXPECT_STREQ(mPlugin->GetMfrName(), "Hollowmere");
  EXPECT_EQ(mPlugin->GetPluginVersion(), 0x000C0B);
  EXPECT_EQ(mPlugin->GetLatency(), 0);
  EXPECT_TRUE(mPlugin->LegalIO(1, 1));
  EXPECT_TRUE(mPlugin->LegalIO(2, 2));
  // Mono in with stereo out is refused; input and output must have the same width in the layouts
  // tried here.
  EXPECT_FALSE(mPlugin->LegalIO(1, 2));
  EXPECT_EQ(mPlugin->MaxNInputChannels(), 2);
  // The size at scale 1; a window scale of 1.5 makes it 1080 x 762.
  EXPECT_EQ(mPlugin->GetEditorWidth(), 720);
  EXPECT_EQ(mPlugin->GetEditorHeight(), 508);
}
