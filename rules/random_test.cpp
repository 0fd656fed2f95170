/*
 * Pins SplitMix64's output for fixed seeds, and checks that below() is the next raw number reduced
 * modulo the limit.
 */
#include "rules/random.h"

#include <gtest/gtest.h>

namespace gearfray::rules {
namespace {

// The generator's published first numbers: every stored match and every
// robot's random() depend on this exact sequence.
TEST(SplitMix64, GivesTheGeneratorsKnownSequence) {
  struct Case {
    std::uint64_t seed;
    std::uint64_t first[3];
  };
  const Case cases[] = {
      {0, {0xE220A8397B1DCDAFULL, 0x6E789E6AA1B965F4ULL, 0x06C45D188009454FULL}},
      {1234567, {6457827717110365317ULL, 3203168211198807973ULL, 9817491932198370423ULL}},
  };
  for (const Case& c : cases) {
    SplitMix64 generator(c.seed);
    std::uint64_t state = c.seed;
    for (std::uint64_t expected : c.first) {
      EXPECT_EQ(generator.next(), expected) << "seed " << c.seed;
      // The free function, stepping its own state, must match the class step for step.
      EXPECT_EQ(splitmix64_next(state), expected) << "seed " << c.seed;
    }
  }
}

TEST(SplitMix64, BelowIsTheNextNumberModuloTheLimit) {
  // Two generators share one seed: one gives raw numbers, the other below(), and each step uses
  // one number from both.
  SplitMix64 numbers(42), below(42);
  for (int limit : {1, 2, 7, 360, 2147483647}) {
    const std::uint64_t raw = numbers.next();
    EXPECT_EQ(below.below(limit), static_cast<int>(raw % static_cast<std::uint64_t>(limit)));
  }
}

}  // namespace
}  // namespace gearfray::rules
