#include "programs/league/results.h"

#include <gtest/gtest.h>

namespace gearfray::league {
namespace {

TEST(ResultsTest, GameLinesReadBackAsWritten) {
  GameResult result{{12, 18446744073709551615ull, {"SNIPER", "rammer"}}, {1, 0}};
  std::string line = result_line(result);
  EXPECT_EQ(line, R"({"game":12,"points":[1,0],"robots":["SNIPER","rammer"],"seed":"18446744073709551615"})");
  EXPECT_EQ(parse_result_line(line), result);
  // The first version's lines, seeds as numbers, still read.
  EXPECT_EQ(parse_result_line(R"({"game":12,"points":[1,0],"robots":["SNIPER","rammer"],"seed":18446744073709551615})"),
            result);
  for (const char* bad : {"", "{", "[1]", R"({"game":1,"seed":1,"robots":["A","B"],"points":[1]})",
                          R"({"game":0,"seed":1,"robots":["A","B"],"points":[1,0]})",
                          R"({"game":1,"seed":1,"robots":["A","A"],"points":[1,0]})",
                          R"({"game":1,"seed":-1,"robots":["A","B"],"points":[1,0]})",
                          R"({"game":1,"seed":"-1","robots":["A","B"],"points":[1,0]})",
                          R"({"game":1,"seed":"","robots":["A","B"],"points":[1,0]})",
                          R"({"game":1,"seed":"12x","robots":["A","B"],"points":[1,0]})",
                          R"({"game":1,"seed":"18446744073709551616","robots":["A","B"],"points":[1,0]})",
                          R"({"game":1,"robots":["A","B"],"points":[1,0]})",
                          // no robot scores more than a match can give, nor less than nothing
                          R"({"game":1,"seed":"1","robots":["A","B"],"points":[100000,0]})",
                          R"({"game":1,"seed":"1","robots":["A","B"],"points":[-1,0]})"}) {
    EXPECT_FALSE(parse_result_line(bad)) << bad;
  }
}

TEST(ResultsTest, AResultsFileKeepsItsLeagueAndEveryWholeGame) {
  LeagueSetup setup;
  setup.seed = 7;
  setup.games_per_robot = 3;
  setup.size = 2;
  setup.robots = {"A", "B", "C"};
  setup.start["A"] = Standing{Rating{27.5, 4.25}, 8, 3};
  GameResult first{{1, 11, {"A", "B"}}, {1, 0}};
  GameResult second{{2, 22, {"C", "A"}}, {0, 1}};
  // A stop can leave the last line cut short; a game told twice counts once.
  std::string text = setup_line(setup) + "\n" + result_line(first) + "\n" + result_line(second) +
                     "\n" + result_line(first) + "\n" + result_line(second).substr(0, 20);
  ResultsFile file = read_results(text);
  ASSERT_TRUE(file.setup);
  EXPECT_EQ(*file.setup, setup);
  EXPECT_EQ(file.results, (std::vector<GameResult>{first, second}));
  // Lines collected from single games have no league line.
  ResultsFile collected = read_results(result_line(second) + "\n" + result_line(first) + "\n");
  EXPECT_FALSE(collected.setup);
  EXPECT_EQ(collected.results.size(), 2u);
  // A league line of the first version (seeds as numbers) still reads; one
  // of a later version is not taken for this one.
  std::string line = setup_line(setup);
  ASSERT_NE(line.find("\"league\":2"), std::string::npos) << line;
  ASSERT_NE(line.find("\"seed\":\"7\""), std::string::npos) << line;
  std::string first_version = line;
  first_version.replace(first_version.find("\"league\":2"), 10, "\"league\":1");
  first_version.replace(first_version.find("\"seed\":\"7\""), 10, "\"seed\":7");
  LeagueSetup old_setup = setup;
  old_setup.version = 1;
  EXPECT_EQ(parse_setup_line(first_version), old_setup);
  std::string later = line;
  later.replace(later.find("\"league\":2"), 10, "\"league\":3");
  EXPECT_FALSE(parse_setup_line(later));
}

// A league goes on only from its own games: a line of another league, or
// one whose robots are not those its schedule gave the game, is named.
TEST(ResultsTest, ResultsThatTheScheduleDoesNotHoldAreNamed) {
  const std::vector<Game> schedule = {{1, 11, {"A", "B"}}, {2, 22, {"C", "A"}}};
  const struct {
    GameResult result;
    const char* named;  // nullptr: one of the schedule's games
  } cases[] = {
      {{{2, 22, {"C", "A"}}, {0, 1}}, nullptr},
      {{{3, 33, {"A", "B"}}, {0, 1}}, "game 3 (A B, seed 33)"},   // past the schedule's end
      {{{2, 23, {"C", "A"}}, {0, 1}}, "game 2 (C A, seed 23)"},   // another league's seed
      {{{2, 22, {"C", "X"}}, {0, 1}}, "game 2 (C X, seed 22)"},   // a robot from outside
      {{{2, 22, {"A", "C"}}, {0, 1}}, "game 2 (A C, seed 22)"},   // another order
  };
  for (const auto& c : cases) {
    ResultsFile file;
    file.results = {{{1, 11, {"A", "B"}}, {1, 0}}, c.result};
    std::optional<std::string> foreign = foreign_result(file, schedule);
    if (c.named == nullptr) {
      EXPECT_FALSE(foreign) << *foreign;
    } else {
      ASSERT_TRUE(foreign) << c.named;
      EXPECT_NE(foreign->find(c.named), std::string::npos) << *foreign;
    }
  }
}

}  // namespace
}  // namespace gearfray::league
