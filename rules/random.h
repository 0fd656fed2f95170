// SplitMix64: a small pseudo-random generator fully defined by its seed, so
// the same seed gives the same numbers on every machine. Each robot's
// random() draws from one, the arena places the robots with one and derives
// its seeds with the same steps (seed.h), and the hub derives its runs' seeds
// so too.
#ifndef GEARFRAY_RULES_RANDOM_H
#define GEARFRAY_RULES_RANDOM_H

#include <cstdint>

namespace gearfray::rules {

// One scrambling step: spreads every bit of `value` over all 64.
constexpr std::uint64_t mix64(std::uint64_t value) {
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
  return value ^ (value >> 31);
}

// Moves `state` on by one step and gives the number of the new state.
constexpr std::uint64_t splitmix64_next(std::uint64_t& state) {
  state += 0x9E3779B97F4A7C15ULL;
  return mix64(state);
}

class SplitMix64 {
 public:
  explicit constexpr SplitMix64(std::uint64_t seed) : state_(seed) {}
  constexpr std::uint64_t next() { return splitmix64_next(state_); }
  // 0..limit-1; limit > 0.
  constexpr int below(int limit) {
    return static_cast<int>(next() % static_cast<std::uint64_t>(limit));
  }

 private:
  std::uint64_t state_;
};

// The arena's pseudo-random numbers: a match is the same on every machine.
using Random = SplitMix64;

}  // namespace gearfray::rules

#endif
