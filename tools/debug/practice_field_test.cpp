// The practice field: the robot moves and fires by the arena's rules, the
// target stands still where the debugger says it is.
#include "tools/debug/practice_field.h"

#include <gtest/gtest.h>

namespace gearfray::debug {
namespace {

using namespace robots;

TEST(PracticeField, TheRobotDrivesByTheRulesAndTheTargetStandsStill) {
  PracticeField field;
  EXPECT_EQ(field.x(), kRobotStartX);
  EXPECT_EQ(field.y(), kRobotStartY);
  field.drive(90, kMaxSpeed);
  field.tick();
  EXPECT_EQ(field.speed(), kAccelerationPerTick);
  EXPECT_EQ(field.wanted_heading(), 90);
  EXPECT_EQ(field.wanted_speed(), kMaxSpeed);
  for (int i = 0; i < 20; ++i) field.tick();
  EXPECT_EQ(field.time(), 21);
  EXPECT_EQ(field.x(), kRobotStartX);
  EXPECT_GT(field.y(), kRobotStartY);
}

TEST(PracticeField, TheScannerFindsTheTargetAndShellsHurtIt) {
  PracticeField field;
  const Cell range = kTargetX - kRobotStartX;
  EXPECT_EQ(field.scan(0, 0), range);
  EXPECT_EQ(field.scan(180, kMaxScanWidth), 0);
  EXPECT_TRUE(field.fire(0, range));
  EXPECT_FALSE(field.fire(0, range)) << "reloading";
  EXPECT_EQ(field.shots_fired(), 1);
  EXPECT_EQ(field.shells_in_flight(), 1);
  for (int i = 0; i < range / kShellUnitsPerTick + 1; ++i) field.tick();
  EXPECT_EQ(field.shells_in_flight(), 0);
  EXPECT_EQ(field.target_damage(), kBlastNearDamage);
  EXPECT_EQ(field.damage(), 0);
}

}  // namespace
}  // namespace gearfray::debug
