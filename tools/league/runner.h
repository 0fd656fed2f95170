// Plays a list of games, up to `jobs` at once, each in its own scratch
// folder. A request to stop (SIGINT, SIGTERM or SIGHUP while run_games
// runs) ends it at once: the running games are killed and left out, every
// finished game has been handed on.
#ifndef GEARFRAY_TOOLS_LEAGUE_RUNNER_H
#define GEARFRAY_TOOLS_LEAGUE_RUNNER_H

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/league/results.h"
#include "tools/league/schedule.h"

namespace gearfray::league {

struct RunnerSetup {
  int jobs = 1;
  std::string fast_program;
  std::map<std::string, std::string> files;  // robot name to its file
  // Each finished game, in the order they finish.
  std::function<void(const GameResult&)> finished;
  // Each game that could not be played, and why.
  std::function<void(const Game&, const std::string&)> failed;
};

enum class RunEnd { kAllPlayed, kStopped };

RunEnd run_games(const std::vector<Game>& games, const RunnerSetup& setup);

// The signal that stopped the last run_games (0: none stopped it).
int stopping_signal();

}  // namespace gearfray::league

#endif
