// The league's files as anyone may have left them: a result line, a plan
// line, a ratings file, a whole results file. Whatever the bytes, reading
// never crashes, and whatever is taken reads back as it is written again;
// a plan line that lost its end is never taken for a game.
#include <cstdint>
#include <string>

#include "world/match.h"
#include "fuzz/fuzz_support.h"
#include "programs/league/results.h"
#include "programs/league/schedule.h"
#include "programs/league/standings.h"

namespace gearfray::league {
namespace {

using fuzz::require;

void check_result_line(const std::string& text) {
  std::optional<GameResult> result = parse_result_line(text);
  if (!result) return;
  require(result->points.size() == result->game.robots.size(), "a point for every robot", text);
  for (int points : result->points) {
    require(points >= 0 && points <= gearfray::arena::kMaxMatchScore, "points are within what a match can give", text);
  }
  require(parse_result_line(result_line(*result)) == result, "a result reads back as written", text);
}

void check_plan_line(const std::string& text, std::size_t cut) {
  std::optional<Game> game = parse_plan_line(text);
  if (!game) return;
  const std::string line = plan_line(*game);
  require(parse_plan_line(line) == game, "a plan line reads back as written", text);
  // Cut anywhere before its end, it is no game at all.
  cut %= line.size();
  require(!parse_plan_line(line.substr(0, cut)), "a plan line cut short is refused", line.substr(0, cut));
}

void check_ratings(const std::string& text) {
  std::optional<Standings> ratings = parse_ratings(text);
  if (!ratings) return;
  for (const auto& [name, standing] : *ratings) require(standing.rating.sigma > 0, "every sigma is above 0", name);
  require(parse_ratings(ratings_json(*ratings)) == ratings, "ratings read back as written", text);
}

void check_results_file(const std::string& text) {
  ResultsFile file = read_results(text);
  if (file.setup) require(parse_setup_line(setup_line(*file.setup)) == file.setup, "a league line reads back", text);
  std::set<int> numbers;
  for (const GameResult& result : file.results) {
    require(numbers.insert(result.game.number).second, "each game counts once", text);
  }
}

}  // namespace
}  // namespace gearfray::league

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gearfray::league;
  if (size < 2) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  switch (data[0] % 4) {
    case 0: check_result_line(text); break;
    case 1: check_plan_line(text, data[1]); break;
    case 2: check_ratings(text); break;
    default: check_results_file(text); break;
  }
  return 0;
}
