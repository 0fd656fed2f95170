#include "match/results.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <sstream>

#include "match/arena_run.h"
#include "match/tournament.h"
#include "platform/fake_hub.h"
#include "match/commands.h"
#include "workshop/commands.h"

namespace gearfray {
namespace {

using Json = nlohmann::json;

TEST(UtcTime, IsTheCalendarTimeInUtc) {
  EXPECT_EQ(utc_time(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(utc_time(1797444245), "2026-12-16T18:04:05Z");
}

// The lines of "results.jsonl", each parsed.
std::vector<Json> results_lines(const ScratchDirectory& dir) {
  std::vector<Json> lines;
  std::istringstream in(dir.get(kResultsFile).value_or(""));
  for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
  return lines;
}

// The totals of the last standings block of a report.
std::map<std::string, int> last_totals(const std::string& report) {
  std::map<std::string, int> totals;
  std::istringstream in(report.substr(report.rfind("after round")));
  std::string skip;
  std::getline(in, skip);
  for (std::string name, colon; in >> name;) {
    int total = 0;
    in >> colon >> total;  // "NAME :  9" reads as NAME, ":", 9
    totals[name] = total;
  }
  return totals;
}

class HubResultsTest : public ::testing::Test {
 protected:
  HubResultsTest() {
    // Each test starts as the hub does: its play seeded afresh from the
    // fake's environment (no GEARFRAY_SEED), whatever an earlier test of
    // this program chose.
    seed_play(fake.commands, fake.clock);
    // The fake arena: scores from the seed it was given and the robot's
    // place, "stats.json" as the arena programs leave it (unless this run
    // is to leave none).
    fake.commands.on_command = [this](const std::string& line) {
      const std::vector<std::string>& given = fake.commands.line_variables.back();
      std::uint64_t seed = 0;
      for (const std::string& variable : given) {
        if (variable.rfind("GEARFRAY_SEED=", 0) == 0)
          seed = std::stoull(variable.substr(variable.find('=') + 1));
      }
      std::istringstream words(line);
      std::string program;
      words >> program;
      std::vector<std::string> robots;
      for (std::string robot; words >> robot;) {
        // The shell takes the quotes off a name that needs them.
        if (robot.size() > 1 && robot.front() == '\'' && robot.back() == '\'')
          robot = robot.substr(1, robot.size() - 2);
        robots.push_back(robot);
      }
      std::string scores;
      // Odd runs leave the first version of the file (the seed a number),
      // even ones the second (the seed a string): the hub reads both.
      const bool first_version = fake.commands.lines.size() % 2 == 1;
      Json stats = {
          {"version", first_version ? 1 : 2},
          {"seed", first_version ? Json(seed) : Json(std::to_string(seed))},
          {"rules", 2},
          {"tick", 100 + fake.commands.lines.size()},
          {"replay", "replays/run" + std::to_string(fake.commands.lines.size()) + ".gfr"}};
      stats["robots"] = Json::array();
      for (std::size_t place = 0; place < robots.size(); ++place) {
        int score = static_cast<int>((seed >> (8 * place)) % 4);
        scores += std::to_string(score) + " ";
        stats["robots"].push_back({{"name", robots[place]}, {"score", score}, {"hits", 7 + place},
                                   {"log", Json::array({Json::array({3, 42})})}});
      }
      dir.put(kScoreFile, scores);
      // As the arena writes it: what is not UTF-8 in a name replaced.
      if (fake.commands.lines.size() != silent_run) {
        dir.put(kArenaStatsFile, stats.dump(-1, ' ', false, Json::error_handler_t::replace));
      }
      dir.put(kMessageFile, "0");
      return kCommandRan;
    };
  }

  // `keys`: past the warning (when there is one), and the last key.
  void tournament_of(std::initializer_list<const char*> robots, const char* rpg, const char* rounds,
                     const char* keys = "kk") {
    for (const char* robot : robots) dir.put(std::string(robot) + ".rac");
    fake.console.type_line(rpg);
    fake.console.type_line(rounds);
    fake.console.type(keys);
    tournament(fake.console, fake.commands, fake.folder, fake.clock, 1);
  }

  ScratchDirectory dir;
  FakeHub fake;
  std::size_t silent_run = 0;  // the run (from 1) that leaves no "stats.json"
};

TEST_F(HubResultsTest, ATournamentRecordsItsSettingsAndEveryGameAsTheReportAddsThemUp) {
  fake.commands.variables["GEARFRAY_SEED"] = "5";
  fake.commands.variables["GEARFRAY_RULES"] = "2";
  fake.clock.seconds = 1797444245;
  seed_play(fake.commands, fake.clock);
  silent_run = 4;
  dir.put(kArenaStatsFile, "{\"version\": 1, \"seed\": 999}");  // an earlier run's
  tournament_of({"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO"}, "2", "3");

  std::vector<Json> lines = results_lines(dir);
  ASSERT_EQ(lines.size(), 1u + 3 * 2);
  const Json& opening = lines[0];
  EXPECT_EQ(opening["version"], kResultsVersion);
  EXPECT_EQ(opening["kind"], "tournament");
  EXPECT_EQ(opening["time"], "2026-12-16T18:04:05Z");
  EXPECT_EQ(opening["seed"], "5");
  EXPECT_EQ(opening["fast"], true);
  EXPECT_EQ(opening["rules"], 2);
  EXPECT_EQ(opening["robots_per_game"], 2);
  EXPECT_EQ(opening["rounds"], 3);
  EXPECT_EQ(opening["robots_in_play"], Json({"ALPHA", "BRAVO", "CHARLIE", "DELTA"}));
  EXPECT_EQ(opening["left_out"], Json({"ECHO"}));

  std::map<std::string, int> added;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const Json& game = lines[k];
    SCOPED_TRACE(game.dump());
    EXPECT_EQ(game["kind"], "game");
    EXPECT_EQ(game["series"], opening["series"]);
    EXPECT_EQ(game["round"], (k + 1) / 2);
    EXPECT_EQ(game["game"], 2 - k % 2);
    EXPECT_EQ(game["games"], 2);
    EXPECT_EQ(game["run"], k);
    // The seed that the hub gave this run, and which game of which round
    // it is (the arena's heading); no match set's totals.
    EXPECT_EQ(fake.commands.line_variables[k - 1],
              (std::vector<std::string>{
                  "GEARFRAY_SEED=" + game["seed"].get<std::string>(),
                  "GEARFRAY_GAME=" + game["round"].dump() + " 3 " + game["game"].dump() + " 2",
                  "GEARFRAY_TOTALS="}));
    // The robots in command-line order.
    std::istringstream words(fake.commands.lines[k - 1]);
    std::string word;
    words >> word;
    ASSERT_EQ(game["robots"].size(), 2u);
    for (const Json& robot : game["robots"]) {
      words >> word;
      EXPECT_EQ(robot["name"], word);
      added[robot["name"]] += robot["score"].get<int>();
      EXPECT_EQ(robot["total"], added[robot["name"]]);
    }
    if (k == silent_run) {
      // No statistics of another run.
      EXPECT_TRUE(game["tick"].is_null());
      EXPECT_TRUE(game["rules"].is_null());
      EXPECT_TRUE(game["replay"].is_null());
      EXPECT_FALSE(game["robots"][0].contains("hits"));
    } else {
      EXPECT_EQ(game["tick"], 100 + k);
      EXPECT_EQ(game["rules"], 2) << "the arena's own word";
      EXPECT_EQ(game["replay"], "replays/run" + std::to_string(k) + ".gfr");
      EXPECT_EQ(game["robots"][1]["hits"], 8);
      EXPECT_EQ(game["robots"][0]["log"], Json::parse("[[3, 42]]"));
    }
  }
  EXPECT_EQ(added, last_totals(dir.get("report.dat").value_or("")));
}

TEST_F(HubResultsTest, OneSeedGivesTheSameTournamentTwice) {
  auto play = [&]() {
    fake.commands.variables["GEARFRAY_SEED"] = "12345";
    seed_play(fake.commands, fake.clock);
    dir.put("report.dat", "");
    dir.put(kResultsFile, "");
    fake.commands.lines.clear();
    fake.commands.line_variables.clear();
    tournament_of({"A", "B", "C", "D", "E", "F"}, "3", "4", "k");
    std::vector<Json> lines = results_lines(dir);
    for (Json& line : lines) {
      line.erase("time");
      line.erase("series");
    }
    return std::make_tuple(fake.commands.lines, fake.commands.line_variables, dir.get("report.dat"),
                           lines);
  };
  const auto first = play();
  fake.clock.seconds += 1000;
  const auto second = play();
  EXPECT_EQ(first, second);
  EXPECT_EQ(std::get<3>(first).size(), 1u + 4 * 2);
}

TEST_F(HubResultsTest, AMatchSetRecordsEveryMatchThatRan) {
  dir.put("A.rac");
  dir.put("B.rac");
  for (const char* line : {"a", "0", "a", "1", "n 3", "f", "d"}) fake.console.type_line(line);
  fake.commands.on_command = [this](const std::string&) {
    if (fake.commands.lines.size() == 2) return kCommandNotStarted;
    dir.put(kScoreFile, "32767 -2");
    dir.put(kMessageFile, "0");
    return kCommandRan;
  };
  set(fake.console, fake.commands, fake.folder, fake.clock);
  std::vector<Json> lines = results_lines(dir);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["kind"], "match set");
  EXPECT_EQ(lines[0]["rules"], 3) << "GEARFRAY_RULES unset: the default";
  EXPECT_EQ(lines[0]["matches"], 3);
  EXPECT_EQ(lines[0]["robots_in_play"], Json({"A", "B"}));
  EXPECT_TRUE(lines[0]["seed"].is_null());
  EXPECT_EQ(lines[1]["kind"], "match");
  EXPECT_EQ(lines[1]["match"], 1);
  EXPECT_EQ(lines[2]["match"], 3);  // match 2 could not be run
  EXPECT_TRUE(lines[2]["seed"].is_null());
  // What the hub added: the second 32767 only saturates the total.
  EXPECT_EQ(lines[1]["robots"], Json::parse(R"([{"name": "A", "score": 32767, "total": 32767},
                                                {"name": "B", "score": -2, "total": -2}])"));
  EXPECT_EQ(lines[2]["robots"], Json::parse(R"([{"name": "A", "score": 0, "total": 32767},
                                                {"name": "B", "score": -2, "total": -4}])"));
  // Each arena was told the totals before its match, for its panel, and
  // that it plays no tournament game.
  ASSERT_EQ(fake.commands.line_variables.size(), 3u);
  for (auto [run, totals] : {std::pair{0, "0 0"}, {1, "32767 -2"}, {2, "32767 -2"}}) {
    std::vector<std::string> told = fake.commands.line_variables[static_cast<std::size_t>(run)];
    std::erase_if(told, [](const std::string& variable) { return variable.rfind("GEARFRAY_SEED=", 0) == 0; });
    EXPECT_EQ(told, (std::vector<std::string>{std::string("GEARFRAY_TOTALS=") + totals, "GEARFRAY_GAME="})) << run;
  }
}

// A name is a file's bytes, UTF-8 or not: such a robot still gets its
// statistics, and its name shows replaced with its bytes beside it.
TEST_F(HubResultsTest, ARobotWhoseNameIsNotUtf8GetsItsStatisticsAndItsBytes) {
  tournament_of({"A\xff", "B"}, "2", "1");
  std::vector<Json> lines;
  std::istringstream in(dir.get(kResultsFile).value_or(""));
  for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));  // valid JSON
  ASSERT_EQ(lines.size(), 2u);
  const Json& robots = lines[1]["robots"];
  const Json& odd = robots[0]["name"] == "B" ? robots[1] : robots[0];
  const Json& plain = robots[0]["name"] == "B" ? robots[0] : robots[1];
  EXPECT_EQ(odd["name"], "A\xef\xbf\xbd");
  EXPECT_EQ(odd["name_hex"], "41ff");
  EXPECT_TRUE(odd["hits"].is_number()) << odd.dump(-1, ' ', false, Json::error_handler_t::replace);
  EXPECT_TRUE(plain["hits"].is_number());
  EXPECT_FALSE(plain.contains("name_hex"));
}

// The series keeps "results.jsonl" open from its first line to its last;
// a line that cannot be written in the middle of it is told at once, and
// the lines after it go on into the same file.
TEST_F(HubResultsTest, ASeriesOpensItsResultsOnceAndALineLostMidwayIsToldAtOnce) {
  const auto arena = fake.commands.on_command;
  std::vector<std::string> told_before_run;
  fake.commands.on_command = [&](const std::string& line) {
    told_before_run.push_back(fake.console.output());
    // The second game's line cannot be written; the third's can again.
    if (fake.commands.lines.size() == 2) fake.folder.refuse_write.insert(kResultsFile);
    if (fake.commands.lines.size() == 3) fake.folder.refuse_write.clear();
    return arena(line);
  };
  tournament_of({"A", "B", "C", "D"}, "2", "2");
  EXPECT_EQ(fake.folder.appending, std::vector<std::string>{kResultsFile});
  std::vector<Json> lines = results_lines(dir);
  ASSERT_EQ(lines.size(), 1u + 3);
  EXPECT_EQ(lines[0]["kind"], "tournament");
  const std::vector<std::pair<int, int>> kept = {{1, 1}, {2, 1}, {2, 2}};
  for (std::size_t k = 0; k < kept.size(); ++k) {
    EXPECT_EQ(lines[k + 1]["round"], kept[k].first);
    EXPECT_EQ(lines[k + 1]["game"], kept[k].second);
  }
  const std::string lost = "Error writing results.jsonl: round 1, game 2 is not in it.";
  // Told after the second game, before the third began.
  ASSERT_EQ(told_before_run.size(), 4u);
  EXPECT_EQ(told_before_run[1].find(lost), std::string::npos);
  EXPECT_NE(told_before_run[2].find(lost), std::string::npos) << told_before_run[2];
}

// A full disk: the player is told of each line lost as it is lost, and
// every line that is in the file is whole. A file whose last line was cut
// short gets a line end before the next.
TEST_F(HubResultsTest, ALineThatCannotBeWrittenIsToldAtOnceAndNoneIsTorn) {
  dir.put(kResultsFile, "{\"cut short");
  for (const char* robot : {"A", "B", "C", "D"}) dir.put(std::string(robot) + ".rac");
  fake.console.type_line("2");
  fake.console.type_line("2");
  fake.console.type("kk");
  {
    // Room for the opening line alone.
    FileSizeLimit full(600);
    tournament(fake.console, fake.commands, fake.folder, fake.clock, 1);
  }
  const std::string text = dir.get(kResultsFile).value_or("");
  ASSERT_EQ(text.rfind("{\"cut short\n", 0), 0u) << text;
  std::istringstream in(text.substr(text.find('\n') + 1));
  int whole = 0;
  for (std::string line; std::getline(in, line); ++whole) {
    EXPECT_FALSE(Json::parse(line, nullptr, false).is_discarded()) << line;
  }
  EXPECT_EQ(text.back(), '\n');
  ASSERT_GE(whole, 1);
  ASSERT_LT(whole, 5);
  const std::string screen = fake.console.output();
  EXPECT_NE(screen.find("Error writing results.jsonl: round 2, game 2 is not in it."), std::string::npos) << screen;
}

}  // namespace
}  // namespace gearfray
