// A league's results file: a first line that describes the league (its
// seed, games, size, field and starting ratings), then one JSON line per
// finished game, appended as each game ends, so that a stopped league
// keeps every finished game and can go on from them.
#ifndef GEARFRAY_PROGRAMS_LEAGUE_RESULTS_H
#define GEARFRAY_PROGRAMS_LEAGUE_RESULTS_H

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "programs/league/schedule.h"
#include "programs/league/standings.h"

namespace gearfray::league {

// What one game gave: each robot's points (the robots it outlived), in
// the order of game.robots.
struct GameResult {
  Game game;
  std::vector<int> points;
  bool operator==(const GameResult&) const = default;
};

// The version of the results file, in its league line: 2 writes every seed
// as a string of decimal digits, "seed":"S"; 1 wrote numbers. Both are read.
inline constexpr int kLeagueVersion = 2;

// {"game":N,"seed":"S","robots":[...],"points":[...]} on one line.
std::string result_line(const GameResult& result);
// nullopt for a line that is no game result (the league line, a line cut
// short by a stop, anything else).
std::optional<GameResult> parse_result_line(std::string_view line);

struct LeagueSetup {
  int version = kLeagueVersion;
  std::uint64_t seed = 0;
  int games_per_robot = 0;
  int size = 0;
  std::vector<std::string> robots;
  std::map<std::string, Standing> start;  // the ratings the league began from
  bool operator==(const LeagueSetup&) const = default;
};

// {"league":2,"seed":"S",...} on one line.
std::string setup_line(const LeagueSetup& setup);
std::optional<LeagueSetup> parse_setup_line(std::string_view line);

// A results file read back: its league line, if any, and every whole
// game line (later lines for a game already read are ignored).
struct ResultsFile {
  std::optional<LeagueSetup> setup;
  std::vector<GameResult> results;
};
ResultsFile read_results(std::string_view text);

// The same a line at a time, for a file read as a stream.
class ResultsCollector {
 public:
  // True when the line was taken (the league line, or a game's result not
  // seen before).
  bool add(std::string_view line);
  const ResultsFile& file() const { return file_; }
  ResultsFile take() { return std::move(file_); }

 private:
  ResultsFile file_;
  std::set<int> seen_;
};

// The first result of `file` that is no game of `schedule` (another number,
// seed or field, the robots in another order), described; nullopt when
// every result is one of its games.
std::optional<std::string> foreign_result(const ResultsFile& file, const std::vector<Game>& schedule);

}  // namespace gearfray::league

#endif
