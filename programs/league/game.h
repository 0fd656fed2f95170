// One league game, played in one of two ways with the same result: in this
// process, with a world and machines of its own (play_game_here), or by
// the real arena program `fast` in a scratch folder of its own, which
// holds copies of the game's robots and the exchange files, so that games
// running at once never share a file and the play folder is never written.
#ifndef GEARFRAY_PROGRAMS_LEAGUE_GAME_H
#define GEARFRAY_PROGRAMS_LEAGUE_GAME_H

#include <sys/types.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/rac_format.h"
#include "programs/league/results.h"
#include "programs/league/schedule.h"

namespace gearfray::league {

// What every game of a run plays under, read from the environment once
// when the run starts and handed to each game, so that games played here
// and games played by `fast` play alike.
struct GameConditions {
  // GEARFRAY_RULES as the run was started with; nullopt when it is not
  // set. A game played by `fast` is given it, whatever its environment
  // says by then.
  std::optional<std::string> rules;
  // Each game is a set of this many matches, one after another as the
  // hub's match set plays them: match k of `matches` with the game's seed
  // as the base seed, the robots' memory (keep, kept) carried from each
  // match to the next and empty at the first, the points of every match
  // summed. 1 (the league's games) is one match from an empty memory.
  int matches = 1;
};

// The conditions of this process's environment.
GameConditions conditions_from_environment();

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
  // The match being played (from 1) of the game's set, and the points of
  // the matches before it, summed.
  int match = 1;
  int matches = 1;
  std::vector<int> points;
  std::string fast_program;
  GameConditions conditions;
};

// Makes the scratch folder, copies the robots (`files`: robot name to the
// file in the current folder) and message.dat into it, and starts
// `fast_program` there with GEARFRAY_SEED set to the game's seed, for the
// first match of the game's set. nullopt, with `error` said, when that
// fails; nothing is left behind then.
std::optional<RunningGame> start_game(const Game& game, const std::string& fast_program,
                                      const std::map<std::string, std::string>& files,
                                      const GameConditions& conditions, std::string& error);

// Whether the game's set has matches left after the one being played.
inline bool more_matches(const RunningGame& running) { return running.match < running.matches; }

// After a match that was not the set's last ended with `wait_status`: its
// points are added and the next match starts in the same scratch folder,
// where the arena program left the robots' memory. False, with `error`
// said, when the match did not finish or the next could not start; the
// scratch folder goes then.
bool start_next_match(RunningGame& running, int wait_status, std::string& error);

// After the set's last match ended with `wait_status`: the result, every
// match's points from score.dat summed, or nullopt with `error` said when
// the match did not finish (the program failed, was stopped or left no
// full score). The scratch folder goes.
std::optional<GameResult> finish_game(const RunningGame& running, int wait_status,
                                      std::string& error);

// Kills a game at once and removes its scratch folder.
void abandon_game(const RunningGame& running);

// The compiled robots of a run, each read and checked once, robot name to
// what loading its file gave (a refused file stays: its robot sits its
// games out with score 0, as it does in `fast`). Shared by every game: a
// loaded program is never written.
using LoadedRobots = std::map<std::string, robots::LoadResult>;

// Loads the robots that `games` name from their files (`files`: robot name
// to the file in the current folder); a robot without a file is left out.
LoadedRobots load_robots(const std::vector<Game>& games, const std::map<std::string, std::string>& files);

// Plays a game in this process as `fast` plays it in its scratch folder
// (each match of the set with the game's seed as the base seed, the robots
// from empty memory at the first), with its own world and machines, so
// that any number of games can play at once on threads. A robot's fault or
// endless loop costs that robot only. nullopt, with `error` said, when a robot of the game
// has no file, or when `stop` became true (it is looked at every
// kStopInterval ticks).
inline constexpr int kStopInterval = 64;
std::optional<GameResult> play_game_here(const Game& game, const LoadedRobots& robots,
                                         const GameConditions& conditions,
                                         const std::atomic<bool>* stop, std::string& error);

// start_game, the waits, start_next_match and finish_game in one.
std::optional<GameResult> play_game(const Game& game, const std::string& fast_program,
                                    const std::map<std::string, std::string>& files,
                                    const GameConditions& conditions, std::string& error);

}  // namespace gearfray::league

#endif
