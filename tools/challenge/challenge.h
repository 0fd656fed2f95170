// gearfray challenge NAME: the robot NAME of the current folder against
// every rung of the ladder, a fixed number of seeded duels each, and how
// far up it gets.
//
//   challenge [--games N] [--seed N] [--jobs N] [--json] NAME
//   challenge --list
#ifndef GEARFRAY_TOOLS_CHALLENGE_CHALLENGE_H
#define GEARFRAY_TOOLS_CHALLENGE_CHALLENGE_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/league/results.h"
#include "tools/league/schedule.h"

namespace gearfray::challenge {

inline constexpr int kDuelsPerRung = 20;
// Every challenge plays the same duels unless told otherwise, so that two
// players' figures compare.
inline constexpr std::uint64_t kChallengeSeed = 1;

// The duels: `duels` against each rung, weakest first. Duel k of every
// rung has the same seed (the league's seed of game k), so each rung meets
// the robot in the same places; the robot is named first in the even
// duels and second in the odd ones. Game numbers count from 1 over all.
std::vector<league::Game> challenge_games(const std::string& robot,
                                          const std::vector<std::string>& rungs, int duels,
                                          std::uint64_t seed);

// What the robot did against one rung.
struct RungResult {
  int rung = 0;  // from 1, the weakest
  std::string name;
  int duels = 0;   // played
  int wins = 0;    // the robot scored more than the rung
  int losses = 0;  // the rung scored more
  int points = 0;  // the robot's, summed
  int rung_points = 0;
  bool operator==(const RungResult&) const = default;
};

// The robot beats a rung when it wins more than half the duels against it.
bool beats(const RungResult& result);

// Each rung's tally from the finished games, in ladder order; the games
// tell the rung and the robot apart by name (the robot's name in the games
// is `robot`).
std::vector<RungResult> tally(const std::string& robot, const std::vector<std::string>& rungs,
                              const std::vector<league::GameResult>& results);

// The highest rung the robot beats, from 1; 0 when it beats none.
int highest_beaten(const std::vector<RungResult>& table);

// The table for the terminal and the same as JSON. `shown` is the robot's
// name as the player gave it.
std::string table_text(const std::string& shown, const std::vector<RungResult>& table, int duels,
                       std::uint64_t seed);
std::string table_json(const std::string& shown, const std::vector<RungResult>& table, int duels,
                       std::uint64_t seed);

// The name the robot plays under: its own, unless a rung has it (in any
// letter case), for two robots of one name would play as a team.
std::string playing_name(const std::string& robot, const std::vector<std::string>& rungs);

int challenge_main(int argc, char** argv);

}  // namespace gearfray::challenge

#endif
