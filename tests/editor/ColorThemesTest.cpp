/*
 * Checks the theme table against fixed names and colours, the accent given for an index outside
 * it, and the fitting of a track colour into a luma range. Table colours come from ThemeAccent,
 * which takes an index and an alpha. Track colours go through TrackColorAccent, whose empty result
 * means that the colour cannot be used.
 */
#include "ColorThemes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using iplug::igraphics::IColor;

TEST(ColorThemes, TableInOrder)
{
  const char* names[] = {"Green", "Red", "Orange", "Blue", "Purple", "DAW color"};
  const IColor colors[] = {{255, 21, 232, 121}, {255, 233, 21, 90}, {255, 255, 122, 0},
                           {255, 0, 184, 255},  {255, 134, 0, 255}, {255, 21, 232, 121}};
  for (int i = 0; i < skelvane::kNumColorThemes; ++i)
  {
    EXPECT_STREQ(skelvane::kColorThemes[i].name, names[i]);
    EXPECT_EQ(skelvane::ThemeAccent(i, 255), colors[i]) << i;
  }
}

TEST(ColorThemes, AnIndexOutsideTheTableIsGreen)
{
  // -2147483647 - 1 is the lowest int, spelled so because 2147483648 does not fit an int before
  // the minus applies.
  for (int index : {-1, 6, 1000, -2147483647 - 1})
    EXPECT_EQ(skelvane::ThemeAccent(index, 80), IColor(80, 21, 232, 121)) << index;
}

struct TrackCase
{
  int r, g, b;
  bool usable;
  IColor accent;
};

class TrackColor : public testing::TestWithParam<TrackCase>
{
};

TEST_P(TrackColor, IsBroughtIntoTheLumaRange)
{
  const TrackCase& c = GetParam();
  const auto accent = skelvane::TrackColorAccent(c.r, c.g, c.b, 255);
  // Ends the case on a mismatch, so the dereference below never meets an empty accent.
  ASSERT_EQ(accent.has_value(), c.usable) << c.r << "," << c.g << "," << c.b;
  if (c.usable)
  {
    EXPECT_EQ(*accent, c.accent) << c.r << "," << c.g << "," << c.b;
  }
}

// With luma 0.2126 R + 0.7152 G + 0.0722 B, blue 128 has 9.2. Lifting that to 47 takes a factor of
// about 5.1, which gives 651 and is cut to 255.
INSTANTIATE_TEST_SUITE_P(Cases, TrackColor,
                         testing::Values(TrackCase{20, 20, 20, true, {255, 47, 47, 47}},
                                         TrackCase{250, 250, 250, true, {255, 200, 200, 200}},
                                         TrackCase{51, 102, 204, true, {255, 51, 102, 204}}, // luma 98.5: as it is
                                         TrackCase{0, 0, 128, true, {255, 0, 0, 255}},     // the clamp cuts it
                                         TrackCase{1, 1, 1, true, {255, 47, 47, 47}},
                                         TrackCase{0, 0, 0, false, {}}, TrackCase{0, 0, 13, false, {}}, // luma 0.94
                                         TrackCase{255, 255, 255, true, {255, 200, 200, 200}},
                                         TrackCase{0, 0, 255, true, {255, 0, 0, 255}})); // luma 18.4, stays dark

TEST(TrackColor, KeepsTheAlphaAsked)
{
  EXPECT_EQ(skelvane::TrackColorAccent(51, 102, 204, 90)->A, 90);
}
} // namespace
