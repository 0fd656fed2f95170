#include "programs/league/schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace gearfray::league {
namespace {

std::vector<std::string> field(int count) {
  std::vector<std::string> robots;
  for (int i = 0; i < count; ++i) robots.push_back("R" + std::to_string(i));
  return robots;
}

struct Counts {
  std::map<std::string, int> games;
  std::map<std::pair<std::string, std::string>, int> meetings;
  std::map<std::pair<std::string, int>, int> places;  // robot, place on the command line
};

Counts count(const std::vector<Game>& games, int size) {
  Counts counts;
  for (const Game& game : games) {
    EXPECT_EQ(static_cast<int>(game.robots.size()), size);
    EXPECT_EQ(std::set<std::string>(game.robots.begin(), game.robots.end()).size(), game.robots.size())
        << "a robot twice in game " << game.number;
    for (std::size_t i = 0; i < game.robots.size(); ++i) {
      ++counts.games[game.robots[i]];
      ++counts.places[{game.robots[i], static_cast<int>(i)}];
      for (std::size_t j = 0; j < game.robots.size(); ++j) {
        if (game.robots[i] < game.robots[j]) ++counts.meetings[{game.robots[i], game.robots[j]}];
      }
    }
  }
  return counts;
}

template <typename Map>
std::pair<int, int> spread(const Map& map) {
  auto [low, high] = std::minmax_element(map.begin(), map.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
  return {low->second, high->second};
}

TEST(ScheduleTest, EveryRobotPlaysItsGamesAndEveryPairMeetsAboutEquallyOften) {
  struct Case {
    int robots, games, size;
  };
  for (Case c : std::vector<Case>{{7, 20, 5}, {12, 20, 5}, {9, 15, 3}, {6, 10, 4}, {23, 20, 5}, {5, 20, 5}, {7, 3, 5}}) {
    SCOPED_TRACE(std::to_string(c.robots) + " robots, " + std::to_string(c.games) + " games of " +
                 std::to_string(c.size));
    std::vector<Game> games = make_schedule(field(c.robots), c.games, c.size, 99);
    Counts counts = count(games, c.size);
    ASSERT_EQ(static_cast<int>(counts.games.size()), c.robots);
    auto [fewest, most] = spread(counts.games);
    EXPECT_EQ(fewest, c.games);
    EXPECT_LE(most, c.games + 1);
    // Every pair meets, and the most-met pair meets at most 3 times more
    // than the least-met (opponents drawn at random: 0 to 9 meetings with
    // 23 robots).
    ASSERT_EQ(static_cast<int>(counts.meetings.size()), c.robots * (c.robots - 1) / 2);
    auto [least_met, most_met] = spread(counts.meetings);
    EXPECT_LE(most_met - least_met, 3);
    for (std::size_t i = 0; i < games.size(); ++i) EXPECT_EQ(games[i].number, static_cast<int>(i) + 1);
  }
}

TEST(ScheduleTest, GamesOfTwoInASmallFieldAreWholeRoundRobins) {
  // 5 robots, 8 games each: two round robins, every pair meets twice.
  std::vector<Game> games = make_schedule(field(5), 8, 2, 3);
  Counts counts = count(games, 2);
  EXPECT_EQ(games.size(), 20u);
  EXPECT_EQ(spread(counts.meetings), std::make_pair(2, 2));
  // The first 10 games are one whole round robin.
  Counts first = count(std::vector<Game>(games.begin(), games.begin() + 10), 2);
  EXPECT_EQ(first.meetings.size(), 10u);
  EXPECT_EQ(spread(first.meetings), std::make_pair(1, 1));
  // 4 robots, 4 games: one round robin (3 each), then one game more each.
  Counts more = count(make_schedule(field(4), 4, 2, 3), 2);
  EXPECT_EQ(spread(more.games), std::make_pair(4, 4));
}

TEST(ScheduleTest, TheSeedDecidesEverything) {
  std::vector<Game> one = make_schedule(field(8), 10, 4, 12345);
  EXPECT_EQ(make_schedule(field(8), 10, 4, 12345), one);
  EXPECT_NE(make_schedule(field(8), 10, 4, 12346), one);
  std::set<std::uint64_t> seeds;
  for (const Game& game : one) {
    EXPECT_EQ(game.seed, game_seed(12345, game.number));
    seeds.insert(game.seed);
  }
  EXPECT_EQ(seeds.size(), one.size());
  // No robot keeps one starting place: each is seen in at least 3 of 4.
  Counts counts = count(one, 4);
  for (const std::string& robot : field(8)) {
    int places = 0;
    for (int place = 0; place < 4; ++place) places += counts.places.count({robot, place}) ? 1 : 0;
    EXPECT_GE(places, 3) << robot;
  }
}

// A league that is resumed draws its schedule again from its seed: the
// games must be the very ones that earlier versions drew (digests of their
// "NUMBER SEED ROBOT..." lines).
TEST(ScheduleTest, TheGamesAreThoseEarlierVersionsDrew) {
  const struct {
    int field, games, size;
    std::uint64_t seed;
    std::size_t bytes;
    std::uint64_t digest;
  } cases[] = {
      {5, 8, 2, 7ull, 580, 0x76db6e1143c0a6d8ull},
      {7, 9, 2, 99ull, 931, 0xc84e5b691338245bull},
      {12, 10, 5, 12345ull, 934, 0x597e4bb3dbf10666ull},
      {9, 6, 3, 1ull, 577, 0x48da98d086cdd0a9ull},
      {200, 3, 5, 42ull, 5486, 0xd0cdf0f8101634e7ull},
  };
  for (const auto& c : cases) {
    std::vector<std::string> robots;
    for (int i = 0; i < c.field; ++i) robots.push_back("R" + std::to_string(i));
    std::string all;
    ScheduleStream stream(robots, c.games, c.size, c.seed);
    std::size_t streamed = 0;
    while (std::optional<Game> game = stream.next()) {
      ++streamed;
      all += std::to_string(game->number) + " " + std::to_string(game->seed);
      for (const std::string& robot : game->robots) all += " " + robot;
      all += "\n";
    }
    std::uint64_t digest = 1469598103934665603ull;  // FNV-1a
    for (unsigned char ch : all) digest = (digest ^ ch) * 1099511628211ull;
    EXPECT_EQ(all.size(), c.bytes) << c.field << " robots";
    EXPECT_EQ(digest, c.digest) << c.field << " robots";
    EXPECT_EQ(make_schedule(robots, c.games, c.size, c.seed).size(), streamed);
  }
}

TEST(ScheduleTest, PlanLinesCarryAWholeGame) {
  Game game{17, 18446744073709551615ull, {"SNIPER", "rammer", "Tracker"}};
  EXPECT_EQ(plan_line(game), "17 18446744073709551615 SNIPER rammer Tracker .");
  EXPECT_EQ(parse_plan_line(plan_line(game)), game);
  EXPECT_EQ(parse_plan_line("  17\t18446744073709551615 SNIPER rammer Tracker .\n"), game);
  for (const char* bad : {"", "\n", " .", "17 5 A .", "17 5 A B C D E F .", "0 5 A B .", "x 5 A B .",
                          "17 -5 A B .", "17 18446744073709551616 A B .", "17 5 A A .", "17 5x A B .",
                          // cut short: no end mark, whatever is left
                          "17 5 A B", "17 18446744073709551615 SNIPER rammer Track", "17 5 A B C",
                          // nor may a robot's name be the end mark ("17 5 A B ." cut from this)
                          "17 5 A B . C D ."}) {
    EXPECT_FALSE(parse_plan_line(bad)) << bad;
  }
}

}  // namespace
}  // namespace gearfray::league
