// The results of play that other programs can read: "results.jsonl" in
// the play folder, one JSON object a line, appended as play goes on.
//
// A match set or tournament first writes one line of its own (its
// settings, its robots, and for a tournament the robots left out), then
// one line for every match or game that ran: when, which one, its seed,
// its robots in command-line order with the score the hub added and the
// statistics the arena left in "stats.json", and the name of its replay.
// Every line carries "version" (kResultsVersion) and "kind": "match set" or
// "tournament" for the opening lines, "match" or "game" for the results;
// a series' lines share its "series" text. A robot's name is written as
// JSON text, what is not UTF-8 in it replaced by U+FFFD (as the arena
// writes it into "stats.json"); such a name also gets "name_hex", its
// bytes in hexadecimal, so that it is known exactly.
#ifndef GEARFRAY_MATCH_RESULTS_H
#define GEARFRAY_MATCH_RESULTS_H

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "match/leftover_file.h"
#include "match/run_seed.h"

namespace gearfray {

class AppendedFile;
class Clock;
class CommandRunner;
class Console;
class PlayFolder;

inline constexpr char kResultsFile[] = "results.jsonl";
// What an arena program leaves beside "score.dat": its seed, the final
// tick, every robot's statistics and the replay's name.
inline constexpr char kArenaStatsFile[] = "stats.json";
// 2: every seed is a string of decimal digits (1: a number).
inline constexpr int kResultsVersion = 2;

// "2026-12-16T18:04:05Z"
std::string utc_time(std::int64_t calendar_seconds);

// One match set or tournament, from its opening line on.
class ResultsSeries {
 public:
  struct Settings {
    bool tournament = false;
    bool fast = false;
    int robots_per_game = 0;  // tournament
    int rounds = 0;           // tournament: rounds; match set: matches
    std::vector<std::string> robots;    // picked names in play
    std::vector<std::string> left_out;  // tournament: not in play
  };
  // Writes the opening line. The lines go to "results.jsonl" of `folder`,
  // kept open for the whole series, dated by `clock`; a line that cannot
  // be written is told on `console`.
  // The rules edition is that of the environment `commands` gives.
  ResultsSeries(Console& console, CommandRunner& commands, PlayFolder& folder, Clock& clock,
                const Settings& settings);

  ~ResultsSeries();

  // Just before a run: the "stats.json" of an earlier run goes, so that a
  // run which leaves none is not credited with another's.
  void before_run();

  struct Run {
    int number = 0;  // match of the set, or round of the tournament, from 1
    int game = 0;    // tournament: the game of the round, from 1
    int games = 0;   // tournament: games a round
    RunSeed seed;
    std::span<const std::string> robots;         // picked names, command-line order
    std::span<const std::int16_t> totals_before;  // their totals before the run
    std::span<const std::int16_t> totals_after;   // and after
    bool halted = false;
  };
  // After a run that took place: its line. A line that cannot be written
  // (a full disk) is left out, whole, and the player is told at once
  // ("Error writing results.jsonl: match 3 is not in it."); play goes on.
  void after_run(const Run& run);

  const std::string& id() const { return id_; }

 private:
  Console& console_;
  PlayFolder& folder_;
  Clock& clock_;
  Settings settings_;
  // A robot's name as the lines give it, worked out once a series.
  struct Name {
    std::string plain;    // the picked name without its blank
    std::string hex;      // its bytes when it is not UTF-8; else empty
    std::string written;  // as the arena writes it: what is not UTF-8 replaced
  };
  const Name& name_of(const std::string& picked);

  // Open from the opening line to the last of the series.
  std::unique_ptr<AppendedFile> results_;
  std::string id_;
  LeftoverFile old_stats_{folder_, kArenaStatsFile};
  std::unordered_map<std::string, Name> names_;
};

}  // namespace gearfray

#endif
