// The whole game as a newcomer plays it: a play folder prepared with the
// sample robots, a tournament and a match set in fast mode on the real
// arena program, and a robot compiled from the menu.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/e2e/job_shell.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/terminal_checks.h"

namespace gearfray::e2e {
namespace {

namespace fs = std::filesystem;

std::set<std::string> files_of(const std::string& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// A folder of stand-ins that run the real companion programs and, for
// `fast`, keep a copy of every score.dat the arena wrote.
std::string recording_tools(const std::string& folder) {
  const std::string real = fs::path(GEARFRAY_COMPILE_PROGRAM).parent_path().string();
  fs::create_directory(folder);
  for (const char* program : {"compile", "arena", "edit", "debug"}) {
    std::ofstream(folder + "/" + program) << "#!/bin/sh\nexec '" << real << "/" << program << "' \"$@\"\n";
    fs::permissions(folder + "/" + program, fs::perms::owner_all);
  }
  std::ofstream(folder + "/fast") << "#!/bin/sh\n'" << real << "/fast' \"$@\"\necho \"$@\" $(cat score.dat) >> '"
                                  << folder << "/scores.log'\n";
  fs::permissions(folder + "/fast", fs::perms::owner_all);
  return folder;
}

TEST(GameEndToEnd, APreparedFolderPlaysATwoRoundTournamentInFastMode) {
  std::string pattern = (fs::temp_directory_path() / "gearfray-game-XXXXXX").string();
  const std::string folder = mkdtemp(pattern.data());
  const std::string prepare = "'" GEARFRAY_SOURCE_DIR "/scripts/prepare-play-folder.sh' '" + folder +
                              "' '" GEARFRAY_SOURCE_DIR "/robots/samples' '" GEARFRAY_COMPILE_PROGRAM
                              "'";
  ASSERT_EQ(std::system(prepare.c_str()), 0);
  const std::set<std::string> prepared = files_of(folder);
  ASSERT_TRUE(prepared.count("SNIPER.rac"));
  const std::string tools = recording_tools(folder + ".tools");

  {
    PtySession game(GEARFRAY_BINARY, folder, {"GEARFRAY_SOUND=off", "GEARFRAY_TOOLS=" + tools});
    ASSERT_TRUE(game.wait_for(15, 21, "Option: ")) << game.screen();
    game.type("5\r");
    ASSERT_TRUE(game.wait_for_anywhere("Fast? (y/N)")) << game.screen();
    game.type("y\r");
    ASSERT_TRUE(game.wait_for_anywhere("Enter the number of robots per game:")) << game.screen();
    game.type("4\r");  // the eight samples make two games a round
    ASSERT_TRUE(game.wait_for_anywhere("Enter the number of rounds:")) << game.screen();
    game.type("2\r");
    ASSERT_TRUE(game.wait_for_anywhere("Standings after round 2:", std::chrono::seconds(120)))
        << game.screen();
    // The standings stay a while before the key is read: press until the
    // menu is back.
    bool menu = false;
    for (int i = 0; i < 10 && !menu; ++i) {
      game.type(" ");
      menu = game.wait_for(15, 21, "Option: ", std::chrono::seconds(1));
    }
    ASSERT_TRUE(menu) << game.screen();
    game.type("7\r");
    const int status = game.wait_exit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(terminal_restored(game));
  }

  std::ifstream file(folder + "/report.dat");
  std::stringstream report;
  report << file.rdbuf();
  EXPECT_NE(report.str().find("Total score after round 1:"), std::string::npos) << report.str();
  EXPECT_NE(report.str().find("Total score after round 2:"), std::string::npos) << report.str();
  for (const char* robot :
       {"DODGER", "LEADER", "PACK", "RAMMER", "SITTER", "SNIPER", "TRACKER", "WALLER"})
    EXPECT_NE(report.str().find(robot), std::string::npos) << robot << "\n" << report.str();

  // The last standings hold, for every robot, the sum of what the arena
  // gave it in both rounds.
  std::ifstream log(tools + "/scores.log");
  std::map<std::string, int> expected;
  int games = 0;
  for (std::string line; std::getline(log, line); ++games) {
    std::istringstream words(line);
    std::string names[4];
    for (auto& name : names) words >> name;
    for (auto& name : names) {
      int score = 0;
      words >> score;
      expected[name] += score;
    }
  }
  EXPECT_EQ(games, 4);
  std::string last = report.str().substr(report.str().find("Total score after round 2:"));
  std::map<std::string, int> reported;
  std::istringstream entries(last.substr(last.find(":\n\n") + 3));
  for (std::string name, colon; entries >> name;) {
    int total = 0;
    char mark = 0;
    entries >> mark >> total;
    reported[name] = total;
  }
  EXPECT_EQ(reported, expected) << report.str();

  // Nothing is left but the report, the two exchange files, the last
  // game's statistics, the results and the games' replays.
  for (const std::string& name : files_of(folder)) {
    if (prepared.count(name)) continue;
    EXPECT_TRUE(name == "report.dat" || name == "message.dat" || name == "score.dat" ||
                name == "stats.json" || name == "results.jsonl" || name == "replays")
        << name;
  }
  EXPECT_EQ(files_of(folder + "/replays").size(), 4u);
  fs::remove_all(folder);
  fs::remove_all(tools);
}

// The tick the arena's panel shows ("Tick N  speed xK"), or -1.
long shown_tick(PtySession& game) {
  const std::string screen = game.screen();
  const std::size_t at = screen.find("Tick ");
  return at == std::string::npos ? -1 : std::strtol(screen.c_str() + at + 5, nullptr, 10);
}

// Ctrl-Z during a match that the hub started, then fg, again and again:
// every time the shell gets its terminal back in line mode, and after fg
// the match goes on in single keys, never left stopped.
TEST(GameEndToEnd, AMatchStartedByTheHubSurvivesEveryCtrlZAndFg) {
  std::string pattern = (fs::temp_directory_path() / "gearfray-stops-XXXXXX").string();
  const std::string base = mkdtemp(pattern.data());
  const std::string folder = base + "/play";
  const std::string prepare = "'" GEARFRAY_SOURCE_DIR "/scripts/prepare-play-folder.sh' '" + folder +
                              "' '" GEARFRAY_SOURCE_DIR "/robots/samples' '" GEARFRAY_COMPILE_PROGRAM "'";
  ASSERT_EQ(std::system(prepare.c_str()), 0);
  // Two sitting targets: a match that lasts.
  for (const std::string& name : files_of(folder)) {
    if (name.ends_with(".rac") && name != "SITTER.rac") fs::remove(folder + "/" + name);
  }
  fs::copy_file(folder + "/SITTER.rac", folder + "/IDLE.rac");
  const std::string tools = recording_tools(base + "/tools");
  constexpr int kCycles = 15;
  const std::string shell = repeating_job_shell(base + "/shell.sh", "'" GEARFRAY_BINARY "'", kCycles);
  // By the second edition's rules two sitters play to the tick limit; the
  // third's drain would end their match before the last cycle.
  PtySession game(shell, folder, {"GEARFRAY_SOUND=off", "GEARFRAY_TOOLS=" + tools, "GEARFRAY_RULES=2"});
  ASSERT_TRUE(game.wait_for(15, 21, "Option: ")) << game.screen();
  game.type("4\r");
  for (const char* answer : {"a\r", "0\r", "a\r", "1\r", "d\r"}) {
    game.drain(std::chrono::milliseconds(100));
    game.type(answer);
  }
  ASSERT_TRUE(game.wait_for_anywhere("Tick ", std::chrono::seconds(20))) << game.screen();
  ASSERT_TRUE(wait_for_key_mode(game));
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle + 1));
    game.type("\x1a");
    // The shell's terminal in line mode with echo. (Its question may not
    // be in sight: the shell can ask before the arena has left its screen.)
    bool lines = false;
    for (int i = 0; i < 500 && !lines; ++i) {
      game.drain(std::chrono::milliseconds(10));
      lines = (game.settings().c_lflag & (ICANON | ECHO)) == (ICANON | ECHO);
    }
    ASSERT_TRUE(lines) << game.screen();
    game.drain(std::chrono::milliseconds(50));
    game.type("\n");
    ASSERT_TRUE(wait_for_key_mode(game)) << game.screen();
    // The match goes on: the tick moves.
    const long tick = shown_tick(game);
    bool moved = false;
    for (int i = 0; i < 100 && !moved; ++i) {
      game.drain(std::chrono::milliseconds(20));
      moved = shown_tick(game) > tick;
    }
    ASSERT_TRUE(moved) << "frozen at tick " << tick << "\n" << game.screen();
  }
  game.type("q");
  bool menu = false;
  for (int i = 0; i < 20 && !menu; ++i) {
    menu = game.wait_for(15, 21, "Option: ", std::chrono::milliseconds(500));
    if (!menu) game.type(" ");
  }
  ASSERT_TRUE(menu) << game.screen();
  game.type("7\r");
  EXPECT_EQ(game.wait_exit(), 0);
  fs::remove_all(base);
}

TEST(GameEndToEnd, CompileThroughTheMenuThenAMatchSetWhoseTotalsAreTheArenasScores) {
  std::string pattern = (fs::temp_directory_path() / "gearfray-set-XXXXXX").string();
  const std::string base = mkdtemp(pattern.data());
  const std::string folder = base + "/play";
  const std::string prepare = "'" GEARFRAY_SOURCE_DIR "/scripts/prepare-play-folder.sh' '" + folder +
                              "' '" GEARFRAY_SOURCE_DIR "/robots/samples' '" GEARFRAY_COMPILE_PROGRAM
                              "'";
  ASSERT_EQ(std::system(prepare.c_str()), 0);
  const std::string tools = recording_tools(base + "/tools");

  PtySession game(GEARFRAY_BINARY, folder,
                  {"GEARFRAY_SOUND=off", "GEARFRAY_TOOLS=" + tools, "GEARFRAY_SEED=7"});
  ASSERT_TRUE(game.wait_for(15, 21, "Option: ")) << game.screen();

  // Option 3: the sources are DODGER, LEADER, PACK, RAMMER, SITTER, SNIPER,
  // TRACKER, WALLER.
  game.type("3\r");
  ASSERT_TRUE(game.wait_for_anywhere("Enter the number of the desired robot:")) << game.screen();
  ASSERT_TRUE(game.wait_for_anywhere("4:    SITTER")) << game.screen();
  game.type("4\r");
  std::string listing;
  for (int i = 0; i < 100 && listing.empty(); ++i) {
    std::ifstream file(folder + "/ERROR.TXT");
    std::getline(file, listing);
    if (listing.empty()) usleep(100000);
  }
  ASSERT_FALSE(listing.empty());
  ASSERT_TRUE(game.wait_for_anywhere(listing.substr(0, 40))) << game.screen();
  game.type(" ");
  ASSERT_TRUE(game.wait_for(15, 21, "Option: ")) << game.screen();

  // Option 4: RAMMER, TRACKER and WALLER, three matches in fast mode.
  game.type("4\r");
  for (const char* pick : {"3", "6", "7"}) {
    ASSERT_TRUE(game.wait_for(10, 21, "Option: ")) << game.screen();
    game.type("a\r");
    ASSERT_TRUE(game.wait_for_anywhere("Enter the number of the desired robot:")) << game.screen();
    game.type(std::string(pick) + "\r");
  }
  ASSERT_TRUE(game.wait_for(15, 7, "2: WALLER")) << game.screen();
  game.type("n 3\r");
  ASSERT_TRUE(game.wait_for(50, 3, "3 matches.")) << game.screen();
  game.type("f\r");
  ASSERT_TRUE(game.wait_for(50, 4, "Fast Mode")) << game.screen();
  game.type("d\r");
  ASSERT_TRUE(game.wait_for(1, 1, "Results from 3 matches.", std::chrono::seconds(120))) << game.screen();

  // What the arena wrote, match by match, in slot order.
  std::ifstream log(tools + "/scores.log");
  std::map<std::string, int> expected{{"RAMMER", 0}, {"TRACKER", 0}, {"WALLER", 0}};
  int matches = 0;
  for (std::string r, t, w; log >> r >> t >> w;) {
    int a, b, c;
    if (!(log >> a >> b >> c)) break;
    ++matches;
    expected["RAMMER"] += a;
    expected["TRACKER"] += b;
    expected["WALLER"] += c;
  }
  EXPECT_EQ(matches, 3);
  std::map<std::string, int> shown;
  for (int row = 5; row <= 7; ++row) {
    std::istringstream line(game.row(row));
    std::string name;
    int total = 0;
    line >> name >> total;
    shown[name] = total;
  }
  EXPECT_EQ(shown, expected) << game.screen();

  game.type(" ");
  ASSERT_TRUE(game.wait_for(15, 21, "Option: ")) << game.screen();
  game.type("7\r");
  const int status = game.wait_exit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(terminal_restored(game));
  fs::remove_all(base);
}

}  // namespace
}  // namespace gearfray::e2e
