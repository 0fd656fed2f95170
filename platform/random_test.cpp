#include "platform/random.h"

#include <gtest/gtest.h>

namespace gearfray {
namespace {

TEST(Random, FollowsTheIsoCExampleGenerator) {
  // The standard's sample generator seeded with 1 starts 16838, 5758, 10113
  // (the sequence that C libraries with this generator are known for).
  seed_random(1);
  EXPECT_EQ(next_random(), 16838);
  EXPECT_EQ(next_random(), 5758);
  EXPECT_EQ(next_random(), 10113);
}

TEST(Random, SameSeedSameNumbersAndAlwaysInRange) {
  seed_random(0xBEEF);
  std::vector<int> first;
  for (int i = 0; i < 1000; ++i) first.push_back(next_random());
  seed_random(0xBEEF);
  for (int i = 0; i < 1000; ++i) {
    int n = next_random();
    EXPECT_EQ(n, first[i]);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, kRandomMax);
  }
}

}  // namespace
}  // namespace gearfray
