/*
 * Tests matches driven by scripted controllers. A Scripted controller calls a C++ function each
 * tick and exposes its tick count and state, so a script can end or fault its own program. Tests
 * change damage, positions or destruction directly in the world through field_index. They then
 * check the end conditions, turn order, seed determinism and the scores under both editions.
 */
#include "world/match.h"

#include <gtest/gtest.h>

#include <functional>

#include "rules/seed.h"

namespace gearfray::arena {
namespace {

// A robot whose program is a C++ function called once a tick.
class Scripted : public RobotController {
 public:
  using Script = std::function<void(RobotBody&, Scripted&)>;
  explicit Scripted(Script script) : script_(std::move(script)) {}
  void tick(RobotBody& body) override {
    // ticks counts how many turns Match gave this controller.
    ++ticks;
    script_(body, *this);
  }
  ProgramState state() const override { return state_value; }
  std::string fault() const override { return "stopped by the test"; }

  int ticks = 0;
  // The field is public so a script can change it during its turn. Match reads the state before
  // each turn, so the change takes effect from the next tick.
  ProgramState state_value = ProgramState::kRunning;

 private:
  Script script_;
};

// The default script does nothing, which gives a robot that just sits.
Entrant scripted(std::string name, Scripted::Script script = [](RobotBody&, Scripted&) {}) {
  return {std::move(name), std::make_unique<Scripted>(std::move(script)), {}};
}

Entrant absent(std::string name) { return {std::move(name), nullptr, "no robot file"}; }

// Turns, drives and fires at whatever its scanner finds, with its own
// random numbers: enough to make every rule play a part.
Entrant fighter(std::string name, std::uint64_t seed) {
  // A shared_ptr keeps the lambda copyable, which std::function requires, while every copy uses
  // the same random numbers.
  auto random = std::make_shared<Random>(seed);
  // direction lives in the mutable lambda, so the scan direction carries over from tick to tick.
  return scripted(std::move(name), [random, direction = 0](RobotBody& body, Scripted&) mutable {
    int distance = body.scan(direction, kMaxScanWidth);
    if (distance > 0) {
      body.fire(direction, distance);
      body.drive(direction, 40);
    } else {
      // When nothing is found, the scan steps on by twice kMaxScanWidth, and about one tick in
      // twenty the robot drives off in a random direction.
      direction = (direction + 2 * kMaxScanWidth) % kFullCircle;
      if (random->below(20) == 0) body.drive(random->below(kFullCircle), 100);
    }
  });
}

std::vector<Entrant> fighters(std::uint64_t seed, int count) {
  std::vector<Entrant> entrants;
  for (int place = 0; place < count; ++place) {
    // Each fighter has its own seed from robot_seed, and each has a different name, so no two
    // fighters form a team.
    entrants.push_back(fighter("R" + std::to_string(place), robot_seed(seed, place)));
  }
  return entrants;
}

// This ends only through over(), so it relies on the tick limit or on robots being destroyed.
void play(Match& match) {
  while (!match.over()) match.tick();
}

TEST(StartPositions, WellApartAndAwayFromTheWallsForEverySeed) {
  for (std::uint64_t seed = 0; seed < 300; ++seed) {
    Random random(seed);
    std::vector<Point> places = start_positions(kMaxRobots, random);
    ASSERT_EQ(places.size(), static_cast<std::size_t>(kMaxRobots));
    for (std::size_t a = 0; a < places.size(); ++a) {
      EXPECT_GE(places[a].x, kStartMargin * kSubunits);
      EXPECT_LE(places[a].x, (kFieldSize - 1 - kStartMargin) * kSubunits);
      EXPECT_GE(places[a].y, kStartMargin * kSubunits);
      EXPECT_LE(places[a].y, (kFieldSize - 1 - kStartMargin) * kSubunits);
      for (std::size_t b = a + 1; b < places.size(); ++b) {
        // The offsets are divided into whole units before squaring, so the separation is checked
        // in units.
        std::int64_t dx = (places[a].x - places[b].x) / kSubunits;
        std::int64_t dy = (places[a].y - places[b].y) / kSubunits;
        EXPECT_GE(dx * dx + dy * dy, kStartSeparation * kStartSeparation) << "seed " << seed;
      }
    }
  }
}

TEST(Match, SameSeedSameMatchOtherSeedOtherMatch) {
  auto final_state = [](std::uint64_t seed) {
    Match match(fighters(seed, kMaxRobots), seed);
    play(match);
    // The state holds the tick, then six values per robot. So index 4 is the first robot's damage,
    // and each later robot's damage is 6 further on.
    std::vector<std::int64_t> state{match.world().tick()};
    for (int i = 0; i < match.entrant_count(); ++i) {
      const Body* body = match.body(i);
      state.insert(state.end(), {body->at.x, body->at.y, body->heading, body->damage,
                                 body->destroyed_at, match.scores()[i]});
    }
    return state;
  };
  std::vector<std::int64_t> first = final_state(42);
  EXPECT_EQ(first, final_state(42));
  EXPECT_NE(first, final_state(43));
  // A final tick above 1 shows the match ran past its start.
  EXPECT_GT(first[0], 1) << "the match was played";
  std::int64_t damage = 0;
  for (std::size_t i = 4; i < first.size(); i += 6) damage += first[i];
  EXPECT_GT(damage, 0) << "the robots fought";
}

TEST(Match, RobotsThatCouldNotBeLoadedTakeNoPart) {
  std::vector<Entrant> entrants;
  entrants.push_back(absent("GHOST"));
  entrants.push_back(scripted("A"));
  entrants.push_back(scripted("B"));
  Match match(std::move(entrants), 7);
  // With GHOST not loaded, the world holds only A and B, so body(2) is B.
  EXPECT_EQ(match.body(0), nullptr);
  EXPECT_EQ(match.field_index(0), -1);
  ASSERT_NE(match.body(2), nullptr);
  EXPECT_EQ(match.world().robot_count(), 2);
  // A and B have different names, so they are of different teams and the match goes on.
  EXPECT_FALSE(match.over());
}

TEST(Match, TheSecondEditionEndsWhenOneRobotIsLeft) {
  std::vector<Entrant> entrants;
  entrants.push_back(scripted("A"));
  entrants.push_back(scripted("B"));
  entrants.push_back(scripted("C"));
  Match match(std::move(entrants), 7, kTickLimit, kRulesEditionSecond);
  // World index 0 is entrant A because every entrant was loaded. The test expects a robot at
  // kMaxDamage to be destroyed during the next tick.
  match.world().robot(0).damage = kMaxDamage;
  match.tick();
  EXPECT_FALSE(match.over());
  match.world().robot(2).damage = kMaxDamage;
  match.tick();
  EXPECT_TRUE(match.over());
  EXPECT_EQ(match.world().tick(), 2);
  // B outlived both A and C, and C outlived A.
  EXPECT_EQ(match.scores(), (std::vector<int>{0, 2, 1}));
  // over() is already true here, so this tick returns without advancing.
  match.tick();
  EXPECT_EQ(match.world().tick(), 2) << "an ended match stands still";
}

TEST(Match, EndsAtTheTickLimit) {
  std::vector<Entrant> entrants;
  entrants.push_back(scripted("A"));
  entrants.push_back(scripted("B"));
  Match match(std::move(entrants), 7, 50);
  for (int tick = 0; tick < 50; ++tick) {
    ASSERT_FALSE(match.over()) << tick;
    match.tick();
  }
  EXPECT_TRUE(match.over());
  // Nobody was destroyed, so a match that ends at the limit gives no points.
  EXPECT_EQ(match.scores(), (std::vector<int>{0, 0}));
}

TEST(Match, AMatchOfOneOrNoneIsOverAtOnce) {
  std::vector<Entrant> one;
  one.push_back(scripted("A"));
  one.push_back(absent("B"));
  Match match(std::move(one), 1);
  // With one robot on the field there is no rival, so the match is over before any tick.
  EXPECT_TRUE(match.over());
  EXPECT_EQ(match.scores(), (std::vector<int>{0, 0}));

  // With no entrants at all, the match is over and scores() is empty.
  Match none({}, 1);
  EXPECT_TRUE(none.over());
  EXPECT_TRUE(none.scores().empty());
}

TEST(Match, ProgramsRunInOrderAndStopWhenEndedOrFaulted) {
  std::vector<int> order;
  std::vector<Entrant> entrants;
  for (int place = 0; place < 3; ++place) {
    entrants.push_back(scripted("R" + std::to_string(place), [&order, place](RobotBody& body, Scripted& self) {
      order.push_back(place);
      // R1 faults during its second turn, when body.time() is 1. It still ran on that tick, so the
      // third round shows only 0 and 2.
      if (place == 1 && body.time() == 1) self.state_value = ProgramState::kFaulted;
    }));
  }
  Match match(std::move(entrants), 3);
  for (int tick = 0; tick < 3; ++tick) match.tick();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 2}));
  EXPECT_TRUE(match.body(1)->alive) << "a faulted robot stays on the field";
}

TEST(Match, ProgramsSenseAndActThroughTheirBodies) {
  std::vector<Entrant> entrants;
  entrants.push_back(scripted("MOVER", [](RobotBody& body, Scripted&) { body.drive(90, 100); }));
  entrants.push_back(scripted("SITTER"));
  Match match(std::move(entrants), 11);
  std::int64_t y = match.body(0)->at.y;
  match.tick();
  match.tick();
  EXPECT_EQ(match.body(0)->heading, 90);
  // Heading 90 moves the robot toward larger y, matching bearing's (0, 7) case of 90.
  EXPECT_GT(match.body(0)->at.y, y);
}

// Scoring: one point for every robot outlived.
struct ScoringCase {
  // The values are the tick at which each entrant was destroyed.
  std::vector<int> destroyed_at;  // -1: still on the field; -2: not loaded
  std::vector<int> scores;
};

class Scoring : public testing::TestWithParam<ScoringCase> {};

TEST_P(Scoring, OnePointForEveryRobotOutlivedInTheSecondEdition) {
  std::vector<Entrant> entrants;
  for (int when : GetParam().destroyed_at) {
    entrants.push_back(when == -2 ? absent("X") : scripted("X"));
  }
  Match match(std::move(entrants), 5, kTickLimit, kRulesEditionSecond);
  for (std::size_t i = 0; i < GetParam().destroyed_at.size(); ++i) {
    int when = GetParam().destroyed_at[i];
    // Robots are destroyed by setting alive and destroyed_at directly, without ticking. scores()
    // reads the state as it stands.
    if (when < 0) continue;
    Body& body = match.world().robot(match.field_index(static_cast<int>(i)));
    body.alive = false;
    body.destroyed_at = when;
  }
  EXPECT_EQ(match.scores(), GetParam().scores);
}

// Five placings: 30 outlives 10 and 20, the survivor outlives all four, 20 outlives 10, and 40
// outlives three. An entrant that was not loaded scores 0 and is never counted as outlived.
INSTANTIATE_TEST_SUITE_P(
    Cases, Scoring,
    testing::Values(ScoringCase{{-1, -1}, {0, 0}},                           // a draw at the limit
                    ScoringCase{{10, -1}, {0, 1}},                           // a plain win
                    ScoringCase{{30, 10, -1, 20, 40}, {2, 0, 4, 1, 3}},      // five placings
                    ScoringCase{{10, 10, -1}, {0, 0, 2}},                    // destroyed together
                    ScoringCase{{5, -1, -1}, {0, 1, 1}},                     // two survivors
                    ScoringCase{{-2, 7, -1}, {0, 0, 1}},                     // one not loaded
                    ScoringCase{{12, 12}, {0, 0}}));                         // both destroyed at once

// The third edition: a team's win, the quiet field's end and the scores.
TEST(ThirdEdition, AMatchEndsWhenOneTeamIsLeft) {
  std::vector<Entrant> entrants;
  // Hawk and HAWK share team 0 because names are compared regardless of letter case.
  entrants.push_back(scripted("Hawk"));
  entrants.push_back(scripted("B"));
  entrants.push_back(scripted("HAWK"));
  entrants.push_back(scripted("C"));
  Match match(std::move(entrants), 7);
  match.world().robot(match.field_index(1)).damage = kMaxDamage;
  match.tick();
  EXPECT_FALSE(match.over());
  match.world().robot(match.field_index(3)).damage = kMaxDamage;
  match.tick();
  EXPECT_TRUE(match.over()) << "two of one team are left";
  // Nobody fired, so only outlived points count. The two Hawks outlived B and C, and C outlived B.
  EXPECT_EQ(match.scores(), (std::vector<int>{2 * kOutlivedPoints, 0, 2 * kOutlivedPoints,
                                               kOutlivedPoints}));

  std::vector<Entrant> copies;
  copies.push_back(scripted("A"));
  copies.push_back(scripted("a"));
  // A and a are one team, so under the default rules the match is over before any tick.
  EXPECT_TRUE(Match(std::move(copies), 7).over()) << "a team alone has won at once";
  std::vector<Entrant> second;
  second.push_back(scripted("A"));
  second.push_back(scripted("A"));
  // The second edition counts living robots, not teams, so two copies still play.
  EXPECT_FALSE(Match(std::move(second), 7, kTickLimit, kRulesEditionSecond).over());
}

TEST(ThirdEdition, RobotsThatNeverFightAreDrainedToTheEnd) {
  std::vector<Entrant> entrants;
  entrants.push_back(scripted("A"));
  entrants.push_back(scripted("B"));
  entrants.push_back(scripted("C"));
  Match match(std::move(entrants), 7);
  match.world().robot(match.field_index(2)).damage = 10;
  play(match);
  // Nobody hurt anybody: the drain starts at kQuietTicks and takes a
  // robot with 10 damage in 90 drains, the others in 100.
  EXPECT_EQ(match.world().tick(), kQuietTicks + 99 * kDrainInterval + 1);
  EXPECT_EQ(match.body(2)->destroyed_at, kQuietTicks + 89 * kDrainInterval);
  EXPECT_EQ(match.left_count(), 0);
  // A and B are destroyed in the same last drain, so each outlives only C.
  EXPECT_EQ(match.scores(), (std::vector<int>{kOutlivedPoints, kOutlivedPoints, 0}));
}

TEST(ThirdEdition, ScoresCountRobotsOutlivedDamageDealtAndRobotsDestroyed) {
  // A fires its heaviest shell at B, 100 units east, until B is destroyed;
  // its first shell also catches its own mate M, 30 units beyond B.
  std::vector<Entrant> entrants;
  entrants.push_back(scripted("A", [](RobotBody& body, Scripted&) { body.fire(0, 100, 3); }));
  entrants.push_back(scripted("B"));
  entrants.push_back(scripted("C"));
  entrants.push_back(scripted("A"));
  Match match(std::move(entrants), 7);
  World& world = match.world();
  // Positions are set after construction, overriding the drawn start places.
  world.robot(match.field_index(0)).at = at_units(100, 100);
  world.robot(match.field_index(1)).at = at_units(200, 100);
  world.robot(match.field_index(2)).at = at_units(900, 900);
  world.robot(match.field_index(3)).at = at_units(230, 100);
  while (match.body(1)->alive) match.tick();
  // 16 a burst: B is destroyed by the seventh (96 + 4 of 16 count).
  EXPECT_EQ(world.rival_damage(0), 100);
  EXPECT_EQ(world.rivals_destroyed(0), 1);
  // damage_dealt also includes the damage done to the second A, its own teammate.
  EXPECT_GT(match.statistics()[0].damage_dealt, 100) << "its mate was hurt too";
  EXPECT_EQ(match.scores(),
            (std::vector<int>{kOutlivedPoints + 100 / kDamagePerPoint + kDestroyedPoints, 0,
                              kOutlivedPoints, kOutlivedPoints}));
}

TEST(ThirdEdition, OutlivedPointsByPlacing) {
  std::vector<Entrant> entrants;
  for (int place = 0; place < 5; ++place) entrants.push_back(scripted("R" + std::to_string(place)));
  Match match(std::move(entrants), 5);
  const int destroyed_at[] = {30, 10, -1, 20, 40};
  for (int i = 0; i < 5; ++i) {
    if (destroyed_at[i] < 0) continue;
    Body& body = match.world().robot(match.field_index(i));
    body.alive = false;
    body.destroyed_at = destroyed_at[i];
  }
  // These are the same placings as the second-edition case, scaled by kOutlivedPoints. Nobody
  // fired, so there are no damage or kill points.
  EXPECT_EQ(match.scores(), (std::vector<int>{2 * kOutlivedPoints, 0, 4 * kOutlivedPoints,
                                               kOutlivedPoints, 3 * kOutlivedPoints}));
}

}  // namespace
}  // namespace gearfray::arena
