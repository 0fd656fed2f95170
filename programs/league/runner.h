// Plays a list of games, up to `jobs` at once: in this process, one thread
// a job, each game with a world and machines of its own, or each game by
// `fast` in a process and scratch folder of its own. Both give the same
// results. A request to stop (SIGINT, SIGTERM or SIGHUP while run_games
// runs) ends it at once: the running games are halted and left out, every
// finished game has been handed on.
//
// To play games of your own (a challenge, a ladder):
//   RunnerSetup setup;
//   setup.jobs = 8;
//   setup.files = gather_robots();
//   PlayedGames played = play_games(games, setup, [](int done, int total) { ... });
//   played.results[i]: the result of games[i], or nullopt (played.errors[i] says why)
#ifndef GEARFRAY_PROGRAMS_LEAGUE_RUNNER_H
#define GEARFRAY_PROGRAMS_LEAGUE_RUNNER_H

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "programs/league/game.h"
#include "programs/league/results.h"
#include "programs/league/schedule.h"

namespace gearfray::league {

struct RunnerSetup {
  int jobs = 1;
  // Empty: the games are played in this process. Else the arena program
  // that plays each game in a process of its own.
  std::string fast_program;
  std::map<std::string, std::string> files;  // robot name to its file
  GameConditions conditions = conditions_from_environment();
  // Each finished game, in the order they finish. Both are called on the
  // thread that called run_games, one call at a time.
  std::function<void(const GameResult&)> finished;
  // Each game that could not be played, and why.
  std::function<void(const Game&, const std::string&)> failed;
  // Asked after each finished game: true stops the run as a signal does
  // (a results file that can no longer be written).
  std::function<bool()> should_stop;
};

enum class RunEnd { kAllPlayed, kStopped };

RunEnd run_games(const std::vector<Game>& games, const RunnerSetup& setup);

// What play_games gave, in the order of its games.
struct PlayedGames {
  RunEnd end = RunEnd::kAllPlayed;
  std::vector<std::optional<GameResult>> results;  // nullopt: not played
  std::vector<std::string> errors;                  // why not, else empty
};

// run_games that keeps the results in the order of `games`; `progress`
// (when given) is told the games finished so far, played or not, and how
// many there are, after each. setup.finished and setup.failed are called
// too.
PlayedGames play_games(const std::vector<Game>& games, const RunnerSetup& setup,
                       const std::function<void(int done, int total)>& progress = nullptr);

// The signal that stopped the last run_games (0: none stopped it).
int stopping_signal();

}  // namespace gearfray::league

#endif
