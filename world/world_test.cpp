/*
 * Checks World's rules one small situation at a time: acceleration and position, argument
 * clamping, second-edition turning, walls, ramming, shell flight and blast bands, reloading,
 * destruction, the scanner's arc, RobotBody's whole units, and the stats and events of a tick.
 * Each test builds a fresh World, places robots with add_robot, sets Body fields directly where a
 * situation needs them, steps advance() a counted number of ticks and compares exact integer
 * positions, speeds and damages. Exact equality is possible because every rule is integer
 * arithmetic.
 */
#include "world/world.h"

#include <gtest/gtest.h>

namespace gearfray::arena {
namespace {

// Degrees counted from east towards north; north is +y, as the wall cases near y 997 and the
// scanner's placements show.
constexpr int kEast = 0;
constexpr int kNorth = 90;
constexpr int kWest = 180;

void advance(World& world, int ticks) {
  for (int i = 0; i < ticks; ++i) world.advance();
}

// The expected x uses the speed after this tick's change, so the very first tick already moves, by
// one acceleration step's worth.
TEST(Motion, SpeedChangesByAtMostTheAccelerationEachTick) {
  World world;
  int robot = world.add_robot(at_units(100, 500), kEast);
  world.drive(robot, kEast, 100);
  std::int64_t expected_x = 100 * kSubunits;
  for (int tick = 1; tick <= 12; ++tick) {
    world.advance();
    int speed = std::min(100, tick * kAccelerationPerTick);
    EXPECT_EQ(world.robot(robot).speed, speed) << tick;
    expected_x += speed * kFullSpeedUnitsPerTick * kSubunits / kMaxSpeed;
    EXPECT_EQ(world.robot(robot).at.x, expected_x) << tick;
  }
  EXPECT_EQ(world.robot(robot).at.y, 500 * kSubunits);

  // Asking for speed 0 lowers the speed by one acceleration step, not straight to 0.
  world.drive(robot, kEast, 0);
  world.advance();
  EXPECT_EQ(world.robot(robot).speed, 100 - kAccelerationPerTick);
}

// -90 wraps to 270 and 405 to 45; 500 is clamped down to kMaxSpeed and -3 up to 0.
TEST(Motion, ArgumentsOutOfRangeAreBroughtIntoRange) {
  World world;
  int robot = world.add_robot(at_units(500, 500), kEast);
  world.drive(robot, -90, 500);
  EXPECT_EQ(world.robot(robot).wanted_heading, 270);
  EXPECT_EQ(world.robot(robot).wanted_speed, kMaxSpeed);
  world.drive(robot, 360 + 45, -3);
  EXPECT_EQ(world.robot(robot).wanted_heading, 45);
  EXPECT_EQ(world.robot(robot).wanted_speed, 0);
}

// In the second edition the heading does not change while the speed is above kTurnSpeedLimit; at
// or below it, the heading jumps to the wanted one within a single tick.
TEST(Motion, TheSecondEditionsRobotTurnsOnlyAtOrBelowTheTurningSpeed) {
  World world(kRulesEditionSecond);
  int robot = world.add_robot(at_units(100, 100), kEast);
  world.drive(robot, kEast, 100);
  advance(world, 10);
  ASSERT_EQ(world.robot(robot).speed, 100);

  world.drive(robot, kNorth, 100);
  advance(world, 5);
  EXPECT_EQ(world.robot(robot).heading, kEast) << "too fast to turn";

  world.drive(robot, kNorth, kTurnSpeedLimit);
  advance(world, 4);  // 90, 80, 70, 60
  EXPECT_EQ(world.robot(robot).heading, kEast);
  world.advance();  // 50
  EXPECT_EQ(world.robot(robot).heading, kNorth);
  std::int64_t y = world.robot(robot).at.y;
  world.advance();
  // The y change over one tick equals the full displacement at kTurnSpeedLimit, which shows the
  // robot now moves straight north.
  EXPECT_EQ(world.robot(robot).at.y - y, kTurnSpeedLimit * kFullSpeedUnitsPerTick * kSubunits / kMaxSpeed);
}

// A sixth step of 3 units from 997.5 would go past the field, so the robot stops exactly on the
// last position, kFieldSize - 1 units.
TEST(Walls, HittingAWallStopsTheRobotAndCostsDamage) {
  World world;
  int robot = world.add_robot(at_units(990, 500), kEast);
  world.drive(robot, kEast, 100);
  advance(world, 4);  // 0.5 + 1 + 1.5 + 2 units: 995
  EXPECT_EQ(world.robot(robot).damage, 0);
  world.advance();  // 2.5 more would be 997.5; then 3 more hits the wall
  world.advance();
  const Body& body = world.robot(robot);
  EXPECT_EQ(body.at.x, (kFieldSize - 1) * kSubunits);
  EXPECT_EQ(body.damage, kCollisionDamage);
  EXPECT_EQ(body.speed, 0);
  // Clearing the wanted speed stops the robot from pressing on into the wall, so the next five
  // ticks cost no more damage.
  EXPECT_EQ(body.wanted_speed, 0) << "it must drive again";
  advance(world, 5);
  EXPECT_EQ(world.robot(robot).damage, kCollisionDamage) << "standing at the wall costs nothing";
}

// Robots start near the west, north and south walls and in two opposite corners; after ten ticks
// each has paid exactly one collision and is inside the field on both axes.
TEST(Walls, EveryWallAndTheCorners) {
  struct Case {
    int x, y, heading;
  };
  for (Case c : {Case{2, 500, kWest}, Case{500, 997, kNorth}, Case{500, 1, 270},
                 Case{998, 998, 45}, Case{1, 1, 225}}) {
    World world;
    int robot = world.add_robot(at_units(c.x, c.y), c.heading);
    world.drive(robot, c.heading, 100);
    advance(world, 10);
    const Body& body = world.robot(robot);
    EXPECT_EQ(body.damage, kCollisionDamage) << c.x << "," << c.y;
    EXPECT_GE(body.at.x, 0);
    EXPECT_LE(body.at.x, (kFieldSize - 1) * kSubunits);
    EXPECT_GE(body.at.y, 0);
    EXPECT_LE(body.at.y, (kFieldSize - 1) * kSubunits);
  }
}

TEST(Collisions, RammingStopsTheRammerAndHurtsBoth) {
  World world;
  int rammer = world.add_robot(at_units(500, 500), kEast);
  int target = world.add_robot(at_units(520, 500), kWest);
  world.drive(rammer, kEast, 100);
  advance(world, 6);  // 0.5+1+1.5+2+2.5 = 7.5 units, then 3 more would leave 9.5
  EXPECT_EQ(world.robot(rammer).damage, kCollisionDamage);
  EXPECT_EQ(world.robot(target).damage, kCollisionDamage);
  EXPECT_EQ(world.robot(rammer).speed, 0);
  // 507500 is where five ticks left the rammer: the blocked sixth step is not taken at all, not
  // even in part, and the target, never driven, stays at 520.
  EXPECT_EQ(world.robot(rammer).at.x, 507500);
  EXPECT_EQ(world.robot(target).at.x, 520 * kSubunits);

  // Driving away is free.
  world.drive(rammer, kWest, 50);
  advance(world, 10);
  EXPECT_EQ(world.robot(rammer).damage, kCollisionDamage);
}

// The wreck 10 units ahead is destroyed by the first advance(); the mover then passes through its
// place and takes no damage.
TEST(Collisions, DestroyedRobotsAreNoObstacle) {
  World world;
  int mover = world.add_robot(at_units(500, 500), kEast);
  int wreck = world.add_robot(at_units(510, 500), kWest);
  world.robot(wreck).damage = kMaxDamage;
  world.advance();
  ASSERT_FALSE(world.robot(wreck).alive);
  world.drive(mover, kEast, 100);
  advance(world, 10);
  EXPECT_EQ(world.robot(mover).damage, 0);
  EXPECT_GT(world.robot(mover).at.x, 510 * kSubunits);
}

// A shell fired east from (100, 500) to burst 200 units away, next to a
// robot standing `offset` units north of the burst.
struct BurstCase {
  // Units north of the burst point.
  int offset;
  // The damage the robot is expected to take.
  int damage;
};

class ShellBurst : public testing::TestWithParam<BurstCase> {};

// After flight - 1 ticks the shell is one step short of its end; the last advance() moves it
// there, bursts it and removes it, and the advance() after that clears the burst list.
TEST_P(ShellBurst, DamageByNearness) {
  World world;
  int gunner = world.add_robot(at_units(100, 500), kEast);
  int target = world.add_robot(at_units(300, 500 + GetParam().offset), kWest);
  ASSERT_TRUE(world.fire(gunner, kEast, 200));
  int flight = 200 / kShellUnitsPerTick;
  advance(world, flight - 1);
  EXPECT_EQ(world.robot(target).damage, 0) << "still in the air";
  ASSERT_EQ(world.shells().size(), 1u);
  EXPECT_EQ(world.shells()[0].at.x, (300 - kShellUnitsPerTick) * kSubunits);
  world.advance();
  EXPECT_TRUE(world.shells().empty());
  ASSERT_EQ(world.bursts().size(), 1u);
  EXPECT_EQ(world.bursts()[0].at.x, 300 * kSubunits);
  EXPECT_EQ(world.robot(target).damage, GetParam().damage);
  EXPECT_EQ(world.robot(gunner).damage, 0);
  world.advance();
  EXPECT_TRUE(world.bursts().empty());
}

// The cases test each blast band from both edges: 0 to 5 units near, 6 to 20 mid, 21 to 40 far,
// and nothing at 41.
INSTANTIATE_TEST_SUITE_P(Radii, ShellBurst,
                         testing::Values(BurstCase{0, kBlastNearDamage}, BurstCase{5, kBlastNearDamage},
                                         BurstCase{6, kBlastMidDamage}, BurstCase{20, kBlastMidDamage},
                                         BurstCase{21, kBlastFarDamage}, BurstCase{40, kBlastFarDamage},
                                         BurstCase{41, 0}));

// A distance of 0 bursts on the gunner's own spot, giving it near damage; a distance of 5000 is
// cut to kMaxFireRange, as the shell's end point straight north shows.
TEST(Shells, AShellAtYourOwnFeetHurtsYouAndTheRangeIsCapped) {
  World world;
  int gunner = world.add_robot(at_units(500, 500), kEast);
  ASSERT_TRUE(world.fire(gunner, kNorth, 0));
  world.advance();
  EXPECT_EQ(world.robot(gunner).damage, kBlastNearDamage);

  World far;
  int sniper = far.add_robot(at_units(100, 100), kEast);
  ASSERT_TRUE(far.fire(sniper, kNorth, 5000));
  EXPECT_EQ(far.shells()[0].to.y, (100 + kMaxFireRange) * kSubunits);
  EXPECT_EQ(far.shells()[0].to.x, 100 * kSubunits);
}

// Fire fails on each of the ticks from 1 to kReloadTicks - 1 and works once kReloadTicks have
// passed; the first shell is still in the air at that point, so two shells are flying.
TEST(Shells, TheCannonReloadsBetweenShots) {
  World world;
  int gunner = world.add_robot(at_units(100, 500), kEast);
  ASSERT_TRUE(world.fire(gunner, kEast, kMaxFireRange));
  for (int tick = 1; tick < kReloadTicks; ++tick) {
    world.advance();
    EXPECT_FALSE(world.fire(gunner, kEast, kMaxFireRange)) << tick;
  }
  world.advance();
  EXPECT_TRUE(world.fire(gunner, kEast, kMaxFireRange));
  EXPECT_EQ(world.shells().size(), 2u);
}

// Destroyed in the first advance(), the gunner still has its shell fly all 300 units and give the
// target near damage.
TEST(Shells, AShellBurstsEvenAfterItsGunnerIsDestroyed) {
  World world;
  int gunner = world.add_robot(at_units(100, 500), kEast);
  int target = world.add_robot(at_units(400, 500), kWest);
  ASSERT_TRUE(world.fire(gunner, kEast, 300));
  world.robot(gunner).damage = kMaxDamage;
  advance(world, 300 / kShellUnitsPerTick);
  EXPECT_FALSE(world.robot(gunner).alive);
  EXPECT_EQ(world.robot(target).damage, kBlastNearDamage);
}

// The target starts one near blast short of kMaxDamage, plus one, so the blast destroys it and its
// damage stops at kMaxDamage.
TEST(Damage, ARobotIsDestroyedAtOneHundred) {
  World world;
  int gunner = world.add_robot(at_units(100, 500), kEast);
  int target = world.add_robot(at_units(200, 500), kWest);
  world.robot(target).damage = kMaxDamage - kBlastNearDamage + 1;
  world.drive(target, kWest, 100);
  ASSERT_TRUE(world.fire(gunner, kEast, 100));
  advance(world, 100 / kShellUnitsPerTick - 1);
  EXPECT_TRUE(world.robot(target).alive);
  // Driving west, the target stays within the near band.
  world.advance();  // the burst: the target had moved only 0.5+1+1.5+2 units
  const Body& body = world.robot(target);
  EXPECT_FALSE(body.alive);
  EXPECT_EQ(body.damage, kMaxDamage);
  // Ticks count from 0, so the burst happens in tick 100 / kShellUnitsPerTick - 1.
  EXPECT_EQ(body.destroyed_at, 100 / kShellUnitsPerTick - 1);
  EXPECT_EQ(world.alive_count(), 1);
  EXPECT_EQ(world.scan(gunner, kEast, kMaxScanWidth), 0) << "a destroyed robot is not seen";

  std::int64_t x = body.at.x;
  advance(world, 3);
  EXPECT_EQ(world.robot(target).at.x, x) << "a destroyed robot does not move";
  EXPECT_FALSE(world.fire(target, kEast, 100));
}

// One robot is 200 units away at 30 degrees and another 100 units away at 300 degrees, both placed
// by cosine and sine offsets. The width is taken on each side of the direction: 20 and 40 with
// width 10 reach 30, while 19 and 41 miss by one degree; -60 is read as 300. Width 90 is clamped
// to kMaxScanWidth, and the 0 it gives shows the clamped arc from 100 no longer reaches 30.
TEST(Scanner, SeesTheNearestRobotInsideItsArc) {
  World world;
  int scanner = world.add_robot(at_units(500, 500), kEast);
  // 200 units away at 30 degrees, 100 units away at 300 degrees.
  world.add_robot({500 * kSubunits + 173205, 500 * kSubunits + 100000}, kWest);
  world.add_robot({500 * kSubunits + 50000, 500 * kSubunits - 86603}, kWest);
  struct Case {
    int direction, width, distance;
  };
  for (Case c : {Case{30, 0, 200}, Case{20, 10, 200}, Case{40, 10, 200}, Case{19, 10, 0},
                 Case{41, 10, 0}, Case{100, 90, 0}, Case{300, 0, 100}, Case{310, 10, 100},
                 Case{-60, 1, 100}, Case{120, 10, 0}}) {
    EXPECT_EQ(world.scan(scanner, c.direction, c.width), c.distance)
        << "scan(" << c.direction << ", " << c.width << ")";
  }
}

// scan(355, 5) covers 350 to 360 and finds only the far robot; scan(0, 2) wraps across east over
// both and gives the nearer one; scan(5, 4) covers 1 to 9 and finds only the near robot.
TEST(Scanner, ArcWrapsAroundEastAndPicksTheNearer) {
  World world;
  int scanner = world.add_robot(at_units(500, 500), kEast);
  world.add_robot(at_units(800, 495), kWest);  // about 359 degrees, 300 units
  world.add_robot(at_units(650, 503), kWest);  // about 1 degree, 150 units
  EXPECT_EQ(world.scan(scanner, 355, 5), 300);
  EXPECT_EQ(world.scan(scanner, 0, 2), 150);
  EXPECT_EQ(world.scan(scanner, 5, 4), 150);
}

// 123999 subunits truncates to 123 units, and the heading 400 passed to add_robot becomes 40.
TEST(RobotBody, ReportsWholeUnitsAndTheTime) {
  World world;
  int robot = world.add_robot({123999, 456001}, 400);
  RobotBody body(world, robot);
  EXPECT_EQ(body.x(), 123);
  EXPECT_EQ(body.y(), 456);
  EXPECT_EQ(body.heading(), 40);
  EXPECT_EQ(body.time(), 0);
  advance(world, 3);
  EXPECT_EQ(body.time(), 3);
}

// The bystander stands 30 units from the burst, in the far band, so two robots are hit by one
// shell.
TEST(Statistics, ShotsHitsDamageAndTheKillGoToTheGunner) {
  World world;
  int gunner = world.add_robot(at_units(100, 500), kEast);
  int target = world.add_robot(at_units(300, 500), kEast);
  int bystander = world.add_robot(at_units(300, 530), kEast);  // within the far blast
  world.robot(target).damage = kMaxDamage - 5;
  ASSERT_TRUE(world.fire(gunner, kEast, 200));
  advance(world, 200 / kShellUnitsPerTick);
  const RobotStats& by = world.stats(gunner);
  EXPECT_EQ(by.shells_fired, 1);
  EXPECT_EQ(by.hits, 2);
  // 5 of the 10 near damage is left to take, and 3 from the far blast.
  EXPECT_EQ(by.damage_dealt, 5 + kBlastFarDamage);
  EXPECT_EQ(by.robots_destroyed, 1);
  EXPECT_EQ(world.stats(target).damage_taken, 5);
  EXPECT_EQ(world.stats(bystander).damage_taken, kBlastFarDamage);
  const TickEvents& events = world.events();
  EXPECT_EQ(events.destroyed, std::vector<int>{target});
  EXPECT_EQ(events.hurt, (std::vector<int>{target, bystander}));
  // The shot was fired before the first of these advances, so only an earlier tick's events count
  // it; events() covers the last tick alone.
  EXPECT_EQ(events.shells_fired, 0) << "the shot was in an earlier tick";
}

// A single tick brings the rammer into contact with the robot 8 units ahead; both are credited
// with the collision damage they dealt.
TEST(Statistics, CollisionsAndWallsCountAsTakenAndRammingAsDealt) {
  World world;
  int rammer = world.add_robot(at_units(100, 500), kEast);
  int rammed = world.add_robot(at_units(108, 500), kEast);
  world.drive(rammer, kEast, 100);
  world.advance();
  EXPECT_EQ(world.events().collisions, 1);
  EXPECT_EQ(world.stats(rammer).damage_dealt, kCollisionDamage);
  EXPECT_EQ(world.stats(rammed).damage_dealt, kCollisionDamage);
  EXPECT_EQ(world.stats(rammer).damage_taken, kCollisionDamage);
  EXPECT_EQ(world.stats(rammer).hits, 0) << "a hit is a shell's";

  // The waller is added part way through and hits the east wall in its first tick; a wall credits
  // no damage dealt, and the fire() called before this advance() is counted in this tick's events.
  int waller = world.add_robot(at_units(999, 100), kEast);
  world.drive(waller, kEast, 100);
  world.fire(waller, kNorth, 300);
  world.advance();
  EXPECT_EQ(world.events().collisions, 1);
  EXPECT_EQ(world.events().shells_fired, 1) << "fired between the two ticks";
  EXPECT_EQ(world.stats(waller).damage_taken, kCollisionDamage);
  EXPECT_EQ(world.stats(waller).damage_dealt, 0);
  world.advance();
  EXPECT_EQ(world.events().collisions, 0);
  EXPECT_EQ(world.events().shells_fired, 0);
}

}  // namespace
}  // namespace gearfray::arena
