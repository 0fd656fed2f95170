// How the challenge's duels are played: the one place that hands them to
// the league's runner, so that a change in how the league plays its games
// is a change here alone.
#ifndef GEARFRAY_PROGRAMS_CHALLENGE_DUELS_H
#define GEARFRAY_PROGRAMS_CHALLENGE_DUELS_H

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "programs/league/results.h"
#include "programs/league/schedule.h"

namespace gearfray::challenge {

struct DuelSetup {
  int jobs = 1;
  // Each duel is a set of this many matches (see kMatchesPerDuel).
  int matches = 1;
  // Empty: the duels play on `jobs` threads of this process, as the league
  // plays its games; a path: each match of a duel is a run of that `fast`
  // program, the duel's matches one after another in one scratch folder.
  std::string fast_program;
  // The folder that holds the compiled robots, and robot name to its file
  // there.
  std::string folder;
  std::map<std::string, std::string> files;
  std::function<void(const league::GameResult&)> finished;
  std::function<void(const league::Game&, const std::string&)> failed;
};

// Plays every game, up to `jobs` at once; false when play was stopped (a
// signal) before every game was played.
bool play_duels(const std::vector<league::Game>& games, const DuelSetup& setup);

}  // namespace gearfray::challenge

#endif
