#include "match/results.h"

#include <charconv>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/clock.h"
#include "platform/command_runner.h"
#include "platform/console.h"
#include "platform/play_folder.h"
#include "rules/edition.h"

namespace gearfray {

namespace {

using Json = nlohmann::ordered_json;

// The series of this run of the hub, for the series' names.
int series_so_far = 0;

// A picked name without its blank.
std::string robot_name(std::string name) {
  if (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

Json names_of(const std::vector<std::string>& picked) {
  Json names = Json::array();
  for (const std::string& name : picked) names.push_back(robot_name(name));
  return names;
}

const Json kNull = nullptr;

// A member of an object, null when it has none.
const Json& member(const Json& object, const char* key) {
  if (!object.is_object()) return kNull;
  auto found = object.find(key);
  return found == object.end() ? kNull : *found;
}

// "stats.json" as the last run left it; nullopt when it is missing or
// not one JSON object of the version this hub reads.
std::optional<Json> read_arena_stats(PlayFolder& folder, LeftoverFile& old_stats) {
  std::unique_ptr<TextFile> file = folder.open_read(kArenaStatsFile);
  old_stats.read(file != nullptr);
  if (!file) return std::nullopt;
  Json stats = Json::parse(file->read_rest(), nullptr, false);
  const Json& version = member(stats, "version");
  if (!stats.is_object() || (version != Json(1) && version != Json(2))) return std::nullopt;
  return stats;
}

// A seed as the file keeps it: a string of decimal digits, which every
// JSON reader gets exactly (a reader that keeps numbers as doubles would
// lose the last digits of a 64-bit seed).
Json seed_json(std::optional<std::uint64_t> seed) {
  return seed ? Json(std::to_string(*seed)) : Json(nullptr);
}

// The seed of "stats.json": a number in version 1, a string of digits in
// version 2; nullopt when it is neither.
std::optional<std::uint64_t> arena_seed_of(const Json& seed) {
  if (seed.is_number_unsigned()) return seed.get<std::uint64_t>();
  if (!seed.is_string()) return std::nullopt;
  const std::string digits = seed.get<std::string>();
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// The line as it goes to the file: what is not UTF-8 in a robot name is
// replaced, so every line stays valid JSON.
std::string line_of(const Json& line) {
  return line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool is_utf8(const std::string& text) {
  try {
    (void)Json(text).dump();
    return true;
  } catch (const Json::type_error&) {
    return false;
  }
}

// A name as a JSON writer that replaces what is not UTF-8 (U+FFFD for each
// such byte) gives it: the form of the name in the arena's "stats.json".
std::string as_written(const std::string& name) {
  return Json::parse(Json(name).dump(-1, ' ', false, Json::error_handler_t::replace)).get<std::string>();
}

// The bytes of a name, two hexadecimal digits each.
std::string hex_of(const std::string& name) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : name) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xf];
  }
  return hex;
}

// Appends a line of the results; a line that cannot be written is said at
// once (`what` names it), so that no loss goes unnoticed.
void append(Console& console, AppendedFile& results, const Json& line, const std::string& what) {
  if (!results.append(line_of(line))) {
    console.print("Error writing %s: %s is not in it.\n", kResultsFile, what.c_str());
  }
}

// The head of a line of the results; its fields follow.
Json opening(Clock& clock, const std::string& kind, const std::string& id) {
  Json line;
  line["version"] = kResultsVersion;
  line["kind"] = kind;
  line["series"] = id;
  line["time"] = utc_time(clock.calendar_seconds());
  return line;
}

}  // namespace

std::string utc_time(std::int64_t calendar_seconds) {
  const std::time_t when = static_cast<std::time_t>(calendar_seconds);
  std::tm parts{};
  char text[32] = "";
  if (gmtime_r(&when, &parts) == nullptr ||
      std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts) == 0) {
    return std::to_string(calendar_seconds);
  }
  return text;
}

ResultsSeries::ResultsSeries(Console& console, CommandRunner& commands, PlayFolder& folder,
                             Clock& clock, const Settings& settings)
    : console_(console),
      folder_(folder),
      clock_(clock),
      settings_(settings),
      results_(folder.open_appending(kResultsFile)) {
  id_ = utc_time(clock.calendar_seconds()) + "/" + std::to_string(++series_so_far);
  Json line = opening(clock, settings.tournament ? "tournament" : "match set", id_);
  std::optional<std::uint64_t> seed = play_seed();
  line["seed"] = seed_json(seed);
  line["fast"] = settings.fast;
  // The rules edition the arena programs are given: the hub passes its
  // environment on, GEARFRAY_RULES with it.
  const std::optional<std::string> rules = commands.environment_variable(rules::kRulesVariable);
  line["rules"] = rules::choose_rules(rules ? rules->c_str() : nullptr).edition;
  if (settings.tournament) {
    line["robots_per_game"] = settings.robots_per_game;
    line["rounds"] = settings.rounds;
    line["robots_in_play"] = names_of(settings.robots);
    line["left_out"] = names_of(settings.left_out);
  } else {
    line["matches"] = settings.rounds;
    line["robots_in_play"] = names_of(settings.robots);
  }
  append(console, *results_, line,
         settings.tournament ? "the tournament's first line" : "the match set's first line");
}

ResultsSeries::~ResultsSeries() = default;

void ResultsSeries::before_run() { old_stats_.remove(); }

const ResultsSeries::Name& ResultsSeries::name_of(const std::string& picked) {
  auto [found, added] = names_.try_emplace(picked);
  Name& name = found->second;
  if (added) {
    name.plain = robot_name(picked);
    // A name that is not UTF-8 shows replaced; its bytes go beside it.
    if (!is_utf8(name.plain)) name.hex = hex_of(name.plain);
    name.written = name.hex.empty() ? name.plain : as_written(name.plain);
  }
  return name;
}

void ResultsSeries::after_run(const Run& run) {
  std::optional<Json> stats = read_arena_stats(folder_, old_stats_);
  Json line = opening(clock_, settings_.tournament ? "game" : "match", id_);
  if (settings_.tournament) {
    line["round"] = run.number;
    line["rounds"] = settings_.rounds;
    line["game"] = run.game;
    line["games"] = run.games;
  } else {
    line["match"] = run.number;
    line["matches"] = settings_.rounds;
  }
  line["run"] = run.seed.run;
  // The arena's own word for its seed; the one it was given when it left none.
  const std::optional<std::uint64_t> arena_seed =
      stats ? arena_seed_of(member(*stats, "seed")) : std::nullopt;
  line["seed"] = seed_json(arena_seed ? arena_seed : run.seed.seed);
  line["halted"] = run.halted;
  line["tick"] = stats ? member(*stats, "tick") : kNull;
  const Json& rules = stats ? member(*stats, "rules") : kNull;
  line["rules"] = rules.is_number_integer() ? rules : kNull;
  // The arena's statistics count only when they are of these robots.
  Json* arena_robots = stats && stats->contains("robots") ? &(*stats)["robots"] : nullptr;
  if (arena_robots && (!arena_robots->is_array() || arena_robots->size() != run.robots.size()))
    arena_robots = nullptr;
  Json& robots = line["robots"] = Json::array();
  for (std::size_t i = 0; i < run.robots.size(); ++i) {
    const Name& name = name_of(run.robots[i]);
    Json& robot = robots.emplace_back();
    robot["name"] = name.plain;
    if (!name.hex.empty()) robot["name_hex"] = name.hex;
    robot["score"] = static_cast<int>(run.totals_after[i]) - static_cast<int>(run.totals_before[i]);
    robot["total"] = run.totals_after[i];
    if (arena_robots) {
      Json& theirs = (*arena_robots)[i];
      const Json& their_name = member(theirs, "name");
      if (their_name.is_string() && their_name.get_ref<const std::string&>() == name.written) {
        for (auto& [key, value] : theirs.items()) {
          if (key != "name" && key != "score" && key != "name_hex") robot[key] = std::move(value);
        }
      }
    }
  }
  const Json& replay = stats ? member(*stats, "replay") : kNull;
  line["replay"] = replay.is_string() ? replay : kNull;
  append(console_, *results_, line,
         settings_.tournament
             ? "round " + std::to_string(run.number) + ", game " + std::to_string(run.game)
             : "match " + std::to_string(run.number));
}

}  // namespace gearfray
