// Reproducible, recorded play with the real programs: one GEARFRAY_SEED
// gives the same tournament twice, down to the report, the results and the
// replays, and every game's replay ends as its results line says.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/e2e/pty_session.h"

namespace gearfray::e2e {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Reads a whole file as bytes; a file that cannot be opened yields an empty string.
std::string read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// What one tournament leaves in the play folder. The replays map is ordered by file name, which
// lets the test pair the two plays' replays in step.
struct Played {
  std::string report;
  std::vector<Json> results;
  std::map<std::string, std::string> replays;  // file name -> contents
};

// A tournament of the eight samples, four a game, two rounds, fast.
Played play_tournament(const std::string& folder, const std::string& tools) {
  // Clears the previous play's outputs first, so that everything read back afterwards comes from
  // this play alone.
  for (const char* name : {"report.dat", "results.jsonl"}) fs::remove(folder + "/" + name);
  fs::remove_all(folder + "/replays");
  PtySession game(GEARFRAY_BINARY, folder,
                  {"GEARFRAY_SOUND=off", "GEARFRAY_TOOLS=" + tools, "GEARFRAY_SEED=5"});
  Played played;
  // Without the menu this returns an empty Played, which the caller's check on the report then
  // stops at.
  if (!game.wait_for(15, 21, "Option: ")) return played;
  game.type("5\r");
  game.wait_for_anywhere("Fast? (y/N)");
  game.type("y\r");
  game.wait_for_anywhere("Enter the number of robots per game:");
  game.type("4\r");
  game.wait_for_anywhere("Enter the number of rounds:");
  game.type("2\r");
  EXPECT_TRUE(game.wait_for_anywhere("Standings after round 2:", std::chrono::seconds(120))) << game.screen();
  bool menu = false;
  // After the standings, a key is pressed up to ten times, waiting one second each, until the menu
  // prompt shows again.
  for (int i = 0; i < 10 && !menu; ++i) {
    game.type(" ");
    menu = game.wait_for(15, 21, "Option: ", std::chrono::seconds(1));
  }
  EXPECT_TRUE(menu) << game.screen();
  game.type("7\r");
  const int status = game.wait_exit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  played.report = read(folder + "/report.dat");
  std::istringstream lines(read(folder + "/results.jsonl"));
  // One JSON object per line: the tournament line first, then one line per game.
  for (std::string line; std::getline(lines, line);) played.results.push_back(Json::parse(line));
  if (fs::is_directory(folder + "/replays")) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder + "/replays"))
      played.replays[entry.path().filename().string()] = read(entry.path().string());
  }
  return played;
}

// What must be the same in two plays: everything but the times.
std::vector<Json> without_times(std::vector<Json> lines) {
  // Drops "time" and "series" and cuts "replay" to the length of "replays/00000001", which is 16
  // characters; the rest of the name differs between plays.
  for (Json& line : lines) {
    line.erase("time");
    line.erase("series");
    if (line.contains("replay") && line["replay"].is_string()) {
      line["replay"] = line["replay"].get<std::string>().substr(0, std::string("replays/00000001").size());
    }
  }
  return lines;
}

TEST(ReproducibleEndToEnd, OneSeedGivesTheSameTournamentTwiceAndEveryGameIsRecorded) {
  // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable buffer.
  std::string pattern = (fs::temp_directory_path() / "gearfray-seed-XXXXXX").string();
  const std::string folder = mkdtemp(pattern.data());
  const std::string prepare = "'" GEARFRAY_SOURCE_DIR "/scripts/prepare-play-folder.sh' '" + folder +
                              "' '" GEARFRAY_SOURCE_DIR "/robots/samples' '" GEARFRAY_COMPILE_PROGRAM
                              "' > /dev/null";
  ASSERT_EQ(std::system(prepare.c_str()), 0);
  const std::string tools = fs::path(GEARFRAY_COMPILE_PROGRAM).parent_path().string();

  const Played first = play_tournament(folder, tools);
  const Played second = play_tournament(folder, tools);
  ASSERT_FALSE(first.report.empty());
  EXPECT_EQ(first.report, second.report);
  // One tournament line plus two rounds of two games each (eight samples, four a game): 1 + 2 * 2
  // = 5.
  ASSERT_EQ(first.results.size(), 1u + 2 * 2);
  EXPECT_EQ(without_times(first.results), without_times(second.results));
  // The replays hold no time: the same bytes, under names that differ in
  // their times alone.
  ASSERT_EQ(first.replays.size(), 4u);
  ASSERT_EQ(second.replays.size(), 4u);
  // Both maps are ordered by name, so a and b walk matching entries; only the first 9 characters
  // of their names must agree.
  for (auto a = first.replays.begin(), b = second.replays.begin(); a != first.replays.end(); ++a, ++b) {
    EXPECT_EQ(a->first.substr(0, 9), b->first.substr(0, 9));
    EXPECT_EQ(a->second, b->second) << a->first;
  }

  // The results add up to the report, and name every game's replay and seed.
  EXPECT_EQ(first.results[0]["kind"], "tournament");
  EXPECT_EQ(first.results[0]["seed"], "5");
  std::map<std::string, int> added;
  std::set<std::uint64_t> seeds;
  for (std::size_t k = 1; k < first.results.size(); ++k) {
    const Json& game = first.results[k];
    ASSERT_TRUE(game["replay"].is_string()) << game.dump();
    // substr(8) strips the 8 characters of "replays/" to get the key used in the replays map.
    EXPECT_TRUE(first.replays.count(game["replay"].get<std::string>().substr(8))) << game.dump();
    seeds.insert(std::stoull(game["seed"].get<std::string>()));
    for (const Json& robot : game["robots"]) {
      added[robot["name"]] += robot["score"].get<int>();
      EXPECT_TRUE(robot.contains("damage_taken")) << robot.dump();
    }
  }
  EXPECT_EQ(seeds.size(), 4u) << "every game has its own seed";
  // Takes the report from its last total onward. Each entry after the blank line is read as a
  // name, one non-blank character and an integer.
  const std::string last = first.report.substr(first.report.find("Total score after round 2:"));
  std::istringstream entries(last.substr(last.find(":\n\n") + 3));
  std::map<std::string, int> reported;
  for (std::string name; entries >> name;) {
    char colon = 0;
    int total = 0;
    entries >> colon >> total;
    reported[name] = total;
  }
  EXPECT_EQ(added, reported) << first.report;

  // A game's replay ends as the game did: its panel shows the scores of its
  // results line.
  const Json& game = second.results[1];  // its replays are in the folder now
  const std::string view = folder + "/view.sh";
  // PtySession takes only a program path, so this script carries the replay argument to the
  // binary.
  std::ofstream(view) << "#!/bin/sh\nexec '" GEARFRAY_BINARY "' replay '" << game["replay"].get<std::string>()
                      << "'\n";
  fs::permissions(view, fs::perms::owner_all);
  PtySession viewer(view, folder, {"GEARFRAY_SOUND=off", "GEARFRAY_TOOLS=" + tools});
  ASSERT_TRUE(viewer.wait_for_anywhere("Seed " + game["seed"].get<std::string>())) << viewer.screen();
  viewer.type("e");
  ASSERT_TRUE(viewer.wait_for_anywhere("  score ")) << viewer.screen();
  for (const Json& robot : game["robots"]) {
    std::string name = robot["name"].get<std::string>();
    // Makes the name exactly 8 characters to match the panel's column: "Bo" becomes "Bo" plus six
    // spaces, and longer names are cut to 8.
    name.resize(8, ' ');
    const std::string screen = viewer.screen();
    const std::size_t at = screen.find(name + " damage ");
    ASSERT_NE(at, std::string::npos) << name << "\n" << screen;
    // The row runs from the name to the end of its screen line, so the score is looked for on that
    // robot's line only.
    const std::string row = screen.substr(at, screen.find('\n', at) - at);
    EXPECT_NE(row.find("  score " + std::to_string(robot["score"].get<int>())), std::string::npos)
        << row;
  }
  // dump() writes ticks_survived as plain JSON digits, matching the number on screen.
  EXPECT_NE(viewer.screen().find("ticks " + game["robots"][0]["ticks_survived"].dump()), std::string::npos)
      << viewer.screen();
  viewer.type("q");
  const int status = viewer.wait_exit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  fs::remove_all(folder);
}

}  // namespace
}  // namespace gearfray::e2e
