// The challenge's own arithmetic: which duels it plays, how their scores
// become each rung's tally, and how the table and the rung list read.
#include "tools/challenge/challenge.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tools/challenge/ladder.h"

namespace gearfray::challenge {
namespace {

using league::Game;
using league::GameResult;

// With rungs LOW and HIGH and 3 duels, game 4 is HIGH's duel 0: it reuses game 1's seed,
// game_seed(77, 1), and lists MINE first again; another challenge seed must change the seeds.
TEST(ChallengeGames, EachRungMeetsTheRobotInTheSameSeededDuelsWithTheOrderTakenInTurn) {
  const std::vector<Game> games = challenge_games("MINE", {"LOW", "HIGH"}, 3, 77);
  ASSERT_EQ(games.size(), 6u);
  for (std::size_t i = 0; i < games.size(); ++i) {
    EXPECT_EQ(games[i].number, static_cast<int>(i) + 1);
    const std::string rung = i < 3 ? "LOW" : "HIGH";
    const int duel = static_cast<int>(i % 3);
    EXPECT_EQ(games[i].seed, league::game_seed(77, duel + 1));
    EXPECT_EQ(games[i].robots, duel % 2 == 0 ? std::vector<std::string>({"MINE", rung})
                                             : std::vector<std::string>({rung, "MINE"}));
  }
  EXPECT_NE(challenge_games("MINE", {"LOW"}, 1, 78)[0].seed, games[0].seed);
}

// The static counter gives every result made in this file a distinct game number, and the seed is
// always 0.
GameResult duel(std::vector<std::string> robots, std::vector<int> points) {
  static int number = 0;
  return GameResult{Game{++number, 0, std::move(robots)}, std::move(points)};
}

// LOW: 4 duels, 2 wins, 1 loss and a 0-0 draw, with robot points 1+1+0+0 = 2 and rung points
// 0+0+1+0 = 1. HIGH: 2 losses with 0 against 2. The OTHER game is skipped and TOP stays all zero.
TEST(Tally, CountsTheRobotsSideWhicheverPlaceItHad) {
  const std::vector<GameResult> results = {
      duel({"MINE", "LOW"}, {1, 0}),  duel({"LOW", "MINE"}, {0, 1}),  // two wins
      duel({"LOW", "MINE"}, {1, 0}),                                  // a loss
      duel({"MINE", "LOW"}, {0, 0}),                                  // a draw
      duel({"HIGH", "MINE"}, {1, 0}), duel({"MINE", "HIGH"}, {0, 1}),
      duel({"MINE", "OTHER"}, {1, 0}),  // no rung: left out
  };
  const std::vector<RungResult> table = tally("MINE", {"LOW", "HIGH", "TOP"}, results);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0], (RungResult{1, "LOW", 4, 2, 1, 2, 1}));
  EXPECT_EQ(table[1], (RungResult{2, "HIGH", 2, 0, 2, 0, 2}));
  EXPECT_EQ(table[2], (RungResult{3, "TOP", 0, 0, 0, 0, 0}));
}

TEST(Tally, ARungIsBeatenByWinningMoreThanHalfItsDuels) {
  struct Case {
    int duels, wins;
    bool beaten;
  } cases[] = {{20, 11, true}, {20, 10, false}, {3, 2, true}, {1, 0, false}, {0, 0, false}};
  for (const Case& c : cases) {
    RungResult row{1, "R", c.duels, c.wins};
    EXPECT_EQ(beats(row), c.beaten) << c.wins << " of " << c.duels;
  }
}

TEST(Tally, TheHighestRungBeatenMayStandAboveOneThatIsNot) {
  // Rung C at 6 of 10 counts even though B below it is not beaten. After the changes, every rung
  // is at or under half, so the result is 0.
  std::vector<RungResult> table = {{1, "A", 10, 9}, {2, "B", 10, 3}, {3, "C", 10, 6}, {4, "D", 10, 5}};
  EXPECT_EQ(highest_beaten(table), 3);
  table[2].wins = 5;
  table[0].wins = 5;
  EXPECT_EQ(highest_beaten(table), 0);
}

TEST(Table, TextAndJsonSayTheSameRowsAndTheHighestRungBeaten) {
  // Columns are compared byte for byte, so any change of width or order in table_text shows here.
  const std::vector<RungResult> table = {{1, "SPINNER", 4, 4, 0, 4, 0},
                                         {2, "ROVER", 4, 1, 3, 1, 3}};
  const std::string text = table_text("mine", table, 4, 9);
  EXPECT_NE(text.find("mine against the ladder: 4 duels a rung, seed 9"), std::string::npos);
  EXPECT_NE(text.find("   1  SPINNER       4      4       0       4            0  beaten\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("   2  ROVER         4      1       3       1            3\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("The highest rung mine beats: 1 of 2, SPINNER (4 of 4 duels won)."),
            std::string::npos);

  const nlohmann::json json = nlohmann::json::parse(table_json("mine", table, 4, 9));
  EXPECT_EQ(json["robot"], "mine");
  EXPECT_EQ(json["seed"], 9);
  EXPECT_EQ(json["duels_per_rung"], 4);
  ASSERT_EQ(json["rungs"].size(), 2u);
  EXPECT_EQ(json["rungs"][1]["name"], "ROVER");
  EXPECT_EQ(json["rungs"][1]["wins"], 1);
  EXPECT_EQ(json["rungs"][1]["rung_points"], 3);
  EXPECT_EQ(json["rungs"][1]["beaten"], false);
  EXPECT_EQ(json["highest_beaten"], "SPINNER");
  EXPECT_EQ(json["highest_beaten_rung"], 1);

  // 2 of 4 is exactly half, so no rung is beaten: the text says so and the JSON gives null.
  const std::vector<RungResult> none = {{1, "SPINNER", 4, 2, 2, 2, 2}};
  EXPECT_NE(table_text("mine", none, 4, 9).find("mine beats no rung yet."), std::string::npos);
  EXPECT_TRUE(nlohmann::json::parse(table_json("mine", none, 4, 9))["highest_beaten"].is_null());
}

TEST(PlayingName, ARobotNamedLikeARungPlaysUnderAnotherName) {
  // The rungs already contain PLAYER, so a clash with SPINNER has to skip to PLAYER1.
  const std::vector<std::string> rungs = {"SPINNER", "PLAYER"};
  EXPECT_EQ(playing_name("mine", rungs), "mine");
  EXPECT_EQ(playing_name("spinner", rungs), "PLAYER1");
  EXPECT_EQ(playing_name("Player", {"PLAYER"}), "PLAYER1");
  // Names are compared across letter case in both directions: "Player" clashes with PLAYER and
  // "ROVER" with "rover".
  EXPECT_EQ(playing_name("ROVER", {"rover"}), "PLAYER");
}

TEST(RungList, ReadsNamesWeakestFirstAndRefusesWhatIsNoLadder) {
  std::string error;
  // Comment lines and blank lines are dropped, and spaces and a trailing CR are trimmed, leaving
  // the names in file order.
  EXPECT_EQ(parse_rung_list("# weakest first\nSPINNER\n\n  ROVER \r\nSEEKER", error),
            (std::vector<std::string>{"SPINNER", "ROVER", "SEEKER"}));
  struct Case {
    const char* text;
    const char* error;
  } refused[] = {
      {"SPINNER\nspinner\n", "LADDER.TXT line 2: spinner is a rung already"},
      {"SPINNER\nTOOLONGNAME\n", "LADDER.TXT line 2: 'TOOLONGNAME' is no robot name"},
      {"ROVER.RBC\n", "LADDER.TXT line 1: 'ROVER.RBC' is no robot name"},
      {"TWO WORDS\n", "LADDER.TXT line 1: 'TWO WORDS' is no robot name"},
      {"# nothing\n\n", "LADDER.TXT names no rung"},
  };
  // Each refusal must return nothing and give exactly the expected message, which includes the
  // line number where one applies.
  for (const Case& c : refused) {
    error.clear();
    EXPECT_FALSE(parse_rung_list(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace gearfray::challenge
