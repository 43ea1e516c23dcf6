/*
 * Checks how a press is judged to complete a double click from its button, time and position.
 * Press both answers and remembers, so each test starts with a fresh tracker and the order of its
 * calls matters. The table fixes the limits with a single pair per case; the tests after it follow
 * longer sequences.
 */
#include "ClickTracker.h"

#include <gtest/gtest.h>

namespace
{
struct PressCase
{
  const char* what;
  unsigned button;
  unsigned long timeMs;
  int x, y;
  bool isDouble;
};

// Each case is a second press after a left press at time 1000 and (100, 100).
class SecondPress : public testing::TestWithParam<PressCase>
{
};

TEST_P(SecondPress, MakesADoubleClickOnlyWithinTimeAndDistance)
{
  const PressCase& c = GetParam();
  iplug::ClickTracker clicks;
  ASSERT_FALSE(clicks.Press(1, 1000, 100, 100));
  EXPECT_EQ(clicks.Press(c.button, c.timeMs, c.x, c.y), c.isDouble) << c.what;
}

// Both limits are inclusive, and distance is taken per axis: (104, 96) is more than 5 px away in a
// straight line but still counts.
INSTANTIATE_TEST_SUITE_P(
  Cases, SecondPress,
  testing::Values(PressCase{"same place at once", 1, 1000, 100, 100, true},
                  PressCase{"400 ms later", 1, 1400, 100, 100, true},
                  PressCase{"401 ms later", 1, 1401, 100, 100, false},
                  PressCase{"4 px away on both axes", 1, 1200, 104, 96, true},
                  PressCase{"5 px away", 1, 1200, 105, 100, false},
                  PressCase{"5 px away vertically", 1, 1200, 100, 95, false},
                  PressCase{"another button", 3, 1100, 100, 100, false},
                  PressCase{"the clock went back", 1, 999, 100, 100, false}));

TEST(ClickTracker, AThirdPressStartsAfresh)
{
  iplug::ClickTracker clicks;
  EXPECT_FALSE(clicks.Press(1, 0, 5, 5));
  EXPECT_TRUE(clicks.Press(1, 100, 5, 5));
  EXPECT_FALSE(clicks.Press(1, 200, 5, 5));
  EXPECT_TRUE(clicks.Press(1, 300, 5, 5));
}

TEST(ClickTracker, AnotherButtonInBetweenBreaksThePair)
{
  iplug::ClickTracker clicks;
  EXPECT_FALSE(clicks.Press(1, 0, 5, 5));
  EXPECT_FALSE(clicks.Press(3, 50, 5, 5));
  // Only 100 ms after the first left press, but the right press has replaced it.
  EXPECT_FALSE(clicks.Press(1, 100, 5, 5));
  EXPECT_TRUE(clicks.Press(1, 150, 5, 5));
}

// X server time has 32 bits, while unsigned long may have 64, so the difference has to be taken
// modulo 2^32: 256 ms up to the wrap and 64 after it.
TEST(ClickTracker, ServerTimeWrapsAround)
{
  iplug::ClickTracker clicks;
  EXPECT_FALSE(clicks.Press(1, 0xFFFFFF00ul, 5, 5));
  EXPECT_TRUE(clicks.Press(1, 0x40ul, 5, 5)); // 320 ms later, across the wrap
}

TEST(ClickTracker, ResetForgetsThePress)
{
  iplug::ClickTracker clicks;
  EXPECT_FALSE(clicks.Press(1, 0, 5, 5));
  clicks.Reset();
  EXPECT_FALSE(clicks.Press(1, 10, 5, 5));
}
} // namespace
