/*
 * Checks the arithmetic that turns a proposed window size into an allowed one, and a window size
 * into a draw scale. ConstrainEditorSize changes width and height in place and returns whether
 * they were acceptable as proposed, so the tests look at the result and at both numbers. The
 * rounding and platform-scale helpers are also tested alone, with infinities and NaN.
 */
#include "EditorSize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using skelvane::ConstrainEditorSize;

struct SizeCase
{
  int width, height;
  float platformScale;
  // The size after the call; the same as the proposal where acceptable is true.
  int wantWidth, wantHeight;
  bool acceptable;
};

class SizePolicy : public testing::TestWithParam<SizeCase>
{
};

TEST_P(SizePolicy, ClampsAndForcesTheAspect)
{
  const SizeCase& c = GetParam();
  // Copies, because ConstrainEditorSize writes to its arguments and the case is const.
  int width = c.width, height = c.height;
  EXPECT_EQ(ConstrainEditorSize(width, height, c.platformScale), c.acceptable);
  EXPECT_EQ(width, c.wantWidth) << c.width << " x " << c.height << " at " << c.platformScale;
  EXPECT_EQ(height, c.wantHeight) << c.width << " x " << c.height << " at " << c.platformScale;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// 2000 x 500 first becomes 1440 x 500; height 500 then allows 500 x 720 / 508 = 708.7, so the
// width is 709. 1000 x 1000 is too tall instead: the width stays and the height becomes 1000 x 508
// / 720 = 705.6, so 706.
INSTANTIATE_TEST_SUITE_P(
  Cases, SizePolicy,
  testing::Values(SizeCase{2000, 500, 1.f, 709, 500, false}, // clamped to 1440 x 500, then too wide
                  SizeCase{1000, 1000, 1.f, 1000, 706, false}, SizeCase{720, 508, 1.f, 720, 508, true},
                  SizeCase{1440, 1016, 1.f, 1440, 1016, true}, SizeCase{540, 381, 1.f, 540, 381, true},
                  SizeCase{1441, 1017, 1.f, 1440, 1016, false}, SizeCase{100, 50, 1.f, 540, 381, false},
                  SizeCase{900, 635, 1.f, 900, 635, true},
                  // One rounding away from the ratio on either side counts as the ratio.
                  SizeCase{715, 508, 1.f, 715, 504, false}, SizeCase{715, 504, 1.f, 715, 504, true},
                  SizeCase{714, 504, 1.f, 714, 504, true},
                  // The maximum follows a platform scale above 1, never one below.
                  SizeCase{2880, 2032, 2.f, 2880, 2032, true}, SizeCase{3000, 2200, 2.f, 2880, 2032, false},
                  SizeCase{2880, 2032, 0.5f, 1440, 1016, false}, SizeCase{1800, 1270, 1.25f, 1800, 1270, true},
                  // Scales a broken host may send count as 1 (not finite) or are held to 1..4.
                  SizeCase{2880, 2032, 0.f, 1440, 1016, false}, SizeCase{2880, 2032, -3.f, 1440, 1016, false},
                  SizeCase{2880, 2032, kNaN, 1440, 1016, false}, SizeCase{2880, 2032, kInf, 1440, 1016, false},
                  SizeCase{9000, 7000, 1e30f, 5760, 4064, false}));

// Constraining a constrained size changes nothing, whichever side the proposal missed the aspect on:
// every width from the minimum to the maximum, with heights below, at and above the ratio's.
TEST(SizePolicy, AConstrainedSizeIsAcceptedAsItStands)
{
  for (const float scale : {1.f, 1.5f, 2.f})
  {
    // The widest size allowed at this scale: 1440 at 1, 2160 at 1.5 and 2880 at 2.
    const int maxWidth = scale > 1.f ? skelvane::RoundToInt(skelvane::kMaxEditorWidth * scale) : skelvane::kMaxEditorWidth;
    for (int width = skelvane::kMinEditorWidth; width <= maxWidth; ++width)
    {
      const int ratioHeight = skelvane::RoundToInt(static_cast<float>(width) / skelvane::kEditorAspect);
      // An offset of 1 is about what rounding can cause and 4 is clearly off the ratio, so
      // accepted and corrected proposals both occur.
      for (const int height : {ratioHeight - 4, ratioHeight - 1, ratioHeight, ratioHeight + 1, ratioHeight + 4})
      {
        int w = width, h = height;
        ConstrainEditorSize(w, h, scale);
        int againW = w, againH = h;
        // If the second call still corrected the size, a host that proposes the corrected size
        // again could be answered with yet another one.
        ASSERT_TRUE(ConstrainEditorSize(againW, againH, scale)) << width << " x " << height << " gave " << w << " x " << h;
        ASSERT_EQ(againW, w) << width << " x " << height << " at " << scale;
        ASSERT_EQ(againH, h) << width << " x " << height << " at " << scale;
      }
    }
  }
}

TEST(SizeRounding, StaysInTheIntRange)
{
  EXPECT_EQ(skelvane::RoundToInt(2.5f), 3);
  EXPECT_EQ(skelvane::RoundToInt(-2.5f), -3);
  // As a float, 2147483647 becomes 2147483648, one past the int range. The expected value is the
  // largest float below that, 2^31 - 128.
  EXPECT_EQ(skelvane::RoundToInt(2147483647.f), 2147483520);
  EXPECT_EQ(skelvane::RoundToInt(1e30f), 2147483520);
  // The lower end needs no step inward, as -2^31 is exact both as a float and as an int.
  EXPECT_EQ(skelvane::RoundToInt(-1e30f), -2147483647 - 1);
  EXPECT_EQ(skelvane::RoundToInt(kInf), 2147483520);
  EXPECT_EQ(skelvane::RoundToInt(kNaN), 0);
  EXPECT_EQ(skelvane::TruncToInt(714.9f), 714);
  EXPECT_EQ(skelvane::TruncToInt(-1e30f), -2147483647 - 1);
  EXPECT_EQ(skelvane::TruncToInt(kNaN), 0);
}

TEST(PlatformScale, IsFiniteAndWithinOneToFour)
{
  EXPECT_EQ(skelvane::UsablePlatformScale(1.5f), 1.5f);
  EXPECT_EQ(skelvane::UsablePlatformScale(0.f), 1.f);
  EXPECT_EQ(skelvane::UsablePlatformScale(-2.f), 1.f);
  EXPECT_EQ(skelvane::UsablePlatformScale(1e9f), 4.f);
  EXPECT_EQ(skelvane::UsablePlatformScale(kNaN), 1.f);
  EXPECT_EQ(skelvane::UsablePlatformScale(-kInf), 1.f);
}

TEST(DrawScale, FitsTheSmallerSideAndNeedsAFinitePositiveValue)
{
  // Both sides agree here: 900 / 720 and 635 / 508 are 1.25.
  EXPECT_FLOAT_EQ(skelvane::DrawScaleForWindow(900, 635, 1.f), 635.f / 508.f);
  // The platform scale is divided out: 1080 / (720 x 1.5) = 1.
  EXPECT_FLOAT_EQ(skelvane::DrawScaleForWindow(1080, 762, 1.5f), 1.f);
  // The width alone would allow 1440 / 720 = 2, but the height allows 508 / 508 = 1.
  EXPECT_FLOAT_EQ(skelvane::DrawScaleForWindow(1440, 508, 1.f), 1.f);
  // A window without a size gives no usable scale, so the result has to pass IsUsableDrawScale
  // before it is drawn with.
  EXPECT_FALSE(skelvane::IsUsableDrawScale(skelvane::DrawScaleForWindow(0, 0, 1.f)));
  EXPECT_FALSE(skelvane::IsUsableDrawScale(kNaN));
  EXPECT_FALSE(skelvane::IsUsableDrawScale(kInf));
  EXPECT_FALSE(skelvane::IsUsableDrawScale(-1.f));
  EXPECT_TRUE(skelvane::IsUsableDrawScale(0.75f));
}
} // namespace
