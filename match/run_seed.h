// One seed for the whole of the hub's play. When GEARFRAY_SEED holds a
// whole number, the hub's pseudo-random generator (the tournament's draw)
// starts from it instead of the clock, and every arena run of this hub
// gets a seed of its own derived from it and the run's number, so the same
// seed, robots and answers give the same games. Without one the arena
// programs choose their own seeds, as when they are started by hand.
#ifndef GEARFRAY_MATCH_RUN_SEED_H
#define GEARFRAY_MATCH_RUN_SEED_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/seed.h"

namespace gearfray {

class Clock;
class CommandRunner;

inline constexpr char kSeedVariable[] = "GEARFRAY_SEED";

// A seed as GEARFRAY_SEED gives it: a whole number from 0 to
// 18446744073709551615 and nothing else; nullopt otherwise.
std::optional<std::uint64_t> parse_seed(std::string_view text);

// Seeds the hub's generator, once at start: from GEARFRAY_SEED (its low 32
// bits) of the environment that the commands are given when it holds a
// seed, else from the low 16 bits of the clock; the run count starts again
// from 0.
void seed_play(CommandRunner& commands, Clock& clock);
// The seed chosen for the whole play; nullopt when the clock chose.
std::optional<std::uint64_t> play_seed();

// The seed of arena run number `run` (counted from 1) under `base`.
using rules::run_seed;

struct RunSeed {
  std::int64_t run = 0;              // this run's number, from 1
  std::optional<std::uint64_t> seed; // nullopt: the arena chooses
  // The variables for the run's command: GEARFRAY_SEED=seed, or none.
  std::vector<std::string> variables() const;
};
// Counts one more arena run and gives its seed.
RunSeed next_run_seed();

}  // namespace gearfray

#endif
