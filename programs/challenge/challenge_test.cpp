// The challenge's own arithmetic: which duels it plays, how their scores
// become each rung's tally, and how the table and the rung list read.
#include "programs/challenge/challenge.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "programs/challenge/ladder.h"

namespace gearfray::challenge {
namespace {

using league::Game;
using league::GameResult;

// Two rungs of three duels: indexes 0 to 2 are LOW and 3 to 5 are HIGH, numbered 1 to 6. The duel
// index i % 3 gives the seed and the order, so index 4 (duel 1) puts HIGH before MINE.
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
  // A different base seed must change the seed of duel 1.
  EXPECT_NE(challenge_games("MINE", {"LOW"}, 1, 78)[0].seed, games[0].seed);

  // Against a team rung each side is a pair, named together.
  const std::vector<Game> teams = challenge_games("MINE", {"LOW", "PAIR"}, 2, 77, {"PAIR"});
  // LOW is no team, so its odd duel is still one robot a side; PAIR's duels 0 and 1 are teams of
  // two in alternating order.
  ASSERT_EQ(teams.size(), 4u);
  EXPECT_EQ(teams[1].robots, (std::vector<std::string>{"LOW", "MINE"}));
  EXPECT_EQ(teams[2].robots, (std::vector<std::string>{"MINE", "MINE", "PAIR", "PAIR"}));
  EXPECT_EQ(teams[3].robots, (std::vector<std::string>{"PAIR", "PAIR", "MINE", "MINE"}));
  // teams[3] is PAIR's duel 1, the same duel index as games[1], so the seeds agree across rungs
  // and across calls with the same base seed.
  EXPECT_EQ(teams[3].seed, games[1].seed);
}

// Builds a finished game with seed 0; the static counter gives each result a fresh game number
// across all tests.
GameResult duel(std::vector<std::string> robots, std::vector<int> points) {
  static int number = 0;
  return GameResult{Game{++number, 0, std::move(robots)}, std::move(points)};
}

// LOW's worked figures: four duels with 2 wins, 1 loss and 1 draw; MINE scores 1+1+0+0 = 2 and LOW
// 0+0+1+0 = 1. The OTHER duel finds no row and is dropped, and TOP, never played, stays all zero.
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

// PAIR's tally has 3 duels, since the OTHER duel is foreign. MINE's points are 9+5+3 = 17 and
// PAIR's 8+6+3 = 17, with one win (9 to 8), one loss (5 to 6) and one draw (3 to 3).
TEST(Tally, ATeamDuelCountsEachSidesCopiesTogether) {
  const std::vector<GameResult> results = {
      // One copy of MINE scored nothing, but the pair outscored PAIR's.
      duel({"MINE", "MINE", "PAIR", "PAIR"}, {0, 9, 4, 4}),
      duel({"PAIR", "PAIR", "MINE", "MINE"}, {6, 0, 3, 2}),  // a loss: 6 to 5
      duel({"PAIR", "PAIR", "MINE", "MINE"}, {1, 2, 3, 0}),  // a draw
      duel({"MINE", "PAIR", "OTHER", "MINE"}, {9, 0, 0, 9}),  // a third robot: none of ours
  };
  const std::vector<RungResult> table = tally("MINE", {"LOW", "PAIR"}, results, {"PAIR"});
  ASSERT_EQ(table.size(), 2u);
  EXPECT_FALSE(table[0].team);
  EXPECT_EQ(table[1], (RungResult{2, "PAIR", 3, 1, 1, 17, 17, true}));
}

// Edge cases of the more-than-half rule: exactly half is not enough, and zero duels is never a
// beat.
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

// A and C are beaten (9 and 6 of 10) but B is not, so the answer is 3. With A and C at exactly 5
// of 10, none is beaten and the answer is 0.
TEST(Tally, TheHighestRungBeatenMayStandAboveOneThatIsNot) {
  std::vector<RungResult> table = {{1, "A", 10, 9}, {2, "B", 10, 3}, {3, "C", 10, 6}, {4, "D", 10, 5}};
  EXPECT_EQ(highest_beaten(table), 3);
  table[2].wins = 5;
  table[0].wins = 5;
  EXPECT_EQ(highest_beaten(table), 0);
}

// Checks the exact column widths of the text rows, and that no team note appears when no row is a
// team.
TEST(Table, TextAndJsonSayTheSameRowsAndTheHighestRungBeaten) {
  const std::vector<RungResult> table = {{1, "SPINNER", 4, 4, 0, 4, 0},
                                         {2, "ROVER", 4, 1, 3, 1, 3}};
  const DuelTerms terms{4, 3, 9};
  const std::string text = table_text("mine", table, terms);
  EXPECT_NE(text.find("mine against the ladder: 4 duels a rung, 3 matches a duel, seed 9"), std::string::npos);
  EXPECT_NE(text.find("   1  SPINNER       4      4       0       4            0  beaten\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("   2  ROVER         4      1       3       1            3\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("The highest rung mine beats: 1 of 2, SPINNER (4 of 4 duels won)."),
            std::string::npos);

  EXPECT_EQ(text.find("team"), std::string::npos) << text;
  const nlohmann::json json = nlohmann::json::parse(table_json("mine", table, terms));
  EXPECT_EQ(json["robot"], "mine");
  EXPECT_EQ(json["seed"], 9);
  EXPECT_EQ(json["duels_per_rung"], 4);
  EXPECT_EQ(json["matches_per_duel"], 3);
  ASSERT_EQ(json["rungs"].size(), 2u);
  EXPECT_EQ(json["rungs"][1]["name"], "ROVER");
  EXPECT_EQ(json["rungs"][1]["wins"], 1);
  EXPECT_EQ(json["rungs"][1]["rung_points"], 3);
  EXPECT_EQ(json["rungs"][1]["beaten"], false);
  EXPECT_EQ(json["highest_beaten"], "SPINNER");
  EXPECT_EQ(json["highest_beaten_rung"], 1);

  // A second table with no beaten rung (2 of 4 is exactly half) and one team row; it checks the
  // singular "match", the no-rung line and the team note.
  const std::vector<RungResult> none = {{1, "SPINNER", 4, 2, 2, 2, 2}, {2, "PAIR", 4, 0, 4, 0, 9, true}};
  const std::string none_text = table_text("mine", none, {4, 1, 9});
  EXPECT_NE(none_text.find("4 duels a rung, 1 match a duel"), std::string::npos) << none_text;
  EXPECT_NE(none_text.find("mine beats no rung yet."), std::string::npos);
  EXPECT_NE(none_text.find("PAIR is a team of 2: against it mine plays as a team of 2 too"), std::string::npos)
      << none_text;
  const nlohmann::json none_json = nlohmann::json::parse(table_json("mine", none, {4, 1, 9}));
  EXPECT_TRUE(none_json["highest_beaten"].is_null());
  EXPECT_EQ(none_json["rungs"][0]["team"], false);
  EXPECT_EQ(none_json["rungs"][1]["team"], true);
}

// Case is ignored for the robot and for each candidate: PLAYER is itself a rung in the first list,
// so spinner falls through to PLAYER1.
TEST(PlayingName, ARobotNamedLikeARungPlaysUnderAnotherName) {
  const std::vector<std::string> rungs = {"SPINNER", "PLAYER"};
  EXPECT_EQ(playing_name("mine", rungs), "mine");
  EXPECT_EQ(playing_name("spinner", rungs), "PLAYER1");
  EXPECT_EQ(playing_name("Player", {"PLAYER"}), "PLAYER1");
  EXPECT_EQ(playing_name("ROVER", {"rover"}), "PLAYER");
}

// Blank and # lines are skipped, and surrounding blanks and \r are trimmed. A lone "team" is a
// plain rung name, since no name precedes it, and duplicates are refused in any letter case.
TEST(RungList, ReadsNamesWeakestFirstAndRefusesWhatIsNoLadder) {
  std::string error;
  EXPECT_EQ(parse_rung_list("# weakest first\nSPINNER\n\n  ROVER \r\nSEEKER\nPAIR  team\r\n", error),
            (RungList{{"SPINNER", "ROVER", "SEEKER", "PAIR"}, {"PAIR"}}));
  EXPECT_EQ(parse_rung_list("team\n", error), (RungList{{"team"}, {}}));
  struct Case {
    const char* text;
    const char* error;
  } refused[] = {
      {"SPINNER\nspinner\n", "LADDER.TXT line 2: spinner is a rung already"},
      {"SPINNER\nTOOLONGNAME\n", "LADDER.TXT line 2: 'TOOLONGNAME' is no robot name"},
      {"ROVER.RBC\n", "LADDER.TXT line 1: 'ROVER.RBC' is no robot name"},
      {"TWO WORDS\n", "LADDER.TXT line 1: 'TWO WORDS' is no robot name"},
      {"PAIR teams\n", "LADDER.TXT line 1: 'PAIR teams' is no robot name"},
      {"TWO WORDS team\n", "LADDER.TXT line 1: 'TWO WORDS team' is no robot name"},
      {"PAIR team\npair\n", "LADDER.TXT line 2: pair is a rung already"},
      {"# nothing\n\n", "LADDER.TXT names no rung"},
  };
  for (const Case& c : refused) {
    error.clear();
    EXPECT_FALSE(parse_rung_list(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace gearfray::challenge
