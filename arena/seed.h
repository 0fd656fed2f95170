// The seeds of a match. A base seed (chosen by the operator or taken from
// the clock) and the match number give the match's seed, which places the
// robots; each robot's place on the command line gives its program's own
// random numbers. The same base seed, match number and robots give the
// same match.
#ifndef GEARFRAY_ARENA_SEED_H
#define GEARFRAY_ARENA_SEED_H

#include <cstdint>

#include "arena/random.h"

namespace gearfray::arena {

inline std::uint64_t match_seed(std::uint64_t base, std::int64_t match_number) {
  return mix64(base ^ mix64(static_cast<std::uint64_t>(match_number)));
}

inline std::uint64_t robot_seed(std::uint64_t match, int place) {
  return mix64(match + mix64(static_cast<std::uint64_t>(place) + 1));
}

}  // namespace gearfray::arena

#endif
