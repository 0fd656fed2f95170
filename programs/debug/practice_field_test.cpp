// The practice field: the robot moves and fires by the arena's rules; the
// opponent stands still, drives in a square, circles, or is a robot.
#include "programs/debug/practice_field.h"

#include <gtest/gtest.h>

#include "lang/test_support.h"

namespace gearfray::debug {
namespace {

using namespace robots;

TEST(PracticeField, TheRobotDrivesByTheRulesAndTheTargetStandsStill) {
  PracticeField field;
  EXPECT_EQ(field.x(), kRobotStartX);
  EXPECT_EQ(field.y(), kRobotStartY);
  // Heading 90 is north, so y grows while x stays; after one tick the speed has risen by a single
  // step of acceleration, though the wanted speed is already the maximum.
  field.drive(90, kMaxSpeed);
  field.tick();
  EXPECT_EQ(field.speed(), kAccelerationPerTick);
  EXPECT_EQ(field.wanted_heading(), 90);
  EXPECT_EQ(field.wanted_speed(), kMaxSpeed);
  for (int i = 0; i < 20; ++i) field.tick();
  // The field's clock counts every tick: one, then twenty more.
  EXPECT_EQ(field.time(), 21);
  EXPECT_EQ(field.x(), kRobotStartX);
  EXPECT_GT(field.y(), kRobotStartY);
}

TEST(PracticeField, TheScannerFindsTheTargetAndShellsHurtIt) {
  PracticeField field;
  const Cell range = kTargetX - kRobotStartX;
  // Straight east with no width finds the target at its distance; west with the widest scan finds
  // nothing, which reads as 0.
  EXPECT_EQ(field.scan(0, 0), range);
  EXPECT_EQ(field.scan(180, kMaxScanWidth), 0);
  EXPECT_TRUE(field.fire(0, range));
  EXPECT_FALSE(field.fire(0, range)) << "reloading";
  EXPECT_EQ(field.shots_fired(), 1);
  EXPECT_EQ(field.shells_in_flight(), 1);
  // Enough ticks for the shell to fly the whole range, plus one; by then it has landed on the
  // target.
  for (int i = 0; i < range / kShellUnitsPerTick + 1; ++i) field.tick();
  EXPECT_EQ(field.shells_in_flight(), 0);
  EXPECT_EQ(field.opponent_damage(), kBlastNearDamage);
  EXPECT_EQ(field.damage(), 0);
}

TEST(PracticeField, TargetsThatDriveKeepToTheirPaths) {
  PracticeField square(Opponent{Opponent::kSquare, nullptr, ""});
  // Each side lasts kSquareSideTicks ticks: east first, then north, then round the other two sides
  // back to within 15 units of the start.
  for (int i = 0; i < kSquareSideTicks; ++i) square.tick();
  EXPECT_GT(square.target_x(), kTargetX) << "east first";
  EXPECT_EQ(square.target_y(), kTargetY);
  for (int i = 0; i < kSquareSideTicks; ++i) square.tick();
  EXPECT_GT(square.target_y(), kTargetY) << "then north";
  for (int i = 0; i < 2 * kSquareSideTicks; ++i) square.tick();
  EXPECT_NEAR(square.target_x(), kTargetX, 15) << "round the square and back";
  EXPECT_NEAR(square.target_y(), kTargetY, 15);
  EXPECT_EQ(square.x(), kRobotStartX) << "the robot is not moved";

  PracticeField circle(Opponent{Opponent::kCircle, nullptr, ""});
  // One lap is kFullCircle / kCircleTurnPerTick ticks; going more than 30 units off the starting
  // row shows the target turned rather than drove straight.
  const int lap = kFullCircle / kCircleTurnPerTick;
  int farthest = 0;
  for (int i = 0; i < lap; ++i) {
    circle.tick();
    farthest = std::max(farthest, std::abs(circle.target_y() - kTargetY));
  }
  EXPECT_GT(farthest, 30) << "it went round, not along";
  EXPECT_NEAR(circle.target_x(), kTargetX, 15) << "and came back after a lap";
  EXPECT_NEAR(circle.target_y(), kTargetY, 15);
}

TEST(PracticeField, ARobotOpponentRunsItsProgramAndFiresBack) {
  // Drives north at 20 and fires west, toward the debugged robot, each tick it loops.
  auto gunner = testing::build(
      "func main() {\n"
      "    drive(90, 20);\n"
      "    while true { fire(180, 500); wait(1); }\n"
      "}\n");
  ASSERT_TRUE(gunner);
  PracticeField field(Opponent{Opponent::kRobot, gunner, "GUNNER"});
  EXPECT_EQ(field.opponent().describe(), "GUNNER");
  for (int i = 0; i < 120; ++i) field.tick();
  EXPECT_GT(field.target_y(), kTargetY) << "it drove north";
  EXPECT_GT(field.damage(), 0) << "its shells reach the robot";
  ASSERT_TRUE(field.opponent_robot());
  // After 120 ticks its machine must still be running, not stopped by a fault.
  EXPECT_NE(field.opponent_robot()->state(), RobotState::kFaulted);
}

}  // namespace
}  // namespace gearfray::debug
