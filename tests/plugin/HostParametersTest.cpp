/*
 * Reads the parameter list, converts texts and sets values on the loaded plug-in the way a host
 * would, without starting any processing. The suite name is only an alias of HostTest, so each
 * test gets its own new instance and the first one still finds the defaults in place. Values go in
 * as 0..1 and come back as text, as plain values or as 0..1 again.
 */
#include <cmath>

#include "HostSupport.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

using HostParameters = HostTest;

TEST_F(HostParameters, InfoAsTheHostSeesIt)
{
  struct Row
  {
    const char* title;
    int32 stepCount;
    bool list;
    const char* units;
    const char* defaultText;
  };
  // The row index is the expected parameter ID, so the order matters. A stepCount of 4 means five
  // choices, and the last row, index 22, is the one that must carry the bypass flag.
  const Row rows[] = {
      {"Input", 0, false, "dB", "0.0"},         {"Drive", 0, false, "dB", "-24.0"},
      {"Ratio", 4, true, "", "4"},              {"Attack", 0, false, "", "5.0"},
      {"Release", 0, false, "", "4.0"},         {"Left Bypass", 1, false, "", "off"},
      {"Peak Reduction", 0, false, "", "0.0"},  {"ZI-3R Bypass", 1, false, "", "off"},
      {"Order", 1, true, "", "DI-76 > ZI-3R"},  {"Output", 0, false, "dB", "0.0"},
      {"Bypass", 1, false, "", "off"},          {"Auto Gain", 1, false, "", "on"},
      {"Left Model", 1, true, "", "DI-76"},     {"RA-DE Ratio", 4, true, "", "6"},
      {"RA-DE Drive", 0, false, "", "0.0"},     {"RA-DE Attack", 0, false, "", "5.0"},
      {"RA-DE Release", 0, false, "", "5.0"},   {"RA-DE Distortion", 1, false, "", "off"},
      {"RA-DE Saturation", 1, false, "", "off"}, {"RA-DE Warmth", 1, false, "", "off"},
      {"Mix", 0, false, "%", "100"},            {"ZI-3R Mode", 1, true, "", "Comp"},
      {"Host Bypass", 1, false, "", "off"},
  };
  const std::vector<vsthost::ParameterInfo> infos = P().parameters();
  // Stops on a different count, because the loop uses the position in infos to index rows.
  ASSERT_EQ(infos.size(), std::size(rows));
  for (size_t i = 0; i < infos.size(); ++i)
  {
    const Row& r = rows[i];
    const vsthost::ParameterInfo& info = infos[i];
    EXPECT_EQ(info.id, static_cast<ParamID>(i));
    EXPECT_EQ(info.title, r.title);
    EXPECT_EQ(info.units, r.units) << r.title;
    EXPECT_EQ(info.stepCount, r.stepCount) << r.title;
    EXPECT_NE(info.flags & ParameterInfo::kCanAutomate, 0) << r.title;
    EXPECT_EQ((info.flags & ParameterInfo::kIsList) != 0, r.list) << r.title;
    EXPECT_EQ((info.flags & ParameterInfo::kIsBypass) != 0, i == 22) << r.title;
    EXPECT_EQ(P().displayText(info.id, info.defaultNormalized), r.defaultText) << r.title;
    EXPECT_DOUBLE_EQ(P().normalized(info.id), info.defaultNormalized) << r.title;
  }
}

TEST_F(HostParameters, TextsAndValuesBothWays)
{
  struct Case
  {
    const char* title;
    ParamValue normalized;
    const char* text;
  };
  // Input spans 36 dB from -18, so 21/36 gives -18 + 21 = +3.0. Mix at 0.125 is 12.5 and shows as
  // 13. Ratio at 0.5 is choice 2 of 0..4, whose text is "12".
  const Case shown[] = {
      {"Input", 21. / 36., "+3.0"}, {"Input", 16.5 / 36., "-1.5"}, {"Input", 0.5, "0.0"},
      {"Drive", 1., "+36.0"},       {"Attack", 0.5, "4.0"},        {"Release", 0.976, "6.9"},
      {"Mix", 0.125, "13"},         {"Mix", 0.37, "37"},           {"Ratio", 0.5, "12"},
      {"RA-DE Ratio", 1., "2"},     {"Bypass", 1., "on"},          {"Peak Reduction", 0.5, "5.0"},
  };
  for (const Case& c : shown)
    EXPECT_EQ(P().displayText(Id(c.title), c.normalized), c.text) << c.title << " at " << c.normalized;
  EXPECT_EQ(P().displayText(Id("Mix"), 1.5), std::nullopt) << "outside 0..1 is refused";

  // The first text uses U+2212 as its minus, split from the 6 so that the digit does not join the
  // hex escape: (-6 + 18) / 36 = 1/3. 30 dB is held to 18, and "2,5" reads as 2.5, so Attack gives
  // (2.5 - 1) / 6 = 0.25.
  const Case typed[] = {
      {"Input", 1. / 3., "\xE2\x88\x92"
                         "6"},
      {"Input", 1., "30 dB"},
      {"Mix", 0.5, "50%"},
      {"Attack", 0.25, "2,5"},
      {"Bypass", 1., "on"},
      {"RA-DE Ratio", 0.75, "Nuke"},
      {"Host Bypass", 1., "on"},
  };
  for (const Case& c : typed)
  {
    const auto value = P().valueFromText(Id(c.title), c.text);
    ASSERT_TRUE(value.has_value()) << c.title << " " << c.text;
    EXPECT_DOUBLE_EQ(*value, c.normalized) << c.title << " " << c.text;
  }
  for (const char* bad : {"", "-", "abc", "- 6"})
    EXPECT_EQ(P().valueFromText(Id("Drive"), bad), std::nullopt) << bad;
  EXPECT_EQ(P().valueFromText(Id("Ratio"), "7"), 1.) << "a choice number is clamped to its range";
  EXPECT_EQ(P().valueFromText(Id("Ratio"), "Many"), std::nullopt);
}

TEST_F(HostParameters, NormalizedValuesRoundTrip)
{
  for (const vsthost::ParameterInfo& info : P().parameters())
  {
    for (const ParamValue v : {0., 0.3, 0.5, 0.74, 1.})
    {
      ASSERT_EQ(P().setNormalized(info.id, v), kResultOk) << info.title;
      // Stepped parameters land on the nearest step: 0.3 with four steps is 1.2, so 1, so 0.25.
      // The others are not rounded: Input at 0.74 is 8.64 dB and stays so, although its step is
      // 0.1.
      const ParamValue expected = info.stepCount > 0 ? std::round(v * info.stepCount) / info.stepCount : v;
      EXPECT_DOUBLE_EQ(P().normalized(info.id), expected) << info.title << " at " << v;
      const ParamValue plain = P().controller()->normalizedParamToPlain(info.id, v);
      EXPECT_DOUBLE_EQ(P().controller()->plainParamToNormalized(info.id, plain), expected) << info.title;
    }
  }
}
