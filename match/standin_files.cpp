/*
 * Reads the robots off an arena command line and leaves the files an arena program leaves after a
 * match: statistics in the arena's field order, the scores and the stop flag, with the same fixed
 * figures for every robot.
 */
#include "match/standin_files.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "programs/arena/exchange.h"
#include "programs/arena/match_record.h"

namespace gearfray::standin {

// Words are split at whitespace alone; the first is the program, every later one a robot.
std::vector<std::string> robots_of(std::string_view command_line) {
  std::istringstream words{std::string(command_line)};
  std::vector<std::string> robots;
  std::string word;
  words >> word;  // the program
  while (words >> word) robots.push_back(word);
  return robots;
}

bool write_files(const std::vector<std::string>& robots) {
  std::vector<int> scores;
  // Robot i scores (i + 1) % 4, so five robots score 1, 2, 3, 0, 1.
  for (std::size_t robot = 0; robot < robots.size(); ++robot) scores.push_back(static_cast<int>(robot + 1) % 4);
  // The fields and their order as the arena programs write them.
  nlohmann::ordered_json record;
  record["version"] = arena::kStatsVersion;
  // The seed goes in as the environment's text, a string, and as "0" when the variable is unset.
  const char* seed = std::getenv("GEARFRAY_SEED");
  record["seed"] = seed ? seed : "0";
  const std::optional<arena::MatchNumber> number = arena::read_match_number();
  // null when no match number can be read.
  record["match"] = number ? nlohmann::ordered_json{{"number", number->number}, {"total", number->total}}
                           : nlohmann::ordered_json(nullptr);
  record["rules"] = 3;
  record["tick"] = 1723;
  record["halted"] = false;
  record["robots"] = nlohmann::ordered_json::array();
  for (std::size_t robot = 0; robot < robots.size(); ++robot) {
    record["robots"].push_back({{"name", robots[robot]},
                                {"score", scores[robot]},
                                {"played", true},
                                {"shells_fired", 41},
                                {"hits", 12},
                                {"damage_dealt", 240},
                                {"damage_taken", 100},
                                {"robots_destroyed", 1},
                                {"ticks_survived", 1723},
                                {"log", nlohmann::ordered_json::array()}});
  }
  record["replay"] = nullptr;
  // The replace handler turns bytes of a name that are not UTF-8 into U+FFFD, so the file stays
  // valid JSON.
  const bool stats = arena::write_whole_file(
      arena::kStatsFile, record.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
  const bool written = arena::write_scores(scores);
  // Both earlier writes have already run before the && combines them, so a failed one skips no
  // other; the result is true only when all three succeeded.
  return arena::write_stop_flag(false) && written && stats;
}

}  // namespace gearfray::standin
