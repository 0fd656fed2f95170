/*
 * Turns a finished match into the text of "stats.json" and writes it whole, and carries the screen
 * speed from one match to the next through a small text file. stats_json gathers the match's
 * fields into an ordered_json, so keys come out in the order they are set, and write_stats only
 * writes that text. keep_speed stores the ticks value from kSpeeds together with the match number
 * and total; starting_speed reads them back, decides whether this match continues the same set,
 * and maps the ticks back to an index.
 */
#include "programs/arena/match_record.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>

#include "programs/arena/play.h"

namespace gearfray::arena {
namespace {

// What the robot printed, oldest first, as [tick, value] pairs.
nlohmann::ordered_json log_json(const std::vector<PrintedValue>& printed) {
  // Made an array up front so that a robot that printed nothing gets [] rather than null.
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  // Each braced pair becomes a two-element JSON array, so the log is a list of [tick, value].
  for (const PrintedValue& entry : printed) entries.push_back({entry.tick, entry.value});
  return entries;
}

}  // namespace

std::string stats_json(const Match& match, std::uint64_t seed,
                       const std::optional<MatchNumber>& number, bool halted,
                       const std::string& replay) {
  nlohmann::ordered_json record;
  record["version"] = kStatsVersion;
  // As a string: a JSON reader that keeps numbers as doubles would lose the
  // last digits of a 64-bit seed, and that seed plays another match.
  record["seed"] = std::to_string(seed);
  // The "match" key is always present: an object when the number is known, null otherwise.
  if (number) {
    record["match"] = {{"number", number->number}, {"total", number->total}};
  } else {
    record["match"] = nullptr;
  }
  record["rules"] = match.edition();
  record["tick"] = match.world().tick();
  record["halted"] = halted;
  record["robots"] = nlohmann::ordered_json::array();
  // Both come back as whole vectors and are indexed by place below, the same place used for
  // entrant() and body().
  const std::vector<int> scores = match.scores();
  const std::vector<RobotStats> stats = match.statistics();
  for (int place = 0; place < match.entrant_count(); ++place) {
    const RobotStats& s = stats[static_cast<std::size_t>(place)];
    // "played" is whether the entrant has a body in the world; an entrant without a program, as in
    // the tests, gives false.
    record["robots"].push_back({{"name", match.entrant(place).name},
                                {"score", scores[static_cast<std::size_t>(place)]},
                                {"played", match.body(place) != nullptr},
                                {"shells_fired", s.shells_fired},
                                {"hits", s.hits},
                                {"damage_dealt", s.damage_dealt},
                                {"damage_taken", s.damage_taken},
                                {"robots_destroyed", s.robots_destroyed},
                                {"ticks_survived", s.ticks_survived},
                                {"log", log_json(match.log(place))}});
  }
  // An empty replay name is written as null. Below, dump uses two-space indentation and leaves
  // ensure_ascii off, so valid UTF-8 stays as it is and only bad bytes become U+FFFD.
  record["replay"] = replay.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(replay);
  // A name is the bytes of a file name: what is not UTF-8 is replaced.
  return record.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

bool write_stats(const Match& match, std::uint64_t seed, const std::optional<MatchNumber>& number,
                 bool halted, const std::string& replay) {
  // True only if write_whole_file reports that the whole text was written.
  return write_whole_file(kStatsFile, stats_json(match, seed, number, halted, replay));
}

// The file holds "ticks number total"; a missing file, or one that does not parse as three
// integers, gives kStartSpeed.
int starting_speed(const std::optional<MatchNumber>& number) {
  if (!number) return kStartSpeed;
  std::optional<std::string> text = read_small_file(kSpeedFile);
  if (!text) return kStartSpeed;
  std::istringstream in(*text);
  int ticks = 0;
  MatchNumber kept;
  if (!(in >> ticks >> kept.number >> kept.total)) return kStartSpeed;
  // Only a match 1 can start a new set. With "T 1 5" kept: now {1,5} keeps the speed, while now
  // {1,3} resets it; with "T 4 5" kept, now {1,5} resets it; now {2,5} is never checked here.
  if (number->number == 1 && !(kept.number == 1 && kept.total == number->total)) return kStartSpeed;
  // The speed is stored as its ticks value, not as an index, so a value that is not in kSpeeds
  // falls back to kStartSpeed.
  const int* found = std::find(std::begin(kSpeeds), std::end(kSpeeds), ticks);
  return found == std::end(kSpeeds) ? kStartSpeed : static_cast<int>(found - std::begin(kSpeeds));
}

bool keep_speed(int speed, const std::optional<MatchNumber>& number) {
  // With no match number, a default MatchNumber is written, so the file always has three fields.
  const MatchNumber kept = number.value_or(MatchNumber{});
  // The index is clamped into kSpeeds before lookup; for example, speed 5 at match {1,5} writes
  // kSpeeds[5] followed by " 1 5\n".
  return write_whole_file(kSpeedFile, std::to_string(kSpeeds[std::clamp(speed, 0, kSpeedCount - 1)]) +
                                          " " + std::to_string(kept.number) + " " +
                                          std::to_string(kept.total) + "\n");
}

}  // namespace gearfray::arena
