/*
 * Each draw steps a 64-bit state by a fixed increment and scrambles it with mix64, so the whole
 * sequence follows from the seed.
 */
#include "arena/random.h"

namespace gearfray::arena {

namespace {
constexpr std::uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ULL;
}

std::uint64_t mix64(std::uint64_t value) {
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
  return value ^ (value >> 31);
}

std::uint64_t Random::next() {
  state_ += kGoldenGamma;
  return mix64(state_);
}

// limit must be positive; the result lies in 0..limit-1.
int Random::below(int limit) { return static_cast<int>(next() % static_cast<std::uint64_t>(limit)); }

}  // namespace gearfray::arena
