/*
 * Plays the games from inside setup.folder: it keeps the current folder open as a descriptor,
 * changes into setup.folder, hands the settings and callbacks to the league's runner, then changes
 * back through the descriptor.
 */
#include "programs/challenge/duels.h"

#include <unistd.h>

#include <stdexcept>

#include "files/folder.h"
#include "programs/league/runner.h"

namespace gearfray::challenge {

bool play_duels(const std::vector<league::Game>& games, const DuelSetup& setup) {
  // The league's runner copies each game's robots from the current folder.
  const int back = files::open_folder(".");
  if (back < 0 || chdir(setup.folder.c_str()) != 0) {
    if (back >= 0) close(back);
    throw std::runtime_error("cannot enter " + setup.folder);
  }
  league::RunnerSetup runner;
  runner.jobs = setup.jobs;
  runner.fast_program = setup.fast_program;
  runner.files = setup.files;
  runner.conditions.matches = setup.matches;
  runner.finished = setup.finished;
  runner.failed = setup.failed;
  const league::RunEnd end = league::run_games(games, runner);
  // The return is attempted and the descriptor closed before the outcome is used; a failed return
  // throws even when every game was played.
  const bool returned = fchdir(back) == 0;
  close(back);
  if (!returned) throw std::runtime_error("cannot return to the play folder");
  return end == league::RunEnd::kAllPlayed;
}

}  // namespace gearfray::challenge
