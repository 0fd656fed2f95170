/*
 * These tests drive run and prepare inside a fresh scratch current directory. Robot files there
 * hold one word ("SIT" or "HUNT") that the scripted loader turns into a controller. Keys are
 * scripted, and the tests check score.dat, message.dat, the speed file, the statistics and the
 * report lines. The Seed test checks choose_seed against a table of environment values. Each
 * Protocol test gets its own directory, so files put in one test never reach another.
 */
#include "programs/arena/session.h"

#include <gtest/gtest.h>

#include "rules/seed.h"
#include "programs/arena/match_record.h"
#include "programs/arena/test_support.h"

namespace gearfray::arena {
namespace {

using testing_support::ScratchDirectory;
using testing_support::scripted_loader;
using testing_support::ScriptedKeys;

// The seed counts as coming from the environment and carries no warning, so reports hold no seed
// line and result lines show "seed 1234".
constexpr SeedChoice kSeed{1234, true, {}};

class Protocol : public testing::Test {
 protected:
  // By the second edition's rules, whose scores are the robots outlived
  // and whose quiet matches run to the tick limit.
  RunOutcome fast(const std::vector<std::string>& names) {
    // The output discards all text. Passing &seeds makes the loader record every seed it was
    // given, in place order.
    return run(names, scripted_loader(&seeds), kSeed, false, keys, [](std::string_view) {},
               nullptr, {}, {}, choose_rules("2"));
  }
  // The directory member is built first, so the current directory is already changed before
  // anything else in the fixture runs. It is destroyed last, which restores the previous
  // directory.
  ScratchDirectory dir;
  ScriptedKeys keys;
  std::vector<std::uint64_t> seeds;
};

TEST_F(Protocol, ANormalMatchWritesTheScoresAndGoOn) {
  // A match number of "3 10" gives the title "Match 3 of 10". After a normal end, message.dat is
  // overwritten with "0\n".
  dir.put("message.dat", "3 10");
  dir.put("ALPHA.rac", "HUNT");
  dir.put("BETA.rac", "SIT");
  dir.put("GAMMA.rac", "SIT");
  RunOutcome outcome = fast({"ALPHA", "BETA", "GAMMA"});
  EXPECT_FALSE(outcome.halted);
  ASSERT_EQ(outcome.scores.size(), 3u);
  EXPECT_EQ(outcome.scores[0], 2) << "the hunter outlives two sitting targets";
  EXPECT_EQ(dir.get("score.dat"), "2 " + std::to_string(outcome.scores[1]) + " " +
                                      std::to_string(outcome.scores[2]) + "\n");
  EXPECT_EQ(dir.get("message.dat"), "0\n");
  // The report holds only the result line because every robot loaded and every file was written.
  ASSERT_EQ(outcome.report.size(), 1u);
  EXPECT_EQ(outcome.report[0].rfind("Match 3 of 10, seed 1234, ended at tick ", 0), 0u)
      << outcome.report[0];
  EXPECT_NE(outcome.report[0].find(": ALPHA 2, BETA "), std::string::npos) << outcome.report[0];
}

// The hub's word in the environment: a tournament game heads the match
// (the panel and fast's line) with its round and game; a match set's totals
// reach the panel; junk says nothing.
TEST_F(Protocol, TheHubsNotesHeadTheGameAndBringTheTotals) {
  // "1 3 2 4" reads as round 1 of 3, game 2 of 4, and "5 0" reads as totals for two robots.
  HubNotes notes = read_hub_notes("1 3 2 4", "5 0");
  ASSERT_TRUE(notes.game);
  EXPECT_EQ(game_title(*notes.game), "Round 1 of 3, game 2 of 4");
  EXPECT_EQ(notes.totals, (std::vector<int>{5, 0}));
  // A null value, an empty value and a malformed value all leave both notes empty.
  for (auto [game, totals] : {std::pair<const char*, const char*>{nullptr, nullptr}, {"", ""}, {"1 3", "x"}}) {
    HubNotes none = read_hub_notes(game, totals);
    EXPECT_FALSE(none.game);
    EXPECT_TRUE(none.totals.empty());
  }

  dir.put("message.dat", "1 3");
  dir.put("A.rac", "SIT");
  dir.put("B.rac", "SIT");
  RunOutcome outcome = run({"A", "B"}, scripted_loader(), kSeed, false, keys, [](std::string_view) {}, nullptr,
                           {}, notes);
  // In fast mode the hub's game title replaces "Match 1 of 3" from message.dat.
  EXPECT_EQ(outcome.report.back().rfind("Round 1 of 3, game 2 of 4, seed 1234, ", 0), 0u) << outcome.report.back();

  testing_support::Terminal terminal;
  // "q" halts at once, so the panel shows each total plus a score of 0: 5 + 0 and 0 + 0.
  keys.answers = {"q"};
  run({"A", "B"}, scripted_loader(), kSeed, true, keys,
      [&](std::string_view text) { terminal.feed(std::string(text)); }, nullptr, {}, notes);
  const std::string screen = terminal.screen();
  EXPECT_NE(screen.find(" Round 1 of 3, game 2 of 4"), std::string::npos) << screen;
  // Halted at once: the last frame shows the totals with the scores added.
  EXPECT_NE(screen.find("1 A        score 0  total 5"), std::string::npos) << screen;
  EXPECT_NE(screen.find("2 B        score 0  total 0"), std::string::npos) << screen;
}

TEST_F(Protocol, AHaltStillWritesBothFiles) {
  dir.put("A.rac", "SIT");
  dir.put("B.rac", "SIT");
  // The "q" key halts fast play too; the halt writes "1\n" as the stop flag.
  keys.answers = {"q"};
  RunOutcome outcome = fast({"A", "B"});
  EXPECT_TRUE(outcome.halted);
  EXPECT_EQ(dir.get("score.dat"), "0 0\n");
  EXPECT_EQ(dir.get("message.dat"), "1\n");
  EXPECT_NE(outcome.report.back().find("halted at tick 64:"), std::string::npos) << outcome.report.back();
}

TEST_F(Protocol, ASignalToStopIsAHalt) {
  dir.put("A.rac", "SIT");
  dir.put("B.rac", "SIT");
  // A stop request leads to the same stop flag as a key halt.
  keys.stop = true;
  EXPECT_TRUE(fast({"A", "B"}).halted);
  EXPECT_EQ(dir.get("message.dat"), "1\n");
}

TEST_F(Protocol, MissingAndCorruptRobotsScoreZeroWithAMessage) {
  dir.put("GOOD.rac", "HUNT");
  dir.put("OTHER.rac", "SIT");
  dir.put("BROKEN.rac", "garbage");
  RunOutcome outcome = fast({"GOOD", "NOSUCH", "BROKEN", "OTHER"});
  // NOSUCH has no file and BROKEN is refused, so both score 0. The hunter outlives the one sitting
  // target, OTHER, and scores 1.
  EXPECT_EQ(dir.get("score.dat"), "1 0 0 0\n");
  EXPECT_EQ(dir.get("message.dat"), "0\n");
  // There are two load problems in place order, then the result line.
  ASSERT_EQ(outcome.report.size(), 3u);
  EXPECT_EQ(outcome.report[0], "NOSUCH: cannot find NOSUCH.rac");
  EXPECT_EQ(outcome.report[1], "BROKEN: BROKEN.rac: not a compiled robot");
}

TEST_F(Protocol, NoRobotLoadedStillWritesTheFiles) {
  // Neither robot file exists, yet both files are still written with zero scores.
  dir.put("message.dat", "1 1");
  RunOutcome outcome = fast({"X", "Y"});
  EXPECT_EQ(dir.get("score.dat"), "0 0\n");
  EXPECT_EQ(dir.get("message.dat"), "0\n");
}

TEST_F(Protocol, TheSameRobotTwiceIsTwoRobots) {
  dir.put("TWIN.rac", "HUNT");
  dir.put("LAMB.rac", "SIT");
  // The loader runs once per place, so the seeds vector holds three entries and the two TWIN
  // places get separate controllers.
  MatchSetup setup = prepare({"TWIN", "TWIN", "LAMB"}, scripted_loader(&seeds), 99);
  ASSERT_NE(setup.entrants[0].controller, nullptr);
  ASSERT_NE(setup.entrants[1].controller, nullptr);
  EXPECT_NE(setup.entrants[0].controller, setup.entrants[1].controller);
  ASSERT_EQ(seeds.size(), 3u);
  EXPECT_NE(seeds[0], seeds[1]) << "each place has its own random numbers";
  EXPECT_EQ(seeds[0], robot_seed(setup.seed, 0));
  Match match(std::move(setup.entrants), setup.seed);
  EXPECT_EQ(match.world().robot_count(), 3);
}

TEST_F(Protocol, ANameInAnotherLetterCase) {
  // The loader finds robot files whatever the letter case of the name or the extension.
  dir.put("alpha.RAC", "SIT");
  dir.put("Beta.Rac", "SIT");
  fast({"ALPHA", "beta"});
  EXPECT_EQ(dir.get("score.dat"), "0 0\n");
  MatchSetup setup = prepare({"ALPHA", "beta"}, scripted_loader(), 1);
  EXPECT_NE(setup.entrants[0].controller, nullptr);
  EXPECT_NE(setup.entrants[1].controller, nullptr);
}

TEST_F(Protocol, OnlyFiveRobotsPlay) {
  for (const char* name : {"A", "B", "C", "D", "E", "F"}) dir.put(std::string(name) + ".rac", "SIT");
  // The sixth name is never loaded; it only carries the refusal text.
  MatchSetup setup = prepare({"A", "B", "C", "D", "E", "F"}, scripted_loader(), 1);
  EXPECT_NE(setup.entrants[4].controller, nullptr);
  EXPECT_EQ(setup.entrants[5].controller, nullptr);
  EXPECT_EQ(setup.entrants[5].problem, "only 5 robots play in one match");
}

TEST_F(Protocol, TheMatchNumberAndTheBaseSeedMakeTheMatchSeed) {
  dir.put("A.rac", "SIT");
  dir.put("message.dat", "2 5");
  // The same base seed of 77 with match numbers 2 and 3 gives different match seeds.
  MatchSetup second = prepare({"A"}, scripted_loader(), 77);
  dir.put("message.dat", "3 5");
  MatchSetup third = prepare({"A"}, scripted_loader(), 77);
  EXPECT_EQ(second.seed, match_seed(77, 2));
  EXPECT_NE(second.seed, third.seed);
  EXPECT_EQ(second.base_seed, 77u);
}

TEST_F(Protocol, SameSeedSameMatch) {
  dir.put("message.dat", "1 3");
  for (const char* name : {"A", "B", "C", "D", "E"}) dir.put(std::string(name) + ".rac", "HUNT");
  RunOutcome first = fast({"A", "B", "C", "D", "E"});
  // message.dat is put back because the first run overwrote it with the stop flag.
  dir.put("message.dat", "1 3");
  RunOutcome again = fast({"A", "B", "C", "D", "E"});
  EXPECT_EQ(first.scores, again.scores);
  EXPECT_EQ(first.report, again.report) << "the same tick and the same scores";
}

TEST_F(Protocol, BothProgramsLeaveTheStatisticsAndTheScreenKeepsItsSpeed) {
  dir.put("message.dat", "2 4");
  dir.put("A.rac", "SIT");
  dir.put("B.rac", "SIT");
  // The speed file holds a speed, a match number and a total. It starts two steps above
  // kStartSpeed after match 1 of 4; "-" lowers it by one, and the file is rewritten for match 2 of
  // 4.
  dir.put(kSpeedFile, std::to_string(kSpeeds[kStartSpeed + 2]) + " 1 4\n");
  keys.answers = {"-", "q"};
  RunOutcome outcome =
      run({"A", "B"}, scripted_loader(), kSeed, true, keys, [](std::string_view) {});
  EXPECT_TRUE(outcome.halted);
  EXPECT_EQ(dir.get(kSpeedFile), std::to_string(kSpeeds[kStartSpeed + 1]) + " 2 4\n")
      << "started where the match before left it, one slower";
  std::optional<std::string> stats = dir.get(kStatsFile);
  ASSERT_TRUE(stats);
  EXPECT_NE(stats->find("\"halted\": true"), std::string::npos) << *stats;
  EXPECT_EQ(dir.get("score.dat"), "0 0\n");

  // Match 3 of 4 played fast by the second edition runs to the tick limit, and its number reaches
  // the statistics.
  dir.put("message.dat", "3 4");
  fast({"A", "B"});
  stats = dir.get(kStatsFile);
  ASSERT_TRUE(stats);
  EXPECT_NE(stats->find("\"tick\": " + std::to_string(kTickLimit)), std::string::npos) << *stats;
  EXPECT_NE(stats->find("\"number\": 3"), std::string::npos) << *stats;
}

TEST_F(Protocol, TheMatchPlaysByTheRulesEditionChosenAndSaysWhichInTheStatistics) {
  dir.put("A.rac", "SIT");
  dir.put("B.rac", "SIT");
  // Two sitters: the third edition's quiet field ends the match early,
  // the second edition's plays to the limit.
  RunOutcome outcome = run({"A", "B"}, scripted_loader(), kSeed, false, keys,
                           [](std::string_view) {}, nullptr, {}, {}, choose_rules("2"));
  std::optional<std::string> stats = dir.get(kStatsFile);
  ASSERT_TRUE(stats);
  EXPECT_NE(stats->find("\"rules\": 2"), std::string::npos) << *stats;
  EXPECT_NE(stats->find("\"tick\": " + std::to_string(kTickLimit)), std::string::npos) << *stats;
  // choose_rules("2") gives no warning, so only the result line is reported.
  EXPECT_EQ(outcome.report.size(), 1u) << "no warning";

  outcome = run({"A", "B"}, scripted_loader(), kSeed, false, keys, [](std::string_view) {},
                nullptr, {}, {}, choose_rules("second"));
  stats = dir.get(kStatsFile);
  ASSERT_TRUE(stats);
  EXPECT_NE(stats->find("\"rules\": 3"), std::string::npos) << *stats;
  EXPECT_EQ(stats->find("\"tick\": " + std::to_string(kTickLimit)), std::string::npos) << *stats;
  ASSERT_EQ(outcome.report.size(), 2u);
  EXPECT_EQ(outcome.report[0], choose_rules("second").warning);
}

TEST(Seed, FromTheEnvironmentWhenItIsAWholeNumberElseTheClock) {
  struct Case {
    const char* value;
    std::uint64_t base;
    bool from_environment;
    bool warned;
  };
  // The largest 64-bit value is accepted and one more is refused; a minus sign, trailing text and
  // a leading space are refused too. Unset and empty fall back to the clock without a warning.
  for (const Case& c : {Case{nullptr, 555, false, false}, Case{"", 555, false, false},
                        Case{"42", 42, true, false},
                        Case{"18446744073709551615", 18446744073709551615ULL, true, false},
                        Case{"18446744073709551616", 555, false, true}, Case{"-1", 555, false, true},
                        Case{"12abc", 555, false, true}, Case{" 12", 555, false, true}}) {
    SeedChoice choice = choose_seed(c.value, 555);
    EXPECT_EQ(choice.base, c.base) << (c.value ? c.value : "unset");
    EXPECT_EQ(choice.from_environment, c.from_environment) << (c.value ? c.value : "unset");
    EXPECT_EQ(!choice.warning.empty(), c.warned) << (c.value ? c.value : "unset");
  }
}

}  // namespace
}  // namespace gearfray::arena
