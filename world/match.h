// One match: the robots that could be loaded are placed well apart on the
// field and play until at most one is left or the tick limit is reached.
// Each robot's id is its place on the command line (1..); the copies of one
// robot (its name given more than once) are a team, whose members can talk.
// Robots destroyed in the same tick outlive none of each other, and robots
// still on the field at the end outlive every robot destroyed before.
// Scoring by the second edition's rules: one point for every robot
// outlived. By the third: kOutlivedPoints for every robot outlived, a point
// for every kDamagePerPoint damage it dealt to robots of other teams and
// kDestroyedPoints for each of those it destroyed; at most kMaxMatchScore.
// The second edition's match ends when at most one robot is left, the
// third's when the robots left are all of one team (or none is left).
#ifndef GEARFRAY_WORLD_MATCH_H
#define GEARFRAY_WORLD_MATCH_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "world/controller.h"
#include "rules/random.h"
#include "world/world.h"

namespace gearfray::arena {

struct Entrant {
  std::string name;
  // Null when the robot could not be loaded: it takes no part, scores 0.
  std::unique_ptr<RobotController> controller;
  std::string problem;  // why it could not be loaded
};

// Start places for `count` robots, at least kStartMargin from the walls and
// kStartSeparation from each other, drawn from `random`.
std::vector<Point> start_positions(int count, Random& random);

// The most a robot can score in one match by the third edition's rules:
// every other robot outlived and destroyed, with all its damage dealt.
inline constexpr int kMaxMatchScore =
    (kMaxRobots - 1) * (kOutlivedPoints + kMaxDamage / kDamagePerPoint + kDestroyedPoints);
static_assert(kMaxMatchScore <= 32767, "a score is a signed 16-bit number in score.dat");

class Match {
 public:
  Match(std::vector<Entrant> entrants, std::uint64_t seed, int tick_limit = kTickLimit,
        int edition = kRulesEdition);

  // One tick: every robot still running its program takes its turn in
  // command-line order, then the world moves on.
  void tick();
  bool over() const;

  int entrant_count() const { return static_cast<int>(entrants_.size()); }
  const Entrant& entrant(int index) const { return entrants_[index]; }
  // The entrant's robot on the field, or nullptr when it takes no part.
  const Body* body(int index) const;
  // Its index in world(), -1 when it takes no part.
  int field_index(int index) const { return field_[index]; }
  const World& world() const { return world_; }
  World& world() { return world_; }
  int tick_limit() const { return tick_limit_; }
  int edition() const { return world_.edition(); }

  // What the entrant's program printed so far; empty when it takes no part.
  std::vector<PrintedValue> log(int index) const;

  // One score per entrant in command-line order, as the match stands now.
  std::vector<int> scores() const;
  // What each entrant did so far, in command-line order; all zero for one
  // that takes no part.
  std::vector<RobotStats> statistics() const;
  // Robots that take part, and of those the ones still on the field.
  int present_count() const;
  int left_count() const { return world_.alive_count(); }

 private:
  std::vector<Entrant> entrants_;
  std::vector<int> field_;
  World world_;
  int tick_limit_;
};

}  // namespace gearfray::arena

#endif
