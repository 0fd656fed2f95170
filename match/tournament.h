// The tournament over every compiled robot of the current directory: the
// robot record and the orderings that the rounds use.
#ifndef GEARFRAY_MATCH_TOURNAMENT_H
#define GEARFRAY_MATCH_TOURNAMENT_H

#include <cstdint>
#include <span>
#include <string>

namespace gearfray {

// The most robots that one tournament takes.
inline constexpr int kMaxTournamentRobots = 200;

struct tournament_type {
  std::string name;        // the robot name and one blank, as a picked name
  std::int16_t score = 0;  // the total of every score received so far
};

// Ascending by name, byte by byte as unsigned values; equal names keep
// their order.
void sort_by_name(std::span<tournament_type> robots);
// Descending by total; equal totals keep their order.
void sort_by_score(std::span<tournament_type> robots);
// Fisher-Yates from the back, one pseudo-random number per step.
void shuffle(std::span<tournament_type> robots);

}  // namespace gearfray

#endif
