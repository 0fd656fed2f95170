// What the world tells a robot's program of the second edition: the robot
// the last scan saw, the events (damage and bumps) and the team's queues,
// each in a small scripted situation on the field.
#include <gtest/gtest.h>

#include "world/world.h"

namespace gearfray::arena {
namespace {

// Each call to advance() is one tick, so the tests count ticks exactly with this loop.
void advance(World& world, int ticks) {
  for (int i = 0; i < ticks; ++i) world.advance();
}

// Both other robots lie due east of self, 100 and 300 units away, so a 5-degree scan east returns
// 100, the nearer one.
TEST(Sighting, TheLastScanRemembersTheRobotItSawAsItWasThen) {
  World world;
  const int self = world.add_robot(at_units(500, 500), 0);
  const int near = world.add_robot(at_units(600, 500), 90);
  const int far = world.add_robot(at_units(800, 500), 0);
  // The id is set by hand to 4, away from add_robot's index + 1, so that target_id() is shown to
  // report the seen robot's id and not its index.
  world.robot(near).id = 4;
  world.robot(near).speed = 30;
  RobotBody body(world, self);
  EXPECT_EQ(body.target_id(), -1) << "before any scan";
  EXPECT_EQ(body.scan(0, 5), 100);
  EXPECT_EQ(body.target_id(), 4) << "the nearest of the two in the sector";
  EXPECT_EQ(body.target_heading(), 90);
  EXPECT_EQ(body.target_speed(), 30);
  // What it saw stays as it was when it looked.
  world.robot(near).heading = 180;
  EXPECT_EQ(body.target_heading(), 90);
  // A scan that sees nobody forgets it.
  EXPECT_EQ(body.scan(180, 10), 0);
  EXPECT_EQ(body.target_id(), -1);
  EXPECT_EQ(body.target_heading(), -1);
  EXPECT_EQ(body.target_speed(), -1);
  // A destroyed robot is not seen: the one behind it is.
  world.robot(near).alive = false;
  body.scan(0, 5);
  EXPECT_EQ(body.target_id(), world.robot(far).id);
}

// The shell bursts at (600, 500), 10 units from the target, which puts the target in the middle
// blast band that world_test pins at 6 to 20 units.
TEST(Events, ABurstNearbyGivesTheTickAndTheDirectionTowardsIt) {
  World world;
  const int gunner = world.add_robot(at_units(500, 500), 0);
  const int target = world.add_robot(at_units(600, 510), 0);  // 10 units north of the burst
  RobotBody hit(world, target);
  RobotBody shooter(world, gunner);
  EXPECT_EQ(hit.hit_time(), -1);
  EXPECT_EQ(hit.hit_direction(), -1);
  ASSERT_TRUE(world.fire(gunner, 0, 100));
  advance(world, 3);
  EXPECT_EQ(hit.hit_time(), -1) << "still in the air";
  world.advance();  // bursts at the end of its fourth tick, tick 3
  EXPECT_EQ(world.robot(target).damage, kBlastMidDamage);
  EXPECT_EQ(hit.hit_time(), 3);
  // hit_time() keeps the tick the burst happened in, which is 3, while time() has already moved on
  // to 4 by the end of that advance().
  EXPECT_EQ(hit.time(), 4);
  // The burst lies straight below the target on the y axis, so the direction from the target
  // towards it is 270.
  EXPECT_EQ(hit.hit_direction(), 270) << "the burst was south of it";
  EXPECT_EQ(hit.bumped(), 0) << "a burst is no bump";
  // The gunner stands 100 units from its own burst, beyond the far band that ends at 40 units, so
  // its hit fields stay at -1.
  EXPECT_EQ(shooter.hit_time(), -1) << "100 units from its own burst";
}

// Each robot starts a few units from a wall or corner and is already at full speed, so the first
// tick reaches the wall; the last case, heading 30 into the east wall, reports 0, the wall's
// direction, and not its heading.
TEST(Events, AWallGivesTheDirectionOfTheWallAndABumpForOneTick) {
  const struct {
    int x, y, heading, direction;
  } cases[] = {{995, 500, 0, 0},     {500, 996, 90, 90},   {4, 500, 180, 180},
               {500, 3, 270, 270},   {996, 996, 45, 45},   {3, 3, 225, 225},
               {996, 500, 30, 0}};  // glancing into the east wall
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " heading " << c.heading);
    World world;
    const int robot = world.add_robot(at_units(c.x, c.y), c.heading);
    // Speed is set directly so the first tick already moves at full speed instead of accelerating
    // from 0.
    world.robot(robot).speed = 100;
    world.drive(robot, c.heading, 100);
    RobotBody body(world, robot);
    world.advance();
    ASSERT_EQ(world.robot(robot).damage, kCollisionDamage);
    EXPECT_EQ(body.hit_time(), 0);
    EXPECT_EQ(body.hit_direction(), c.direction);
    EXPECT_EQ(body.bumped(), 1);
    // bumped() reports only the last advance(), so it drops back to 0 here, while hit_time() keeps
    // the tick of the last damage.
    world.advance();  // stopped at the wall, it bumps no more
    EXPECT_EQ(body.bumped(), 0);
    EXPECT_EQ(body.hit_time(), 0);
  }
}

// The rammer starts at full speed 13 units behind the other robot, so the first tick brings them
// together.
TEST(Events, RobotsThatRunIntoEachOtherBothFeelIt) {
  World world;
  const int rammer = world.add_robot(at_units(500, 500), 0);
  const int rammed = world.add_robot(at_units(513, 500), 0);
  world.robot(rammer).speed = 100;
  world.drive(rammer, 0, 100);
  RobotBody one(world, rammer);
  RobotBody other(world, rammed);
  world.advance();
  ASSERT_EQ(world.robot(rammed).damage, kCollisionDamage);
  EXPECT_EQ(one.bumped(), 1);
  EXPECT_EQ(other.bumped(), 1);
  // Each one is told the direction towards the other: the rammer east (0), the rammed robot west
  // (180).
  EXPECT_EQ(one.hit_direction(), 0);
  EXPECT_EQ(other.hit_direction(), 180);
  EXPECT_EQ(one.hit_time(), 0);
  EXPECT_EQ(other.hit_time(), 0);
}

// a, b and d share a's team and c keeps the team add_robot gave it, so each send from a reaches
// two mates.
TEST(TeamTalk, NumbersReachTeamMatesOnlyOldestFirst) {
  World world;
  const int a = world.add_robot(at_units(200, 200), 0);
  const int b = world.add_robot(at_units(600, 200), 0);
  const int c = world.add_robot(at_units(200, 600), 0);
  const int d = world.add_robot(at_units(600, 600), 0);
  world.robot(b).team = world.robot(a).team;
  world.robot(d).team = world.robot(a).team;
  RobotBody sender(world, a);
  RobotBody mate(world, b);
  RobotBody stranger(world, c);
  RobotBody other_mate(world, d);
  EXPECT_EQ(sender.send(7), 2);
  EXPECT_EQ(sender.send(-1), 2);
  EXPECT_EQ(mate.send(9), 2);
  EXPECT_EQ(mate.receive(), 7);
  // A sent -1 reads the same as "nothing waiting"; only sender() can tell the two apart.
  EXPECT_EQ(mate.receive(), -1) << "the -1 that was sent";
  EXPECT_EQ(mate.receive(), -1) << "nothing left";
  EXPECT_EQ(sender.receive(), 9) << "a robot does not hear itself";
  EXPECT_EQ(sender.receive(), -1);
  // d's queue holds 7, -1 and 9 in the order they were sent, from both of its mates.
  EXPECT_EQ(other_mate.receive(), 7);
  EXPECT_EQ(other_mate.receive(), -1);
  EXPECT_EQ(other_mate.receive(), 9);
  EXPECT_EQ(stranger.receive(), -1) << "not of the team";
  EXPECT_EQ(stranger.send(5), 0) << "a team of one";
  // A destroyed mate is no longer reached.
  world.robot(d).alive = false;
  EXPECT_EQ(sender.send(1), 1);
  EXPECT_EQ(mate.receive(), 1);
}

// One value is sent for each of kTeamQueueSize + 3 slots, so the oldest three, 1 to 3, are dropped
// and 4 to kTeamQueueSize + 3 remain in order.
TEST(TeamTalk, AFullQueueDropsTheOldest) {
  World world;
  const int a = world.add_robot(at_units(200, 200), 0);
  const int b = world.add_robot(at_units(600, 600), 0);
  world.robot(b).team = world.robot(a).team;
  RobotBody sender(world, a);
  RobotBody mate(world, b);
  for (int value = 1; value <= kTeamQueueSize + 3; ++value) sender.send(value);
  for (int value = 4; value <= kTeamQueueSize + 3; ++value) EXPECT_EQ(mate.receive(), value);
  EXPECT_EQ(mate.receive(), -1);
}

// Damage set to kMaxDamage does not destroy the robot at once; the advance() that follows does,
// and the count of the living drops from 2 to 1.
TEST(Census, IdsAndTheCountOfTheLiving) {
  World world;
  const int a = world.add_robot(at_units(200, 200), 0);
  const int b = world.add_robot(at_units(600, 600), 0);
  RobotBody first(world, a);
  RobotBody second(world, b);
  EXPECT_EQ(first.id(), 1);
  EXPECT_EQ(second.id(), 2);
  EXPECT_EQ(first.alive(), 2);
  world.robot(b).damage = kMaxDamage;
  world.advance();
  EXPECT_EQ(first.alive(), 1);
}

}  // namespace
}  // namespace gearfray::arena
