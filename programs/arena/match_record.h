// What the arena programs leave beside "score.dat" after every match for
// the other tools: "stats.json", one JSON object with the format's
// version, the seed, the match number, the final tick, and every robot of
// the command line in its order with its name, score and statistics, and
// what it printed (its log, [tick, value] pairs, oldest first), and the
// name of the match's replay (null when none was recorded).
// And the arena's own "arena-speed.txt", the speed chosen on the screen,
// kept for the next match of the same match set or tournament.
#ifndef GEARFRAY_PROGRAMS_ARENA_MATCH_RECORD_H
#define GEARFRAY_PROGRAMS_ARENA_MATCH_RECORD_H

#include <optional>
#include <string>

#include "world/match.h"
#include "programs/arena/exchange.h"

namespace gearfray::arena {

inline constexpr const char* kStatsFile = "stats.json";
// 2: the seed is a string of decimal digits (1: a number).
inline constexpr int kStatsVersion = 2;

std::string stats_json(const Match& match, std::uint64_t seed,
                       const std::optional<MatchNumber>& number, bool halted,
                       const std::string& replay = {});
bool write_stats(const Match& match, std::uint64_t seed, const std::optional<MatchNumber>& number,
                 bool halted, const std::string& replay = {});

inline constexpr const char* kSpeedFile = "arena-speed.txt";

// The speed (an index into kSpeeds) to start this match at: the one the
// last match left, unless this match begins a match set or tournament
// ("message.dat" says match 1, and the speed was not left by a match 1 of
// the same total, as the games of a tournament's first round are) or no
// match number is known; then kStartSpeed.
int starting_speed(const std::optional<MatchNumber>& number);
// Keeps the speed for the next match, with this match's number.
bool keep_speed(int speed, const std::optional<MatchNumber>& number);

}  // namespace gearfray::arena

#endif
