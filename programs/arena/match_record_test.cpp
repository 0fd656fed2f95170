/*
 * Checks the JSON that stats_json produces for a played match, that write_stats replaces an
 * existing file with exactly that text, and the rules by which starting_speed reuses or resets the
 * speed that keep_speed left. Tests that touch files use a ScratchDirectory, whose put and get
 * read and write the same file names the functions use, so each test starts from a known set of
 * files.
 */
#include "programs/arena/match_record.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "programs/arena/play.h"
#include "programs/arena/test_support.h"

namespace gearfray::arena {
namespace {

using testing_support::ScratchDirectory;
using testing_support::ScriptedRobot;

TEST(Stats, OneObjectWithTheVersionSeedTickAndEveryRobotInCommandLineOrder) {
  std::vector<Entrant> entrants;
  // Fires on every tick it is able to; the comment before shells_fired gives the resulting count
  // and damage.
  entrants.push_back({"GUN", std::make_unique<ScriptedRobot>([](RobotBody& body) { body.fire(0, 0); }), {}});
  // No controller and a problem text: this robot never plays. Its name holds the byte 0xff, which
  // is not UTF-8, to exercise the replacement in dump.
  entrants.push_back({"N\xff" "ME", nullptr, "cannot find it"});
  entrants.push_back({"SIT", std::make_unique<ScriptedRobot>([](RobotBody&) {}), {}});
  // Ticked until over(); the record below then reports tick 30.
  Match match(std::move(entrants), 3, 30);
  while (!match.over()) match.tick();
  nlohmann::json record =
      nlohmann::json::parse(stats_json(match, 18446744073709551615ULL, MatchNumber{2, 5}, false));
  EXPECT_EQ(record["version"], kStatsVersion);
  // A string, which a reader that keeps numbers as doubles still gets whole.
  EXPECT_EQ(record["seed"], "18446744073709551615");
  EXPECT_EQ(record["match"]["number"], 2);
  EXPECT_EQ(record["match"]["total"], 5);
  EXPECT_EQ(record["tick"], 30);
  EXPECT_EQ(record["rules"], kRulesEdition);
  EXPECT_EQ(record["halted"], false);
  ASSERT_EQ(record["robots"].size(), 3u);
  const nlohmann::json& gun = record["robots"][0];
  EXPECT_EQ(gun["name"], "GUN");
  EXPECT_EQ(gun["played"], true);
  EXPECT_EQ(gun["score"], 0);
  // A shell on its own head every reload: two shots in 30 ticks.
  EXPECT_EQ(gun["shells_fired"], 2);
  EXPECT_EQ(gun["hits"], 0);
  EXPECT_EQ(gun["damage_dealt"], 0);
  // Each of the two shells blasts next to its owner, adding kBlastNearDamage per shot.
  EXPECT_EQ(gun["damage_taken"], 2 * kBlastNearDamage);
  EXPECT_EQ(gun["ticks_survived"], 30);
  // A name that is no UTF-8 is still there, its odd byte replaced.
  EXPECT_EQ(record["robots"][1]["name"], "N\xef\xbf\xbd" "ME");
  // An absent entrant is still listed in its place, with played false and zero survival.
  EXPECT_EQ(record["robots"][1]["played"], false);
  EXPECT_EQ(record["robots"][1]["ticks_survived"], 0);
  EXPECT_EQ(record["robots"][2]["name"], "SIT");

  // Without a match number the "match" key is null, and halted is passed through as given.
  EXPECT_TRUE(nlohmann::json::parse(stats_json(match, 1, std::nullopt, true))["match"].is_null());
}

// What each robot printed goes with its statistics, oldest first.
TEST(Stats, EveryRobotsLogIsRecorded) {
  // A controller whose log is fixed, so the record's log can be checked without ticking the match
  // at all.
  class Printer : public RobotController {
   public:
    void tick(RobotBody&) override {}
    ProgramState state() const override { return ProgramState::kRunning; }
    std::vector<PrintedValue> log() const override { return {{0, 5}, {3, -1}}; }
  };
  std::vector<Entrant> entrants;
  entrants.push_back({"TALK", std::make_unique<Printer>(), {}});
  entrants.push_back({"SIT", std::make_unique<ScriptedRobot>([](RobotBody&) {}), {}});
  entrants.push_back({"GONE", nullptr, "cannot find it"});
  // Never ticked: log() answers the same on tick 0.
  Match match(std::move(entrants), 3, 5);
  nlohmann::json record = nlohmann::json::parse(stats_json(match, 1, std::nullopt, false));
  EXPECT_EQ(record["robots"][0]["log"], nlohmann::json::parse("[[0, 5], [3, -1]]"));
  // A robot that printed nothing and one that never loaded both give an empty array.
  EXPECT_EQ(record["robots"][1]["log"], nlohmann::json::array());
  EXPECT_EQ(record["robots"][2]["log"], nlohmann::json::array());
}

TEST(Stats, WrittenOverInPlace) {
  ScratchDirectory dir;
  std::vector<Entrant> entrants;
  entrants.push_back({"A", std::make_unique<ScriptedRobot>([](RobotBody&) {}), {}});
  Match match(std::move(entrants), 3, 30);
  // A file far longer than the JSON, so any leftover tail would show in the comparison if the file
  // were not replaced whole.
  dir.put(kStatsFile, std::string(10000, 'x'));
  ASSERT_TRUE(write_stats(match, 7, std::nullopt, false));
  EXPECT_EQ(dir.get(kStatsFile), stats_json(match, 7, std::nullopt, false));
}

TEST(Speed, KeptWithinAMatchSetOrTournamentAndResetAtTheStartOfANewOne) {
  ScratchDirectory dir;
  // Nothing has been kept yet, so the start speed is used.
  EXPECT_EQ(starting_speed(MatchNumber{2, 5}), kStartSpeed) << "no file yet";
  ASSERT_TRUE(keep_speed(5, MatchNumber{1, 5}));
  // The file holds the ticks value for index 5, then this match's number and total.
  EXPECT_EQ(dir.get(kSpeedFile), std::to_string(kSpeeds[5]) + " 1 5\n");
  struct Case {
    std::optional<MatchNumber> now;
    int expected;
  };
  const Case cases[] = {
      {MatchNumber{2, 5}, 5},          // the next match of the set
      {MatchNumber{1, 5}, 5},          // another game of a tournament's first round
      {MatchNumber{1, 3}, kStartSpeed},  // a new set
      {std::nullopt, kStartSpeed},     // no match number: nothing to go on
  };
  // Each case reads the same file that keep_speed(5, {1,5}) left.
  for (const Case& c : cases) EXPECT_EQ(starting_speed(c.now), c.expected);
  ASSERT_TRUE(keep_speed(0, MatchNumber{4, 5}));
  // Kept after match 4 of 5, so match 5 continues the set and gets index 0 back.
  EXPECT_EQ(starting_speed(MatchNumber{5, 5}), 0);
  // Match 1 of 5 after match 4 of 5 fails the match-1 check.
  EXPECT_EQ(starting_speed(MatchNumber{1, 5}), kStartSpeed) << "a new set after match 4 of 5";
  // An empty file, a ticks value that is not in kSpeeds, a non-number and a single field all fall
  // back.
  for (const char* junk : {"", "3 2 5", "x 2 5", "16"}) {
    dir.put(kSpeedFile, junk);
    EXPECT_EQ(starting_speed(MatchNumber{2, 5}), kStartSpeed) << junk;
  }
}

}  // namespace
}  // namespace gearfray::arena
