#include "rules/seed.h"

#include <gtest/gtest.h>

namespace gearfray::rules {
namespace {

// Every recorded match and every replay names its robots' places by these
// seeds, and a hub's GEARFRAY_SEED gives its arenas these: a change of any
// step plays other matches from the same seeds.
TEST(Seeds, TheMatchesTheRobotsAndTheHubsRunsKeepTheirSeeds) {
  struct Case {
    const char* what;
    std::uint64_t seed;
    std::uint64_t expected;
  } cases[] = {
      {"match 2 of base 77", match_seed(77, 2), 0x59B3A1CAABC3F6F3ULL},
      {"match 0 of base 1", match_seed(1, 0), 0x5692161D100B05E5ULL},
      {"the robot in place 0", robot_seed(match_seed(77, 2), 0), 0xB6FE69996EB1E8C0ULL},
      {"the robot in place 4", robot_seed(match_seed(77, 2), 4), 0xE715E5C17F9E3B7AULL},
      {"the hub's run 1 of 42", run_seed(42, 1), 0x411155B127EE7055ULL},
      {"the hub's run 2 of 42", run_seed(42, 2), 0x45709861EC163425ULL},
  };
  for (const Case& c : cases) EXPECT_EQ(c.seed, c.expected) << c.what;
}

}  // namespace
}  // namespace gearfray::rules
