// The arena's pseudo-random numbers: SplitMix64, fully defined by its seed,
// so a match is the same on every machine.
#ifndef GEARFRAY_ARENA_RANDOM_H
#define GEARFRAY_ARENA_RANDOM_H

#include <cstdint>

namespace gearfray::arena {

// One SplitMix64 scrambling step: spreads every bit of `value` over all 64.
std::uint64_t mix64(std::uint64_t value);

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  // 0..limit-1; limit > 0.
  int below(int limit);

 private:
  std::uint64_t state_;
};

}  // namespace gearfray::arena

#endif
