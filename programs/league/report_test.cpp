#include "programs/league/report.h"

#include <gtest/gtest.h>

namespace gearfray::league {
namespace {

GameResult game(int number, std::vector<std::string> robots, std::vector<int> points) {
  return {{number, static_cast<std::uint64_t>(number), std::move(robots)}, std::move(points)};
}

// Games given out of order, a robot with a rating from before and one that
// joins late: the history ends where the leaderboard's rating stands, each
// point after a game of that robot, in the order the games are rated.
TEST(LeagueReportPage, TheHistoryEndsAtTheStandingsAndFollowsTheGamesInOrder) {
  const std::vector<GameResult> results = {game(3, {"B", "C"}, {1, 0}), game(1, {"A", "B"}, {1, 0}),
                                           game(2, {"A", "B"}, {0, 1})};
  Standings start;
  start["A"].rating = {30, 2};
  start["Z"].rating = {20, 1};  // rated before, plays none of these
  const RatingHistory history = rating_history(start, results);
  const Standings standings = rate_results(start, results);
  for (const auto& [robot, standing] : standings) {
    ASSERT_TRUE(history.count(robot)) << robot;
    EXPECT_DOUBLE_EQ(history.at(robot).back().rating.mu, standing.rating.mu) << robot;
    EXPECT_DOUBLE_EQ(history.at(robot).back().rating.sigma, standing.rating.sigma) << robot;
  }
  auto afters = [&](const std::string& robot) {
    std::vector<int> at;
    for (const HistoryPoint& point : history.at(robot)) at.push_back(point.after);
    return at;
  };
  EXPECT_EQ(afters("A"), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(afters("B"), (std::vector<int>{0, 1, 2, 3}));  // new: from where it stood before game 1
  EXPECT_EQ(afters("C"), (std::vector<int>{2, 3}));
  EXPECT_EQ(afters("Z"), (std::vector<int>{0}));
  EXPECT_DOUBLE_EQ(history.at("A").front().rating.mu, 30);
  EXPECT_GT(history.at("A")[1].rating.mu, 30) << "A won game 1, the first rated";
}

TEST(LeagueReportPage, HeadToHeadCountsEveryPairOfEveryGame) {
  const auto meetings = head_to_head({game(1, {"C", "A", "B"}, {2, 1, 1}), game(2, {"B", "A"}, {1, 0})});
  ASSERT_EQ(meetings.size(), 3u);
  const HeadToHead ab = meetings.at({"A", "B"});
  EXPECT_EQ(ab.ahead, 0);
  EXPECT_EQ(ab.behind, 1);
  EXPECT_EQ(ab.level, 1);
  EXPECT_EQ(meetings.at({"A", "C"}).behind, 1);
  EXPECT_EQ(meetings.at({"B", "C"}).behind, 1);
}

// A name is a file name and may hold anything: on the page it is text,
// never markup, and the page asks for nothing from outside.
TEST(LeagueReportPage, ThePageShowsEveryNameAsTextAndLoadsNothing) {
  ReportInput input;
  input.results = {game(1, {"<b>&\"x'", "PLAIN\x1b"}, {1, 0})};
  input.source = "results.jsonl";
  const std::string page = report_html(input);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_EQ(page.find('\x1b'), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;&amp;&quot;x&#39;"), std::string::npos);
  EXPECT_NE(page.find("PLAIN\xEF\xBF\xBD"), std::string::npos);
  for (const char* fetch : {" src=", " href=", "url(", "@import"}) EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;
  EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
  EXPECT_NE(page.find("games collected from a plan"), std::string::npos);
}

}  // namespace
}  // namespace gearfray::league
