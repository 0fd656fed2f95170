// The seeds of a match. A base seed (chosen by the operator or taken from
// the clock) and the match number give the match's seed, which places the
// robots; each robot's place on the command line gives its program's own
// random numbers. The same base seed, match number and robots give the
// same match.
#ifndef GEARFRAY_RULES_SEED_H
#define GEARFRAY_RULES_SEED_H

#include <cstdint>

#include "rules/random.h"

namespace gearfray::rules {

constexpr std::uint64_t match_seed(std::uint64_t base, std::int64_t match_number) {
  return mix64(base ^ mix64(static_cast<std::uint64_t>(match_number)));
}

constexpr std::uint64_t robot_seed(std::uint64_t match, int place) {
  return mix64(match + mix64(static_cast<std::uint64_t>(place) + 1));
}

// The seed of the hub's arena run number `run` (counted from 1) under the
// seed of the hub's whole play: the base seed that the run's arena is given.
constexpr std::uint64_t run_seed(std::uint64_t base, std::int64_t run) {
  return mix64(base ^ mix64(static_cast<std::uint64_t>(run) + 0x5eed));
}

}  // namespace gearfray::rules

#endif
