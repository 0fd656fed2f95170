/*
 * Checks seed parsing and, through the state that seed_play shares, the generator's seeding and
 * each run's seed: the same GEARFRAY_SEED repeats the runs, another changes them, and without a
 * usable one the clock seeds the generator and runs carry no seed.
 */
#include "match/run_seed.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/fake_platform.h"
#include "platform/random.h"

namespace gearfray {
namespace {

// Only plain decimal digits within 64 bits pass; one past the maximum, signs, a leading blank and
// trailing letters all give nullopt.
TEST(ParseSeed, TakesAWholeNumberAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> seed;
  } cases[] = {{"5", 5},
               {"0", 0},
               {"18446744073709551615", UINT64_MAX},
               {"18446744073709551616", std::nullopt},
               {"", std::nullopt},
               {"-1", std::nullopt},
               {" 5", std::nullopt},
               {"5x", std::nullopt},
               {"+5", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(parse_seed(c.text), c.seed) << '"' << c.text << '"';
}

class RunSeedTest : public ::testing::Test {
 protected:
  std::vector<RunSeed> runs(int count) {
    std::vector<RunSeed> seeds;
    for (int i = 0; i < count; ++i) seeds.push_back(next_run_seed());
    return seeds;
  }
  FakeCommandRunner commands;  // the environment the seed is read from
  FakeClock clock;
};

TEST_F(RunSeedTest, AChosenSeedSeedsTheGeneratorAndGivesEveryRunItsOwn) {
  clock.seconds = 0x1234;
  commands.variables["GEARFRAY_SEED"] = "4294967301";  // 2^32 + 5
  seed_play(commands, clock);
  EXPECT_EQ(play_seed(), 4294967301u);
  // The first draw equals one after seeding with 5, the low 32 bits of 2^32 + 5, so only those
  // bits reach the generator.
  const int drawn = next_random();
  seed_random(5);
  EXPECT_EQ(drawn, next_random());

  std::vector<RunSeed> first = runs(4);
  std::set<std::uint64_t> distinct;
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].run, static_cast<std::int64_t>(i + 1));
    ASSERT_TRUE(first[i].seed.has_value());
    distinct.insert(*first[i].seed);
    EXPECT_EQ(first[i].variables(),
              std::vector<std::string>{"GEARFRAY_SEED=" + std::to_string(*first[i].seed)});
  }
  // The four runs' seeds all differ.
  EXPECT_EQ(distinct.size(), first.size());

  // The same seed again: the same runs, whatever the clock says.
  clock.seconds = 0x9999;
  // Reseeding restarts the run count, so the runs number from 1 again and repeat their seeds
  // whatever the new clock says.
  seed_play(commands, clock);
  std::vector<RunSeed> again = runs(4);
  for (std::size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i].seed, first[i].seed);

  // Another seed: other runs.
  commands.variables["GEARFRAY_SEED"] = "6";
  seed_play(commands, clock);
  EXPECT_NE(next_run_seed().seed, first[0].seed);
}

TEST_F(RunSeedTest, WithoutASeedTheClockSeedsTheGeneratorAndTheArenasChoose) {
  // Empty text, text that is not a number and no variable at all each count as no seed.
  for (const char* value : std::initializer_list<const char*>{"", "five", nullptr}) {
    if (value)
      commands.variables["GEARFRAY_SEED"] = value;
    else
      commands.variables.erase("GEARFRAY_SEED");
    clock.seconds = 0x12345678;
    seed_play(commands, clock);
    EXPECT_EQ(play_seed(), std::nullopt);
    const int drawn = next_random();
    // 0x5678 is the low 16 bits of the clock's 0x12345678.
    seed_random(0x5678);
    EXPECT_EQ(drawn, next_random());
    RunSeed run = next_run_seed();
    // seed_play in each case restarts the count, so every case's first run is 1.
    EXPECT_EQ(run.run, 1);
    EXPECT_EQ(run.seed, std::nullopt);
    EXPECT_TRUE(run.variables().empty());
  }
}

}  // namespace
}  // namespace gearfray
