// The third edition's world: shells by power, heard shots, pings, the
// feedback senses, turning by speed, messages and the quiet field's drain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "world/geometry.h"
#include "world/world.h"

namespace gearfray::arena {
namespace {

// Plays `ticks` ticks in a row; zero or a negative count plays none.
void advance(World& world, int ticks) {
  for (int i = 0; i < ticks; ++i) world.advance();
}

// Lets the robot fire again at once, whatever it fired before.
void ready(World& world, int robot) {
  // fire refuses a robot whose reload is above zero or whose shells in flight have reached
  // kMaxShellsInFlight, so clearing both lets a test fire again in the very next call.
  world.robot(robot).reload = 0;
  world.robot(robot).shells_in_flight = 0;
}

// Fires east `distance` units and waits for the burst.
void fire_and_burst(World& world, int robot, int distance, int power) {
  // The shell count is taken after the shot, and ticks are played until it drops below that, at
  // most 100 of them. A shell is removed in the tick it bursts, and bursts() is cleared at the
  // start of each tick, so afterwards bursts() holds only what burst in the last tick played.
  ASSERT_TRUE(world.fire(robot, 0, distance, power));
  const std::size_t before = world.shells().size();
  for (int tick = 0; tick < 100 && world.shells().size() >= before; ++tick) world.advance();
  ASSERT_LT(world.shells().size(), before) << "the shell never burst";
}

// The gunner sits at x 100 and fires 300 units east, so the burst lands at x 400 and the target
// sits `off` units east of it; `damage` is what the target should take.
struct BlastCase {
  int power;
  int off;  // units between the burst and the target
  int damage;
};

class PowerBlast : public testing::TestWithParam<BlastCase> {};

// Checks that the gunner, 300 units from its own burst, takes nothing, and that the burst records
// the power it was fired with.
TEST_P(PowerBlast, DamageByPowerAndNearness) {
  const BlastCase& c = GetParam();
  World world;
  const int gunner = world.add_robot(at_units(100, 500), 0);
  const int target = world.add_robot(at_units(400 + c.off, 500), 0);
  fire_and_burst(world, gunner, 300, c.power);
  EXPECT_EQ(world.robot(target).damage, c.damage);
  EXPECT_EQ(world.robot(gunner).damage, 0);
  EXPECT_EQ(world.bursts().at(0).power, c.power);
}

// Each pair of cases straddles one ring of a power's blast. For power 1 the damage falls from 8 to
// 4 between 4 and 5 units, from 4 to 2 between 10 and 11, and to 0 past 20. blast_damage compares
// with <=, so a target exactly on a radius still counts as inside it.
INSTANTIATE_TEST_SUITE_P(
    Edges, PowerBlast,
    testing::Values(BlastCase{1, 4, 8}, BlastCase{1, 5, 4}, BlastCase{1, 10, 4},
                    BlastCase{1, 11, 2}, BlastCase{1, 20, 2}, BlastCase{1, 21, 0},
                    BlastCase{2, 5, 10}, BlastCase{2, 6, 5}, BlastCase{2, 40, 3},
                    BlastCase{2, 41, 0}, BlastCase{3, 8, 16}, BlastCase{3, 9, 8},
                    BlastCase{3, 35, 8}, BlastCase{3, 36, 4}, BlastCase{3, 70, 4},
                    BlastCase{3, 71, 0}));

TEST(Powers, MorePowerMeansMoreDamageAWiderBlastAndALongerReload) {
  // Compares each power with the next one up and requires near damage, outer radius and reload to
  // rise strictly with power.
  for (int power = kMinFirePower; power < kMaxFirePower; ++power) {
    const rules::ShellPower& lighter = rules::shell_power(power);
    const rules::ShellPower& heavier = rules::shell_power(power + 1);
    EXPECT_LT(lighter.near_damage, heavier.near_damage) << power;
    EXPECT_LT(lighter.far_radius, heavier.far_radius) << power;
    EXPECT_LT(lighter.reload_ticks, heavier.reload_ticks) << power;
  }
}

// `asked` is the power passed to fire, and `reload` is the reload that power should leave. Powers
// 0 and 9 are clamped to 1 and 3, so they reload like those.
TEST(Powers, EachPowerReloadsForItsOwnTimeAndOutOfRangeIsClamped) {
  struct Case {
    int asked, reload;
  };
  // Reload drops by one at the end of each tick. After reload - 1 ticks it stands at 1 and fire
  // still refuses; one more tick brings it to 0 and the same shot is accepted.
  for (Case c : {Case{1, 12}, Case{2, kReloadTicks}, Case{3, 55}, Case{0, 12}, Case{9, 55}}) {
    World world;
    const int gunner = world.add_robot(at_units(100, 500), 0);
    ASSERT_TRUE(world.fire(gunner, 0, 650, c.asked));
    EXPECT_EQ(world.shells().at(0).power, std::clamp(c.asked, 1, 3));
    RobotBody body(world, gunner);
    EXPECT_EQ(body.reload(), c.reload);
    advance(world, c.reload - 1);
    EXPECT_EQ(body.reload(), 1);
    EXPECT_FALSE(body.fire(0, 650, c.asked)) << "still reloading";
    world.advance();
    EXPECT_EQ(body.reload(), 0);
    EXPECT_TRUE(body.fire(0, 650, c.asked)) << c.asked;
  }
}

TEST(Powers, TheSecondEditionFiresItsOneShellAtAnyPower) {
  // In the second edition fire replaces any asked power with kDefaultFirePower. So a power 3 shot
  // does only kBlastFarDamage at 30 units, and a power 1 shot reloads for kReloadTicks.
  World world(kRulesEditionSecond);
  const int gunner = world.add_robot(at_units(100, 500), 0);
  const int target = world.add_robot(at_units(400 + 30, 500), 0);
  fire_and_burst(world, gunner, 300, 3);
  EXPECT_EQ(world.robot(target).damage, kBlastFarDamage) << "30 off: power 3 would do 8";
  EXPECT_EQ(world.bursts().at(0).power, kDefaultFirePower);
  ready(world, gunner);
  ASSERT_TRUE(world.fire(gunner, 0, 300, 1));
  EXPECT_EQ(world.robot(gunner).reload, kReloadTicks);
}

// The error of every shot heard at `distance` units over many shots.
std::vector<int> heard_errors(int distance, std::uint64_t seed) {
  // Sides of 6 and 8 tenths of `distance` make a 3-4-5 triangle, so for these distances the
  // listener is exactly `distance` units from the gunner. `truth` is the direction from the
  // listener back to the gunner.
  World world(kRulesEdition, seed);
  const int gunner = world.add_robot(at_units(100, 100), 0);
  // Along a diagonal, so that the true direction is no multiple of 90.
  const int along = distance * 6 / 10, across = distance * 8 / 10;
  const int listener = world.add_robot(at_units(100 + along, 100 + across), 0);
  const int truth = bearing(-along, -across);
  std::vector<int> errors;
  // Each shot goes 50 units west, away from both robots. Its notice is delivered at the end of the
  // same tick and stamped with the tick it was fired in, which is tick() - 1 afterwards. Errors
  // above 180 are folded into the range -179..180.
  for (int shot = 0; shot < 400; ++shot) {
    ready(world, gunner);
    EXPECT_TRUE(world.fire(gunner, 180, 50, 1));  // well away from both
    world.advance();
    EXPECT_EQ(world.robot(listener).heard_tick, world.tick() - 1);
    int error = normal_degrees(world.robot(listener).heard_direction - truth);
    errors.push_back(error > 180 ? error - 360 : error);
  }
  return errors;
}

TEST(Hearing, TheErrorOfAHeardShotGrowsWithDistance) {
  struct Case {
    int distance, most;
  };
  // `most` is the widest error expected at each distance; the cases fit 3 degrees per 100 units.
  // At 30 units the integer arithmetic gives 0, so the heard direction is exact.
  for (Case c : {Case{30, 0}, Case{100, 3}, Case{500, 15}, Case{1000, 30}}) {
    std::set<int> seen;
    for (int error : heard_errors(c.distance, 7)) {
      EXPECT_LE(std::abs(error), c.most) << c.distance;
      seen.insert(error);
    }
    // The errors spread over the whole span, both ways.
    EXPECT_EQ(*seen.begin(), -c.most) << c.distance;
    EXPECT_EQ(*seen.rbegin(), c.most) << c.distance;
  }
  // heard_error mixes the world's seed into its key, so the same shots under another seed are
  // heard with other errors.
  EXPECT_NE(heard_errors(1000, 7), heard_errors(1000, 8)) << "the seed draws the errors";
}

// Both listeners are within 20 units, where the error rounds to 0, so exact directions can be
// checked. The dead robot and the gunner itself are skipped when notices are queued.
TEST(Hearing, EveryOtherLivingRobotHearsFromTheNextTick) {
  World world;
  const int gunner = world.add_robot(at_units(500, 500), 0);
  const int east = world.add_robot(at_units(510, 500), 0);  // 10 units: no error
  const int north = world.add_robot(at_units(500, 520), 0);
  const int dead = world.add_robot(at_units(490, 500), 0);
  world.robot(dead).alive = false;
  advance(world, 3);
  ASSERT_TRUE(world.fire(gunner, 270, 300, 2));
  RobotBody ear(world, east);
  // Notices queued by fire are applied only at the end of advance, so the senses still read -1
  // right after the shot.
  EXPECT_EQ(ear.heard(), -1) << "not in the tick it was fired";
  EXPECT_EQ(ear.heard_time(), -1);
  world.advance();
  EXPECT_EQ(ear.heard(), 180);
  EXPECT_EQ(ear.heard_time(), 3);
  EXPECT_EQ(world.robot(north).heard_direction, 270);
  EXPECT_EQ(world.robot(gunner).heard_tick, -1) << "a robot does not hear its own gun";
  EXPECT_EQ(world.robot(dead).heard_tick, -1);
}

// A scan north with width 5 finds the nearer of the two robots in line, 100 units away.
// target_damage then reads the damage stored by the scan, 37.
TEST(Pings, TheRobotAScanFindsFeelsItFromTheNextTick) {
  World world;
  const int scanner = world.add_robot(at_units(500, 500), 0);
  const int near = world.add_robot(at_units(500, 600), 0);
  const int far = world.add_robot(at_units(500, 800), 0);
  world.robot(near).damage = 37;
  RobotBody eye(world, scanner);
  EXPECT_EQ(eye.target_damage(), -1);
  advance(world, 5);
  EXPECT_EQ(eye.scan(90, 5), 100);
  EXPECT_EQ(eye.target_damage(), 37);
  RobotBody seen(world, near);
  EXPECT_EQ(seen.pinged_time(), -1);
  world.advance();
  // The found robot is told the direction from itself back to the scanner, south here, and the
  // tick of the scan, 5.
  EXPECT_EQ(seen.pinged(), 270);
  EXPECT_EQ(seen.pinged_time(), 5);
  EXPECT_EQ(world.robot(far).pinged_tick, -1) << "only the robot the scan found";
  // A scan that finds nobody returns 0 and sets target_damage back to -1. It queues no ping, so
  // the earlier ping's tick stands.
  EXPECT_EQ(eye.scan(0, 5), 0);
  EXPECT_EQ(eye.target_damage(), -1);
  world.advance();
  EXPECT_EQ(seen.pinged_time(), 5) << "a scan that finds nobody pings nobody";
}

// shell_damage sums what the last burst added to other robots' damage. Here that is 10 to a plus 5
// to b, the same values as the power 2 cases of PowerBlast.
TEST(Feedback, ShellDamageIsWhatTheLastBurstDidToOthers) {
  World world;
  const int gunner = world.add_robot(at_units(100, 500), 0);
  const int a = world.add_robot(at_units(405, 500), 0);  // 5 off the burst: 10
  const int b = world.add_robot(at_units(400, 520), 0);  // 20 off: 5
  RobotBody body(world, gunner);
  EXPECT_EQ(body.shell_damage(), 0);
  EXPECT_EQ(body.shell_time(), -1);
  fire_and_burst(world, gunner, 300, 2);
  EXPECT_EQ(body.shell_damage(), 15);
  EXPECT_EQ(body.shell_time(), world.tick() - 1);
  ready(world, gunner);
  // At its own feet: it hurts itself, which is no damage to others.
  fire_and_burst(world, gunner, 0, 2);
  EXPECT_EQ(body.shell_damage(), 0);
  EXPECT_EQ(world.robot(gunner).damage, kBlastNearDamage);
  // Damage beyond the maximum is no damage.
  world.robot(a).damage = kMaxDamage - 4;
  ready(world, gunner);
  fire_and_burst(world, gunner, 300, 2);
  EXPECT_EQ(body.shell_damage(), 4 + 5);
  EXPECT_EQ(world.robot(b).damage, 10);
}

TEST(Feedback, DiedGivesTheMostRecentlyDestroyedRobot) {
  World world;
  const int one = world.add_robot(at_units(100, 100), 0);
  const int two = world.add_robot(at_units(900, 900), 0);
  world.add_robot(at_units(100, 900), 0);
  // Robot index 2 watches. Ids are indices plus one, so `two` (index 1) is reported as 2 and `one`
  // (index 0) as 1.
  RobotBody body(world, 2);
  EXPECT_EQ(body.died(), -1);
  EXPECT_EQ(body.died_time(), -1);
  advance(world, 4);
  // Damage at the maximum is turned into a destruction by the next advance, stamped with that
  // tick, here 4; the second robot falls at tick 6.
  world.robot(two).damage = kMaxDamage;
  world.advance();
  EXPECT_EQ(body.died(), 2);
  EXPECT_EQ(body.died_time(), 4);
  world.advance();
  world.robot(one).damage = kMaxDamage;
  world.advance();
  EXPECT_EQ(body.died(), 1);
  EXPECT_EQ(body.died_time(), 6);
}

struct TurnCase {
  int speed;
  int wanted;
  int heading;  // after one tick, from 0
};

class Turning : public testing::TestWithParam<TurnCase> {};

// Setting speed equal to the wanted speed keeps acceleration from changing it, so turn works with
// exactly c.speed. The expected headings follow 45 - 36 * speed / 100 in integer arithmetic: speed
// 60 gives 45 - 21 = 24.
TEST_P(Turning, TheRateShrinksAsTheSpeedGrows) {
  const TurnCase& c = GetParam();
  World world;
  const int robot = world.add_robot(at_units(500, 500), 0);
  world.robot(robot).speed = c.speed;
  world.drive(robot, c.wanted, c.speed);
  world.advance();
  EXPECT_EQ(world.robot(robot).heading, c.heading);
}

// For 300 the counter-clockwise change of 300 is over half a circle, so it becomes -60 and is
// clamped to -45, giving 315. For exactly 180 the change is not over half, so the robot turns
// counter-clockwise.
INSTANTIATE_TEST_SUITE_P(
    Rates, Turning,
    testing::Values(TurnCase{0, 90, 45}, TurnCase{0, 30, 30},       // at rest, at most 45
                    TurnCase{0, 300, 315},                          // the short way round
                    TurnCase{0, 180, 45},                           // half round: counter-clockwise
                    TurnCase{50, 90, 27}, TurnCase{60, 90, 24},     // 45 - 36 * speed / 100
                    TurnCase{100, 90, 9}, TurnCase{100, 270, 351},  // at full speed, 9
                    TurnCase{100, 5, 5}));

TEST(Turning, AFastRobotGoesRoundACurve) {
  World world;
  const int robot = world.add_robot(at_units(500, 500), 0);
  world.robot(robot).speed = 100;
  world.drive(robot, 180, 100);
  for (int tick = 1; tick <= 20; ++tick) {
    world.advance();
    // At full speed the rate is 9, so the heading reaches 180 at tick 20. Headings between 0 and
    // 180 carry the robot towards larger y.
    EXPECT_EQ(world.robot(robot).heading, std::min(180, 9 * tick)) << tick;
  }
  EXPECT_GT(world.robot(robot).at.y, 500 * kSubunits + 50 * kSubunits) << "it curved north";
}

TEST(Messages, OneToFourValuesWithTheirSender) {
  World world;
  const int a = world.add_robot(at_units(100, 100), 0);
  const int b = world.add_robot(at_units(500, 500), 0);
  const int rival = world.add_robot(at_units(900, 900), 0);
  // Every robot starts on a team of its own index, so a and b share a team only because the test
  // sets it; rival stays apart.
  world.robot(b).team = world.robot(a).team;
  RobotBody mate(world, b);
  EXPECT_EQ(mate.sender(), -1);
  EXPECT_EQ(mate.message(1), -1);
  const int four[] = {7, -8, 9, 10, 11};
  // send_message returns how many robots received the message, here only b. Past the fourth value,
  // the values are dropped.
  EXPECT_EQ(world.send_message(a, four, 5), 1) << "more than four are cut";
  const int two[] = {3, 4};
  EXPECT_EQ(world.send_message(a, two, 2), 1);
  EXPECT_EQ(world.send(a, 6), 1);

  // receive returns the message's first value and keeps the whole message for sender and message.
  // message(i) counts from 1, gives 0 past the message's own count, and gives -1 once a receive
  // has found nothing.
  EXPECT_EQ(mate.receive(), 7);
  EXPECT_EQ(mate.sender(), 1);
  EXPECT_EQ(mate.message(1), 7);
  EXPECT_EQ(mate.message(2), -8);
  EXPECT_EQ(mate.message(4), 10);
  EXPECT_EQ(mate.message(5), 0);
  EXPECT_EQ(mate.receive(), 3);
  EXPECT_EQ(mate.message(2), 4);
  EXPECT_EQ(mate.message(3), 0) << "past its last value";
  EXPECT_EQ(mate.receive(), 6);
  EXPECT_EQ(mate.message(1), 6);
  EXPECT_EQ(mate.receive(), -1);
  EXPECT_EQ(mate.sender(), -1) << "none taken";
  EXPECT_EQ(mate.message(1), -1);
  EXPECT_EQ(world.robot(rival).inbox.size(), 0u);

  // teammate looks robots up by id and skips the asking robot's own entry, so asking about itself,
  // about a rival or about an unknown id all give 0.
  EXPECT_EQ(mate.teammate(1), 1);
  EXPECT_EQ(mate.teammate(2), 0) << "itself";
  EXPECT_EQ(mate.teammate(3), 0);
  EXPECT_EQ(mate.teammate(-1), 0);
  EXPECT_EQ(mate.teammate(99), 0);
}

TEST(Stalemate, AQuietFieldDrainsEveryRobotUntilOneIsHurtAgain) {
  World world;
  const int gunner = world.add_robot(at_units(100, 500), 0);
  const int target = world.add_robot(at_units(400, 500), 0);
  // After kQuietTicks ticks without a fight nothing has drained yet. The next advance runs at tick
  // kQuietTicks, the first drain tick, and each kDrainInterval ticks after it drains again, so
  // three more intervals give four drains in all.
  advance(world, kQuietTicks);
  EXPECT_EQ(world.robot(gunner).damage, 0);
  world.advance();  // tick 400 drains
  EXPECT_EQ(world.robot(gunner).damage, kDrainDamage);
  EXPECT_EQ(world.robot(target).damage, kDrainDamage);
  EXPECT_EQ(world.stats(target).damage_taken, kDrainDamage);
  advance(world, 3 * kDrainInterval);
  EXPECT_EQ(world.robot(target).damage, 4 * kDrainDamage);
  // drain adds damage directly instead of calling hurt. So it queues no hurt event, sets no hit
  // direction and does not count as a fight.
  EXPECT_TRUE(world.events().hurt.empty()) << "the drain is no hit to flash";
  EXPECT_EQ(world.robot(target).hit_tick, -1);

  // A shell hit passes through hurt with the gunner as the attacker, which moves the last fight
  // tick and so pushes drain_from forward.
  fire_and_burst(world, gunner, 300, 1);  // a hit starts the quiet time again
  const int hit_at = world.tick() - 1;
  const int after_hit = world.robot(gunner).damage;
  EXPECT_EQ(world.drain_from(), hit_at + kQuietTicks);
  while (world.tick() < hit_at + kQuietTicks) world.advance();
  EXPECT_EQ(world.robot(gunner).damage, after_hit);
  world.advance();
  EXPECT_EQ(world.robot(gunner).damage, after_hit + kDrainDamage);
}

TEST(Stalemate, TheSecondEditionNeverDrains) {
  // advance calls drain only outside the second edition, so even three quiet spans leave the
  // robots untouched.
  World world(kRulesEditionSecond);
  const int robot = world.add_robot(at_units(100, 500), 0);
  world.add_robot(at_units(400, 500), 0);
  advance(world, 3 * kQuietTicks);
  EXPECT_EQ(world.robot(robot).damage, 0);
}

}  // namespace
}  // namespace gearfray::arena
