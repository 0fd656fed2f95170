// The ratings against examples worked by hand from the update:
//   c     = sqrt(sum over players of (sigma^2 + beta^2))
//   C_q   = sum of exp(mu_s / c) over players s placed at q's place or lower
//   A_q   = how many players share q's place
//   for player i, over every q placed at i's place or higher:
//     omega_i = sigma_i^2 / c * sum ((i == q) - exp(mu_i / c) / C_q) / A_q
//     delta_i = (sigma_i / c) * sigma_i^2 / c^2
//               * sum (exp(mu_i/c)/C_q) (1 - exp(mu_i/c)/C_q) / A_q
//   mu_i' = mu_i + omega_i,  sigma_i' = sigma_i * sqrt(max(1 - delta_i, kappa))
// with beta = 25/6 and, for new robots, mu = 25, sigma = 25/3.
#include "programs/league/rating.h"

#include <gtest/gtest.h>

#include <vector>

#include "programs/league/results.h"
#include "programs/league/standings.h"

namespace gearfray::league {
namespace {

constexpr double kClose = 1e-9;

TEST(RatingTest, TwoNewRobotsTheWinnerGainsWhatTheLoserLoses) {
  // c = sqrt(2 (625/9 + 625/36)) = 13.176156917368248. Both strengths are
  // equal, so C_A = 2e (both at place 1 or lower), C_B = e.
  // A (place 1): q = A only, share 1/2: omega = (625/9)/c * 1/2 = 2.635231383473650.
  // B (place 2): q = A gives -1/2, q = B gives 1 - 1 = 0: omega = -2.635231383473650.
  // delta = (sigma/c) (sigma^2/c^2) (1/2)(1/2) = sqrt(0.4) * 0.4 * 0.25 for both,
  // sigma' = 8.3333.. * sqrt(1 - 0.0632456) = 8.065506316323548.
  std::vector<Rating> after = rate_game({Rating{}, Rating{}}, {1, 2});
  EXPECT_NEAR(after[0].mu, 27.635231383473650, kClose);
  EXPECT_NEAR(after[1].mu, 22.364768616526350, kClose);
  EXPECT_NEAR(after[0].sigma, 8.065506316323548, kClose);
  EXPECT_NEAR(after[1].sigma, 8.065506316323548, kClose);
}

TEST(RatingTest, ATieForSecondSharesTheLoss) {
  // A first, B and C tied second. c = sqrt(3 (625/9 + 625/36)) = 16.137430609197573;
  // all strengths equal (E): C_A = 3E, C_B = C_C = 2E; A_A = 1, A_B = A_C = 2.
  // A: q = A: (1 - 1/3) / 1 = 2/3; variance part (1/3)(2/3) = 2/9.
  // B: q = A: -1/3; q = B: (1 - 1/2)/2 = 1/4; q = C: -(1/2)/2 = -1/4: -1/3;
  //    variance part 2/9 + (1/4)/2 + (1/4)/2 = 17/36. C the same as B.
  // sigma^2/c = 4.303314829119352: mu_A = 25 + 2/3 of it = 27.868876552746237,
  // mu_B = mu_C = 25 - 1/3 of it = 23.565561723626880.
  // sigma/c = sqrt(4/15), sigma^2/c^2 = 4/15:
  // sigma_A = 8.3333.. * sqrt(1 - sqrt(4/15) * 4/15 * 2/9)   = 8.204837030780652,
  // sigma_B = 8.3333.. * sqrt(1 - sqrt(4/15) * 4/15 * 17/36) = 8.057829747583876.
  std::vector<Rating> after = rate_game({Rating{}, Rating{}, Rating{}}, {1, 2, 2});
  EXPECT_NEAR(after[0].mu, 27.868876552746237, kClose);
  EXPECT_NEAR(after[1].mu, 23.565561723626880, kClose);
  EXPECT_NEAR(after[2].mu, 23.565561723626880, kClose);
  EXPECT_NEAR(after[0].sigma, 8.204837030780652, kClose);
  EXPECT_NEAR(after[1].sigma, 8.057829747583876, kClose);
  EXPECT_NEAR(after[2].sigma, 8.057829747583876, kClose);
}

TEST(RatingTest, AnUpsetMovesTheLessCertainRobotFurther) {
  // A (mu 30, sigma 5) loses to B (mu 20, sigma 8).
  // c = sqrt(25 + 64 + 2 (25/6)^2) = 11.123049142309057; B's share of the
  // field at place 1: p = e^(20/c) / (e^(30/c) + e^(20/c)) = 1 / (1 + e^(10/c))
  // = 0.2892490393364254.
  // B: omega = 64/c (1 - p) = +4.089531647347; A: omega = -25/c (1 - p) = -1.597473299745.
  // sigma_B = sqrt(64 (1 - (8/c)(64/c^2) p (1-p)))  = 7.687966593908736,
  // sigma_A = sqrt(25 (1 - (5/c)(25/c^2) p (1-p)))  = 4.953096026016899.
  std::vector<Rating> after = rate_game({Rating{30, 5}, Rating{20, 8}}, {2, 1});
  EXPECT_NEAR(after[0].mu, 28.402526700255077, kClose);
  EXPECT_NEAR(after[1].mu, 24.089531647347000, 1e-9);
  EXPECT_NEAR(after[0].sigma, 4.953096026016899, kClose);
  EXPECT_NEAR(after[1].sigma, 7.687966593908736, kClose);
}

TEST(RatingTest, PlacesFromPoints) {
  struct Case {
    std::vector<int> points;
    std::vector<int> ranks;
  };
  for (const Case& c : std::vector<Case>{{{3, 1, 1, 0}, {1, 2, 2, 4}},
                                         {{0, 4, 2, 3, 1}, {5, 1, 3, 2, 4}},
                                         {{0, 0}, {1, 1}},
                                         {{1, 1, 0}, {1, 1, 3}}}) {
    EXPECT_EQ(ranks_from_points(c.points), c.ranks) << ::testing::PrintToString(c.points);
  }
}

GameResult result(int number, std::vector<std::string> robots, std::vector<int> points) {
  GameResult made;
  made.game.number = number;
  made.game.robots = std::move(robots);
  made.points = std::move(points);
  return made;
}

TEST(StandingsTest, GamesAreRatedInTheOrderOfTheirNumbers) {
  std::vector<GameResult> in_order = {result(1, {"A", "B"}, {1, 0}), result(2, {"B", "C"}, {1, 0}),
                                      result(3, {"C", "A"}, {1, 0})};
  std::vector<GameResult> as_finished = {in_order[2], in_order[0], in_order[1]};
  Standings expected = rate_results({}, in_order);
  EXPECT_EQ(rate_results({}, as_finished), expected);
  // The first game is the worked example above.
  EXPECT_EQ(expected["A"].games, 2);
  EXPECT_EQ(expected["A"].wins, 1);
}

TEST(StandingsTest, ARobotThatScoresNothingRanksLast) {
  // BROKEN could not be loaded: the arena gives it 0 in every game.
  std::vector<GameResult> results;
  for (int number = 1; number <= 6; ++number) {
    results.push_back(result(number, {"BROKEN", "A", "B"}, {0, number % 2, 1 - number % 2}));
  }
  // A game in which nobody outlived anybody: a shared first place, no win.
  results.push_back(result(7, {"BROKEN", "A", "B"}, {0, 0, 0}));
  std::vector<LeaderboardRow> rows = leaderboard(rate_results({}, results));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows.back().robot, "BROKEN");
  EXPECT_EQ(rows.back().standing.games, 7);
  EXPECT_EQ(rows.back().standing.wins, 0);
  EXPECT_LT(rows.back().standing.rating.mu, kStartMu - 4);
  EXPECT_EQ(rows[0].standing.wins + rows[1].standing.wins, 6);
}

TEST(StandingsTest, CarriedRatingsAreTheStartAndSurviveTheFile) {
  Standings start;
  start["A"] = Standing{Rating{30.125, 2.5}, 40, 22};
  start["GONE"] = Standing{Rating{21, 3}, 9, 1};
  Standings after = rate_results(start, {result(1, {"A", "B"}, {0, 1})});
  EXPECT_EQ(after["A"].games, 41);
  EXPECT_LT(after["A"].rating.mu, 30.125);
  EXPECT_EQ(after["GONE"], start["GONE"]);
  std::optional<Standings> back = parse_ratings(ratings_json(after));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, after);  // exactly: the file keeps every bit of a double
  EXPECT_FALSE(parse_ratings("{\"version\":1,\"robots\":{\"A\":{\"mu\":1}}}"));
  EXPECT_FALSE(parse_ratings("not json"));
  EXPECT_FALSE(parse_ratings("{\"version\":2,\"robots\":{}}"));
}

TEST(StandingsTest, LeaderboardRanksByConservativeRating) {
  Standings standings;
  standings["SURE"] = Standing{Rating{26, 1}, 50, 10};      // 23
  standings["LUCKY"] = Standing{Rating{35, 5}, 3, 3};       // 20
  standings["NEW"] = Standing{};                            // 0
  standings["A,\"Q\""] = Standing{Rating{24, 0.5}, 60, 5};  // 22.5
  std::vector<LeaderboardRow> rows = leaderboard(standings);
  std::vector<std::string> order;
  for (const LeaderboardRow& row : rows) order.push_back(row.robot);
  EXPECT_EQ(order, (std::vector<std::string>{"SURE", "A,\"Q\"", "LUCKY", "NEW"}));
  std::string csv = leaderboard_csv(rows);
  EXPECT_NE(csv.find("1,SURE,23.000000,1.000000,26.000000,50,10\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("2,\"A,\"\"Q\"\"\",22.500000,"), std::string::npos) << csv;
  EXPECT_NE(leaderboard_text(rows).find("   3  LUCKY        20.00         5.00      3     3\n"),
            std::string::npos)
      << leaderboard_text(rows);
  // Only the robots asked for, one yet to play among them.
  std::vector<LeaderboardRow> some = leaderboard(standings, {"LUCKY", "UNPLAYED"});
  ASSERT_EQ(some.size(), 2u);
  EXPECT_EQ(some[1].robot, "UNPLAYED");
  EXPECT_EQ(some[1].standing, Standing{});
}

}  // namespace
}  // namespace gearfray::league
