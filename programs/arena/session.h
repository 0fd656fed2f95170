// One run of an arena program, from the command line to the files it
// leaves: read the match number, load the robots, choose the seed, and
// after play write the scores and the stop flag.
#ifndef GEARFRAY_PROGRAMS_ARENA_SESSION_H
#define GEARFRAY_PROGRAMS_ARENA_SESSION_H

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/edition.h"
#include "world/match.h"
#include "programs/arena/exchange.h"
#include "programs/arena/play.h"

namespace gearfray::arena {

struct LoadedRobot {
  std::unique_ptr<RobotController> controller;  // null when refused
  std::string problem;                          // why it was refused
};

// Loads the robot of that name from the current directory; `seed` gives
// its program's random numbers.
using RobotLoader = std::function<LoadedRobot(const std::string& robot_name, std::uint64_t seed)>;

struct SeedChoice {
  std::uint64_t base = 0;
  bool from_environment = false;
  std::string warning;  // GEARFRAY_SEED was set but held no whole number
};

// The base seed: GEARFRAY_SEED when it holds a whole number (0 to
// 18446744073709551615), else `clock`.
SeedChoice choose_seed(const char* environment_value, std::uint64_t clock);

// What the hub tells the run in its environment (files/exchange.h): which
// game of a tournament it is, and a match set's running totals before it.
struct HubNotes {
  std::optional<files::GameNumber> game;
  std::vector<int> totals;  // one per robot on the command line, or none
};
// From the two variables' values (null when unset); a value that does not
// read as the hub writes it says nothing.
HubNotes read_hub_notes(const char* game, const char* totals);

struct MatchSetup {
  std::optional<MatchNumber> match_number;  // from "message.dat"
  std::string title;  // "Match 3 of 10", "Round 1 of 3, game 2 of 4", or empty
  std::uint64_t base_seed = 0;
  std::uint64_t seed = 0;  // the match's own, from the base and the match number
  std::vector<Entrant> entrants;
};

// Reads "message.dat" and loads every named robot in command-line order;
// a robot that cannot be loaded is an entrant without a controller and
// with the reason, and so is every robot past kMaxRobots.
MatchSetup prepare(const std::vector<std::string>& names, const RobotLoader& loader,
              std::uint64_t base_seed);

// Writes "score.dat" and "message.dat"; the problems it met, for the
// operator (none when both were written).
std::vector<std::string> finish(const std::vector<int>& scores, bool halted);

// "Match 3 of 10", or "" when no match number was given.
std::string match_title(const std::optional<MatchNumber>& number);
// "Round 1 of 3, game 2 of 4".
std::string game_title(const files::GameNumber& game);

// The one line that `fast` prints at the end.
std::string result_line(const Match& match, const MatchSetup& setup, bool halted);

struct RunOutcome {
  bool halted = false;
  std::vector<int> scores;
  std::string replay;  // the replay's file name, empty when none was written
  // Lines for the operator once the terminal is back: robots that could
  // not be loaded, files that could not be written, and in fast mode the
  // result.
  std::vector<std::string> report;
};

// Where the match's replay goes: how many of the folder's replays to keep
// (0: record none; nullopt: keep all) and the time for its name.
struct ReplaySettings {
  std::optional<std::size_t> kept = 0;
  std::int64_t calendar_seconds = 0;
  std::string warning;  // GEARFRAY_REPLAYS_KEEP meant nothing
};

// The whole run: prepare, play on the screen (through `output`, at the
// speed the last match of the set left, with `sound` when there is one) or
// fast, then write "score.dat", "message.dat", the replay and
// "stats.json", also when play was halted. The hub's notes head the match
// with its tournament game and put the set's totals in the panel. The match
// plays by the rules edition `rules` chose; its warning, if any, goes into
// the report.
RunOutcome run(const std::vector<std::string>& names, const RobotLoader& loader,
               const SeedChoice& seed, bool on_screen, KeySource& keys, const Output& output,
               MatchSound* sound = nullptr, const ReplaySettings& replays = {},
               const HubNotes& hub = {}, const RulesChoice& rules = {});

}  // namespace gearfray::arena

#endif
