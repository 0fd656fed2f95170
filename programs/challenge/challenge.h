// gearfray challenge NAME: the robot NAME of the current folder against
// every rung of the ladder, a fixed number of seeded duels each, and how
// far up it gets.
//
//   challenge [--games N] [--matches N] [--seed N] [--jobs N] [--json] NAME
//   challenge --list
#ifndef GEARFRAY_PROGRAMS_CHALLENGE_CHALLENGE_H
#define GEARFRAY_PROGRAMS_CHALLENGE_CHALLENGE_H

#include <cstdint>
#include <string>
#include <vector>

#include "programs/league/results.h"
#include "programs/league/schedule.h"

namespace gearfray::challenge {

inline constexpr int kDuelsPerRung = 20;
// A duel is a set of matches, as the hub's match set plays them: the
// robots are told the match number and the total, their memory (keep,
// kept) goes from each match to the next and is empty at a duel's first,
// and the points of every match are summed. So a robot that learns shows
// it within a duel.
inline constexpr int kMatchesPerDuel = 3;
// A team rung and the robot each play as this many copies of themselves.
inline constexpr int kTeamCopies = 2;
// Every challenge plays the same duels unless told otherwise, so that two
// players' figures compare.
inline constexpr std::uint64_t kChallengeSeed = 1;

// The duels: `duels` against each rung, weakest first. Duel k of every
// rung has the same seed (the league's seed of game k), so each rung meets
// the robot in the same places; the robot is named first in the even
// duels and second in the odd ones. Against a rung of `teams` each side is
// kTeamCopies copies, the robot's named together (ROBOT ROBOT RUNG RUNG,
// then RUNG RUNG ROBOT ROBOT). Game numbers count from 1 over all.
std::vector<league::Game> challenge_games(const std::string& robot,
                                          const std::vector<std::string>& rungs, int duels,
                                          std::uint64_t seed,
                                          const std::vector<std::string>& teams = {});

// What the robot did against one rung.
struct RungResult {
  int rung = 0;  // from 1, the weakest
  std::string name;
  int duels = 0;   // played
  int wins = 0;    // the robot scored more than the rung
  int losses = 0;  // the rung scored more
  int points = 0;  // the robot's, summed over its copies and the matches
  int rung_points = 0;
  bool team = false;  // the rung plays as a team, and so does the robot
  bool operator==(const RungResult&) const = default;
};

// The robot beats a rung when it wins more than half the duels against it.
bool beats(const RungResult& result);

// Each rung's tally from the finished games, in ladder order; the games
// tell the rung and the robot apart by name (the robot's name in the games
// is `robot`). A side's points are those of all its copies: a team wins a
// duel together, whichever of its copies scored.
std::vector<RungResult> tally(const std::string& robot, const std::vector<std::string>& rungs,
                              const std::vector<league::GameResult>& results,
                              const std::vector<std::string>& teams = {});

// The highest rung the robot beats, from 1; 0 when it beats none.
int highest_beaten(const std::vector<RungResult>& table);

// How the duels were played, for the table's heading.
struct DuelTerms {
  int duels = kDuelsPerRung;  // a rung
  int matches = kMatchesPerDuel;  // a duel
  std::uint64_t seed = kChallengeSeed;
};

// The table for the terminal and the same as JSON. `shown` is the robot's
// name as the player gave it.
std::string table_text(const std::string& shown, const std::vector<RungResult>& table,
                       const DuelTerms& terms);
std::string table_json(const std::string& shown, const std::vector<RungResult>& table,
                       const DuelTerms& terms);

// The name the robot plays under: its own, unless a rung has it (in any
// letter case), for two robots of one name would play as a team.
std::string playing_name(const std::string& robot, const std::vector<std::string>& rungs);

int challenge_main(int argc, char** argv);

}  // namespace gearfray::challenge

#endif
