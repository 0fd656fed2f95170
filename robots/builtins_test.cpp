/*
 * Tests the built-ins against known values. These cover sine and cosine, scaled so that sin 90 is
 * 10000, at common angles, past a full turn and at the smallest Cell. They also cover atan2 over
 * every whole degree and at its axis and extreme cases, sqrt rounding down up to the largest Cell,
 * and name lookup in any letter case.
 */
#include "robots/builtins.h"

#include <gtest/gtest.h>

namespace gearfray::robots {
namespace {

TEST(Trigonometry, KnownAngles) {
  const struct {
    Cell degrees, sin, cos;
  } cases[] = {{0, 0, 10000},       {30, 5000, 8660},    {45, 7071, 7071},   {90, 10000, 0},
               {180, 0, -10000},    {270, -10000, 0},    {330, -5000, 8660}, {-90, -10000, 0},
               {360, 0, 10000},     {450, 10000, 0},     {-2147483647 - 1, robot_sin(232), robot_cos(232)}};
  for (const auto& c : cases) {
    EXPECT_EQ(robot_sin(c.degrees), c.sin) << c.degrees;
    EXPECT_EQ(robot_cos(c.degrees), c.cos) << c.degrees;
  }
}

TEST(Trigonometry, Atan2FindsEveryWholeDegree) {
  for (Cell d = 0; d < 360; ++d) {
    // Scaling by 50 keeps both values far from overflow while testing that every degree survives
    // the round trip.
    const Cell x = robot_cos(d) * 50;
    const Cell y = robot_sin(d) * 50;
    EXPECT_EQ(robot_atan2(y, x), d) << d;
  }
}

TEST(Trigonometry, Atan2EdgeCases) {
  EXPECT_EQ(robot_atan2(0, 0), 0);
  EXPECT_EQ(robot_atan2(0, 5), 0);
  EXPECT_EQ(robot_atan2(5, 0), 90);
  EXPECT_EQ(robot_atan2(0, -5), 180);
  EXPECT_EQ(robot_atan2(-5, 0), 270);
  EXPECT_EQ(robot_atan2(1, 1), 45);
  EXPECT_EQ(robot_atan2(-1, 1), 315);
  EXPECT_EQ(robot_atan2(-2147483647 - 1, -2147483647 - 1), 225);
  EXPECT_EQ(robot_atan2(2147483647, -2147483647 - 1), 135);
  // The nearest whole degree is 360, which normal_degrees turns into 0.
  EXPECT_EQ(robot_atan2(-1, 1000000), 0);  // 359.99994 rounds to 0, not 360
}

TEST(SquareRoot, RoundsDown) {
  const struct {
    Cell n, root;
  } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {3, 1}, {4, 2}, {99, 9}, {100, 10},
               {2147395599, 46339}, {2147395600, 46340}, {2147483647, 46340},
               {-2147483647 - 1, 0}};
  for (const auto& c : cases) EXPECT_EQ(robot_sqrt(c.n), c.root) << c.n;
}

TEST(Builtins, NamesAreFoundInAnyLetterCase) {
  EXPECT_EQ(find_builtin("scan"), Builtin::kScan);
  EXPECT_EQ(find_builtin("SCAN"), Builtin::kScan);
  EXPECT_EQ(find_builtin("Atan2"), Builtin::kAtan2);
  EXPECT_EQ(find_builtin("scanner"), Builtin::kCount);
  EXPECT_EQ(builtin_info(Builtin::kFire).arguments, 2);
  EXPECT_EQ(robot_abs(-2147483647 - 1), -2147483647 - 1);
  EXPECT_EQ(normal_degrees(-1), 359);
}

}  // namespace
}  // namespace gearfray::robots
