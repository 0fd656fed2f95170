// One league game played by the real arena program `fast` in a scratch
// folder of its own, which holds copies of the game's robots and the
// exchange files, so that games running at once never share a file and
// the play folder is never written.
#ifndef GEARFRAY_TOOLS_LEAGUE_GAME_H
#define GEARFRAY_TOOLS_LEAGUE_GAME_H

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/league/results.h"
#include "tools/league/schedule.h"

namespace gearfray::league {

// The compiled robots of the current folder (8.3 names ending in .rac, any
// letter case), robot name to file name, the robot name being the file
// name without its extension. Names holding blanks or control characters
// are left out (a plan line could not carry them); so are names that
// differ from another only in letter case, past the first.
std::map<std::string, std::string> gather_robots(std::vector<std::string>* left_out = nullptr);

// The folder of the companion programs: GEARFRAY_TOOLS when it is set and
// not empty, else the folder of this program.
std::string companion_folder();

// A game that is being played.
struct RunningGame {
  Game game;
  pid_t pid = -1;
  std::string scratch;
};

// Makes the scratch folder, copies the robots (`files`: robot name to the
// file in the current folder) and message.dat into it, and starts
// `fast_program` there with GEARFRAY_SEED set to the game's seed. nullopt,
// with `error` said, when that fails; nothing is left behind then.
std::optional<RunningGame> start_game(const Game& game, const std::string& fast_program,
                                      const std::map<std::string, std::string>& files,
                                      std::string& error);

// After the program ended with `wait_status`: the result from score.dat,
// or nullopt with `error` said when the game did not finish (the program
// failed, was stopped or left no full score). The scratch folder goes.
std::optional<GameResult> finish_game(const RunningGame& running, int wait_status,
                                      std::string& error);

// Kills a game at once and removes its scratch folder.
void abandon_game(const RunningGame& running);

// start_game, the wait and finish_game in one.
std::optional<GameResult> play_game(const Game& game, const std::string& fast_program,
                                    const std::map<std::string, std::string>& files,
                                    std::string& error);

}  // namespace gearfray::league

#endif
