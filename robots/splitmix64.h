// SplitMix64: a small pseudo-random generator fully defined by its seed, so
// the same seed gives the same numbers on every machine. Each robot's
// random() draws from one, and the arena places the robots and derives its
// seeds with the same steps.
#ifndef GEARFRAY_ROBOTS_SPLITMIX64_H
#define GEARFRAY_ROBOTS_SPLITMIX64_H

#include <cstdint>

namespace gearfray::robots {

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

}  // namespace gearfray::robots

#endif
