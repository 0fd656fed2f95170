/*
 * Checks the built-in mathematics against known values: sin and cos at key angles, past a full
 * turn and at the smallest Cell. It also checks atan2 recovering every whole degree, sqrt rounding
 * down, and tan's values and poles. Shifts are tested for counts of every size and sign, along
 * with min, max and lookup of names in any letter case.
 */
#include "machine/builtins.h"

#include <gtest/gtest.h>

namespace gearfray::robots {
namespace {

TEST(Trigonometry, KnownAngles) {
  // The smallest Cell reduces to 232 degrees (-128 + 360), so its expected values are those of
  // 232.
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
    // Scaling by 50 keeps both coordinates within 500000, yet it is fine enough that atan2 rounds
    // back to exactly d.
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
  // At the smallest Cell both magnitudes are 2147483648 and equal, so 45 degrees reflects into the
  // third quadrant as 225.
  EXPECT_EQ(robot_atan2(-2147483647 - 1, -2147483647 - 1), 225);
  EXPECT_EQ(robot_atan2(2147483647, -2147483647 - 1), 135);
  EXPECT_EQ(robot_atan2(-1, 1000000), 0);  // 359.99994 rounds to 0, not 360
}

TEST(SquareRoot, RoundsDown) {
  const struct {
    Cell n, root;
  } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {3, 1}, {4, 2}, {99, 9}, {100, 10},
               {2147395599, 46339}, {2147395600, 46340}, {2147483647, 46340},
               {-2147483647 - 1, 0}};
  // 46340 squared is 2147395600, the largest square a Cell holds, so every n from there to the
  // maximum gives 46340.
  for (const auto& c : cases) EXPECT_EQ(robot_sqrt(c.n), c.root) << c.n;
}

TEST(Trigonometry, TangentIsHeldWithinTheWholeNumbers) {
  const struct {
    Cell degrees, tan;
  } cases[] = {{0, 0},          {1, 175},       {30, 5774},      {45, 10000},
               {60, 17321},     {89, 572900},   {90, 2147483647}, {91, -572900},
               {135, -10000},   {180, 0},       {225, 10000},    {269, 572900},
               {270, -2147483647}, {271, -572900}, {315, -10000}, {-45, -10000},
               {-90, -2147483647}, {450, 2147483647}, {-2147483647 - 1, robot_tan(232)}};
  // 90 and 450 normalize to the upward pole and give the largest value, while 270 and -90 give its
  // negation.
  for (const auto& c : cases) EXPECT_EQ(robot_tan(c.degrees), c.tan) << c.degrees;
  // Where both are exact, tan agrees with sin / cos to the last digit kept.
  for (Cell d = 0; d < 80; ++d)
    EXPECT_NEAR(robot_tan(d), robot_sin(d) * 10000.0 / robot_cos(d), 1 + robot_tan(d) / 900) << d;
}

TEST(MinAndMax, TakeTheSmallerAndTheLarger) {
  const struct {
    Cell a, b, min, max;
  } cases[] = {{1, 2, 1, 2},     {2, 1, 1, 2},   {-5, 5, -5, 5},   {7, 7, 7, 7},
               {-2147483647 - 1, 2147483647, -2147483647 - 1, 2147483647}};
  for (const auto& c : cases) {
    EXPECT_EQ(robot_min(c.a, c.b), c.min) << c.a << " " << c.b;
    EXPECT_EQ(robot_max(c.a, c.b), c.max) << c.a << " " << c.b;
  }
}

TEST(BitOperators, ShiftsHaveAResultForEveryCount) {
  // Counts below -31, kMin among them, shift the other way by 32 places. So -1 << kMin is -1 (an
  // arithmetic right shift), and -1 >> kMin is 0.
  constexpr Cell kMin = -2147483647 - 1;
  const struct {
    Cell a, n, left, right;
  } cases[] = {
      {1, 0, 1, 1},          {1, 1, 2, 0},           {1, 31, kMin, 0},      {1, 32, 0, 0},
      {3, 31, kMin, 0},      {-1, 31, kMin, -1},     {-8, 1, -16, -4},      {-7, 1, -14, -4},
      {-1, 32, 0, -1},       {-1, 100, 0, -1},       {5, 1000, 0, 0},       {kMin, 1, 0, -1073741824},
      {kMin, 31, 0, -1},     {0x40000000, 1, kMin, 0x20000000},
      {8, -1, 4, 16},        {8, -4, 0, 128},        {-8, -1, -4, -16},     {1, -31, 0, kMin},
      {1, -32, 0, 0},        {-1, -32, -1, 0},       {-1, kMin, -1, 0},     {1, kMin, 0, 0},
      {12345, 2147483647, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(robot_shift_left(c.a, c.n), c.left) << c.a << " << " << c.n;
    EXPECT_EQ(robot_shift_right(c.a, c.n), c.right) << c.a << " >> " << c.n;
  }
  EXPECT_EQ(robot_bit_and(12, 10), 8);
  EXPECT_EQ(robot_bit_or(12, 10), 14);
  EXPECT_EQ(robot_bit_xor(12, 10), 6);
  EXPECT_EQ(robot_bit_not(0), -1);
  EXPECT_EQ(robot_bit_not(kMin), 2147483647);
  EXPECT_EQ(robot_bit_and(-1, kMin), kMin);
}

TEST(Builtins, NamesAreFoundInAnyLetterCase) {
  EXPECT_EQ(find_builtin("scan"), Builtin::kScan);
  EXPECT_EQ(find_builtin("SCAN"), Builtin::kScan);
  EXPECT_EQ(find_builtin("Atan2"), Builtin::kAtan2);
  EXPECT_EQ(find_builtin("scanner"), Builtin::kCount);
  EXPECT_EQ(find_builtin("Target_Heading"), Builtin::kTargetHeading);
  EXPECT_EQ(find_builtin("print"), Builtin::kPrint);
  // Found by name alone, send is its one-value entry, the first in the table.
  EXPECT_EQ(builtin_info(Builtin::kSend).arguments, 1);
  EXPECT_EQ(builtin_info(Builtin::kMax).arguments, 2);
  EXPECT_EQ(builtin_info(Builtin::kFire).arguments, 2);
  // abs of the smallest Cell wraps back to itself.
  EXPECT_EQ(robot_abs(-2147483647 - 1), -2147483647 - 1);
  EXPECT_EQ(normal_degrees(-1), 359);
}

}  // namespace
}  // namespace gearfray::robots
