/*
 * Turns a league's records into JSON text and back: result_line and setup_line write one line
 * each, and parse_result_line and parse_setup_line read them, answering nullopt for anything else.
 * read_results feeds each line to a ResultsCollector, which keeps the first league line and the
 * first line for each game number. foreign_result checks what was read against a schedule, and the
 * ratings file reuses the league line's encoding of standings. Every parser catches the library's
 * json exceptions, so bad text yields nullopt and never a throw.
 */
#include "programs/league/results.h"

#include "world/match.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <set>
#include <sstream>

namespace gearfray::league {

namespace {

using nlohmann::json;

// Keyed by robot name. The league line's start and the ratings file both use this encoding, so
// standings_from reads either.
json standings_object(const Standings& standings) {
  json robots = json::object();
  for (const auto& [name, standing] : standings) {
    robots[name] = {{"mu", standing.rating.mu},
                    {"sigma", standing.rating.sigma},
                    {"games", standing.games},
                    {"wins", standing.wins}};
  }
  return robots;
}

// Answers nullopt for a non-object or for a sigma that is not above zero. A missing mu or sigma
// throws instead, and the callers catch that. games and wins default to 0 when absent.
std::optional<Standings> standings_from(const json& robots) {
  if (!robots.is_object()) return std::nullopt;
  Standings standings;
  for (const auto& [name, entry] : robots.items()) {
    Standing standing;
    standing.rating.mu = entry.at("mu").get<double>();
    standing.rating.sigma = entry.at("sigma").get<double>();
    standing.games = entry.value("games", 0);
    standing.wins = entry.value("wins", 0);
    // Written as !(x > 0) so that a NaN sigma, for which every comparison is false, is refused as
    // well.
    if (!(standing.rating.sigma > 0)) return std::nullopt;
    standings[name] = standing;
  }
  return standings;
}

// A seed: a string of decimal digits, as the league writes it since its
// version 2, or a whole number from 0 up, as version 1 wrote it (the
// library would take -1 for 2^64 - 1).
std::uint64_t seed_from(const json& value) {
  // The library keeps a non-negative whole number as unsigned, so -1 is not taken here and falls
  // through to the throw.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_string()) {
    const std::string& digits = value.get_ref<const std::string&>();
    std::uint64_t seed = 0;
    // For an unsigned type, from_chars takes no sign and no spaces. A value past 2^64 - 1 gives
    // result_out_of_range, so "18446744073709551616" is refused, and so is "12x", because end
    // stops short of the string's end.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
    if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size()) return seed;
  }
  // Thrown as a json exception so that the callers' catch turns a bad seed into nullopt.
  throw json::type_error::create(302, "a seed is a whole number from 0", &value);
}

// A seed as the league writes it: every JSON reader gets a string exactly,
// where one that keeps numbers as doubles would lose a 64-bit seed's last
// digits.
json seed_json(std::uint64_t seed) { return std::to_string(seed); }

std::optional<json> parse_object(std::string_view text) {
  // With exceptions off, bad text comes back as a discarded value rather than a throw.
  json value = json::parse(text, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

}  // namespace

std::string result_line(const GameResult& result) {
  json line = {{"game", result.game.number},
               {"seed", seed_json(result.game.seed)},
               {"robots", result.game.robots},
               {"points", result.points}};
  // An indent of -1 keeps it to one line, and keys come out sorted (game, points, robots, seed).
  // replace puts U+FFFD in place of invalid UTF-8 in a name instead of throwing.
  return line.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<GameResult> parse_result_line(std::string_view line) {
  std::optional<json> value = parse_object(line);
  // A league line has no "game" key, so it is refused here before any lookup can throw.
  if (!value || !value->contains("game")) return std::nullopt;
  try {
    GameResult result;
    result.game.number = value->at("game").get<int>();
    result.game.seed = seed_from(value->at("seed"));
    result.game.robots = value->at("robots").get<std::vector<std::string>>();
    result.points = value->at("points").get<std::vector<int>>();
    std::set<std::string> distinct(result.game.robots.begin(), result.game.robots.end());
    // Example: robots ["A","A"] leave one distinct name against two robots, so the line is
    // refused.
    if (result.game.number < 1 || result.points.size() != result.game.robots.size() ||
        result.game.robots.size() < 2 || distinct.size() != result.game.robots.size()) {
      return std::nullopt;
    }
    // A robot's points are its score in the match: never below nothing nor
    // above what one match can give (by the second edition's rules, the
    // robots it outlived; by the third's, those and its fighting).
    for (int points : result.points) {
      if (points < 0 || points > arena::kMaxMatchScore) return std::nullopt;
    }
    return result;
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

std::string setup_line(const LeagueSetup& setup) {
  json line = {{"league", setup.version},
               {"seed", seed_json(setup.seed)},
               {"games", setup.games_per_robot},
               {"size", setup.size},
               {"robots", setup.robots},
               {"start", standings_object(setup.start)}};
  return line.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<LeagueSetup> parse_setup_line(std::string_view line) {
  std::optional<json> value = parse_object(line);
  if (!value || !value->contains("league")) return std::nullopt;
  try {
    LeagueSetup setup;
    setup.version = value->at("league").get<int>();
    // A later version is refused rather than read as this one.
    if (setup.version != 1 && setup.version != kLeagueVersion) return std::nullopt;
    setup.seed = seed_from(value->at("seed"));
    setup.games_per_robot = value->at("games").get<int>();
    setup.size = value->at("size").get<int>();
    setup.robots = value->at("robots").get<std::vector<std::string>>();
    std::optional<Standings> start = standings_from(value->at("start"));
    if (!start) return std::nullopt;
    setup.start = *start;
    return setup;
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

bool ResultsCollector::add(std::string_view line) {
  // Only the first line taken can be the league line. Once a setup or any result is held, a league
  // line goes on to parse_result_line, which refuses it for having no "game". When
  // parse_setup_line gives nullopt, the assignment makes the test false and the line is tried as a
  // result.
  if (!file_.setup && file_.results.empty() && (file_.setup = parse_setup_line(line))) return true;
  std::optional<GameResult> result = parse_result_line(line);
  // The first line for a game number wins; a later one is refused, even when its content differs.
  if (!result || !seen_.insert(result->game.number).second) return false;
  file_.results.push_back(std::move(*result));
  return true;
}

// A last line cut short by a stop fails to parse and is dropped, while the whole lines before it
// stay.
ResultsFile read_results(std::string_view text) {
  ResultsCollector collector;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) collector.add(line);
  return collector.take();
}

std::optional<std::string> foreign_result(const ResultsFile& file, const std::vector<Game>& schedule) {
  for (const GameResult& result : file.results) {
    const int number = result.game.number;
    // Game N is schedule[N - 1]. parse_result_line guarantees N ≥ 1, and the whole Game must
    // match, so another seed, another robot or another order is named.
    if (number <= static_cast<int>(schedule.size()) && schedule[static_cast<std::size_t>(number - 1)] == result.game) {
      continue;
    }
    std::string robots;
    for (const std::string& robot : result.game.robots) robots += " " + robot;
    // substr(1) drops the space before the first robot, as in "game 2 (C X, seed 22)".
    return "game " + std::to_string(number) + " (" + robots.substr(1) + ", seed " + std::to_string(result.game.seed) +
           ") is no game of this league's schedule";
  }
  return std::nullopt;
}

// The ratings file shares the encoding of the league line's start.
std::string ratings_json(const Standings& standings) {
  // Indented two spaces and ended by a newline. Its version, 1, is numbered apart from
  // kLeagueVersion.
  return json{{"version", 1}, {"robots", standings_object(standings)}}.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<Standings> parse_ratings(const std::string& text) {
  std::optional<json> value = parse_object(text);
  if (!value) return std::nullopt;
  try {
    // A missing version throws and is caught below; any value but 1 is refused.
    if (value->at("version").get<int>() != 1) return std::nullopt;
    return standings_from(value->at("robots"));
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

}  // namespace gearfray::league
