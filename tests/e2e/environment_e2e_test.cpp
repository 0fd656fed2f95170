// The hub in a hostile environment, under a pseudo-terminal: a play folder
// that turns read-only in the middle of a tournament, arena programs that
// crash or never end, signals at the menu and during a match, and a
// tournament killed at every point, whose report must keep every finished
// round byte for byte.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/play_folder.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/processes.h"
#include "tests/support/terminal_checks.h"

namespace gearfray::e2e {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

const std::string kMenuPrompt = "Option: ";
const std::string kHalted = "Tournament halted by operator.\n";

// Presses a key until the menu is back (one typed while the standings still
// pause is kept for the wait that follows them).
bool press_until_menu(PtySession& game) {
  for (int i = 0; i < 10; ++i) {
    game.type(" ");
    if (game.wait_for(15, 21, kMenuPrompt, seconds(1))) return true;
  }
  return false;
}

// Robots A, B, C and D, whom the stand-in arena gives the same score in
// every game, whoever they play: 1, 2, 4 and 8. Whatever the shuffle, the
// standings of every round are then known.
constexpr const char* kRobots[] = {"A", "B", "C", "D"};
constexpr int kScores[] = {1, 2, 4, 8};

// One round's block of "report.dat" with each robot's score taken `games`
// times.
std::string report_block(int round, int games) {
  std::string block = "\n\nTotal score after round " + std::to_string(round) + ":\n\n";
  for (int k = 3; k >= 0; --k) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%9s:%3d  ", (std::string(kRobots[k]) + " ").c_str(),
                  kScores[k] * games);
    block += entry;
  }
  return block + "\n";
}

// "report.dat" after `rounds` finished rounds in which every game scored.
std::string report_after(int rounds) {
  std::string report;
  for (int round = 1; round <= rounds; ++round) report += report_block(round, round);
  return report;
}

// The totals of the last block of a report, by robot name.
std::map<std::string, int> last_totals(const std::string& report) {
  std::map<std::string, int> totals;
  std::size_t heading = report.rfind("Total score after round");
  if (heading == std::string::npos) return totals;
  std::istringstream entries(report.substr(report.find(":\n\n", heading) + 3));
  for (std::string name; entries >> name;) {
    char colon = 0;
    int total = 0;
    entries >> colon >> total;
    totals[name] = total;
  }
  return totals;
}

// A stand-in arena program: counts its games in "games" beside itself (so
// the count survives a play folder that cannot be written), notes each
// game's robots in "games.log", works out every robot's score, runs `hook`
// (which may end it), then writes the scores and lets play go on.
std::string stand_in(const std::string& hook) {
  return "#!/bin/sh\n"
         "tools=$(dirname \"$0\")\n"
         "n=$(( $(cat \"$tools/games\" 2>/dev/null || echo 0) + 1 ))\n"
         "echo $n > \"$tools/games\"\n"
         "echo \"$n $*\" >> \"$tools/games.log\"\n"
         "scores=\n"
         "for robot in \"$@\"; do\n"
         "  case $robot in A) s=1 ;; B) s=2 ;; C) s=4 ;; D) s=8 ;; *) s=0 ;; esac\n"
         "  scores=\"$scores $s\"\n"
         "done\n" +
         hook +
         "echo $scores > score.dat\n"
         "echo 0 > message.dat\n";
}

// A hook that blocks game `game` until the test creates "go" beside the
// arena program.
std::string wait_for_go(int game) {
  return "if [ $n = " + std::to_string(game) +
         " ]; then while [ ! -f \"$tools/go\" ]; do sleep 0.05; done; fi\n";
}

// A hook that makes game `game` an arena that never ends by itself: it
// takes the keyboard as arena programs do, says so and sleeps. Deaf to
// SIGHUP, the hangup that the terminal sends when the hub ends (the hub
// leads the terminal's session here) does not end it in the hub's stead.
std::string never_ending(int game, bool deaf_to_hangup = true) {
  return "if [ $n = " + std::to_string(game) + " ]; then " + (deaf_to_hangup ? "trap '' HUP; " : "") +
         "stty -echo -icanon; echo arena running; exec sleep 60; fi\n";
}

class Environment : public testing::Test {
 protected:
  Environment() : tools_(folder_.path() + "/tools") {
    fs::create_directory(tools_);
    for (const char* robot : kRobots) folder_.put(std::string(robot) + ".rac", "");
  }

  void arena(const std::string& hook, const std::string& program = "fast") {
    folder_.put("tools/" + program, stand_in(hook));
    chmod((tools_ + "/" + program).c_str(), 0755);
  }

  std::unique_ptr<PtySession> start(std::optional<RunAs> user = std::nullopt,
                                    const std::string& tools = "") {
    auto game = std::make_unique<PtySession>(
        GEARFRAY_BINARY, folder_.path(),
        std::vector<std::string>{"GEARFRAY_SOUND=off", "GEARFRAY_SEED=7",
                                 "GEARFRAY_TOOLS=" + (tools.empty() ? tools_ : tools),
                                 "GEARFRAY_RULES=" + rules_},
        user);
    folder_.put("hub.pid", std::to_string(game->pid()));
    return game;
  }

  // From the menu: option 5, fast or not, two robots per game, `rounds`
  // rounds.
  static void begin_tournament(PtySession& game, bool fast, int rounds, int robots_per_game = 2) {
    ASSERT_TRUE(game.wait_for(15, 21, kMenuPrompt)) << game.screen();
    game.type("5\r");
    ASSERT_TRUE(game.wait_for_anywhere("Fast? (y/N)")) << game.screen();
    game.type(fast ? "y\r" : "n\r");
    ASSERT_TRUE(game.wait_for_anywhere("Enter the number of robots per game:")) << game.screen();
    game.type(std::to_string(robots_per_game) + "\r");
    ASSERT_TRUE(game.wait_for_anywhere("Enter the number of rounds:")) << game.screen();
    game.type(std::to_string(rounds) + "\r");
  }

  static void leave(PtySession& game) {
    ASSERT_TRUE(game.wait_for(15, 21, kMenuPrompt)) << game.screen();
    game.type("7\r");
    int status = game.wait_exit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(terminal_restored(game));
  }

  std::string report() const { return folder_.read("report.dat"); }
  // The robots on the command line of game `game`, as the arena noted them.
  std::vector<std::string> robots_of_game(int game) const {
    std::istringstream log(folder_.read("tools/games.log"));
    for (std::string line; std::getline(log, line);) {
      std::istringstream words(line);
      int number = 0;
      words >> number;
      if (number != game) continue;
      std::vector<std::string> robots;
      for (std::string robot; words >> robot;) robots.push_back(robot);
      return robots;
    }
    return {};
  }
  std::string games_played() const { return folder_.read("tools/games"); }

  PlayFolder folder_;
  std::string tools_;
  std::string rules_ = "3";  // GEARFRAY_RULES for the hub and its arena programs
};

// A GEARFRAY_TOOLS that cannot be used is said as the game starts, where
// the title wipes it, and again once the game has ended.
TEST_F(Environment, AToolsFolderThatCannotBeUsedIsSaidAgainWhenTheGameEnds) {
  const std::string missing = folder_.path() + "/no-tools";
  auto game = start(std::nullopt, missing);
  leave(*game);
  EXPECT_TRUE(game->wait_for_wrapped("gearfray: GEARFRAY_TOOLS: " + missing +
                                     " is not a folder; the game's own programs are used"))
      << game->screen();
}

TEST_F(Environment, ACompleteTournamentReportsEveryRound) {
  arena("");
  auto game = start();
  begin_tournament(*game, true, 2);
  ASSERT_TRUE(game->wait_for_anywhere("Standings after round 2:")) << game->screen();
  ASSERT_TRUE(press_until_menu(*game)) << game->screen();
  leave(*game);
  EXPECT_EQ(games_played(), "4\n");
  EXPECT_EQ(report(), report_after(2));
}

// An arena that dies by a signal before it writes its scores, while the
// scores of the game before still stand in "score.dat".
class ArenaKilled : public Environment, public testing::WithParamInterface<int> {};

TEST_P(ArenaKilled, GivesNoScoreAndTheOldScoreFileIsNotTaken) {
  const int signal_number = GetParam();
  // Game 3, the first of round 2, lets play go on and dies; game 4 waits
  // until the test has seen the hub's message.
  arena("if [ $n = 3 ]; then echo 0 > message.dat; kill -" + std::to_string(signal_number) +
        " $$; fi\n" + wait_for_go(4));
  auto game = start();
  begin_tournament(*game, true, 2);
  ASSERT_TRUE(game->wait_for_anywhere("Error getting scores")) << game->screen();
  EXPECT_EQ(game->screen().find("Tournament halted"), std::string::npos);
  folder_.put("tools/go", "");
  ASSERT_TRUE(game->wait_for_anywhere("Standings after round 2:")) << game->screen();
  ASSERT_TRUE(press_until_menu(*game)) << game->screen();
  leave(*game);

  // Round 1 whole; in round 2 the robots of game 3 got nothing.
  const std::string text = report();
  ASSERT_EQ(text.substr(0, report_block(1, 1).size()), report_block(1, 1));
  const std::vector<std::string> crashed = robots_of_game(3);
  ASSERT_EQ(crashed.size(), 2u);
  std::map<std::string, int> expected;
  for (int k = 0; k < 4; ++k) {
    const bool in_game_3 = crashed[0] == kRobots[k] || crashed[1] == kRobots[k];
    expected[kRobots[k]] = kScores[k] * (in_game_3 ? 1 : 2);
  }
  EXPECT_EQ(last_totals(text), expected) << text;
}

INSTANTIATE_TEST_SUITE_P(Environment, ArenaKilled, testing::Values(SIGKILL, SIGSEGV),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

TEST_F(Environment, CtrlCEndsAnArenaThatNeverEndsAndHaltsTheTournament) {
  arena(never_ending(3));
  auto game = start();
  begin_tournament(*game, true, 2);
  ASSERT_TRUE(game->wait_for_anywhere("arena running")) << game->screen();
  // SIGINT sent to the hub alone is ignored while a command runs, as
  // system() does: the game goes on.
  game->signal(SIGINT);
  EXPECT_EQ(game->wait_exit(milliseconds(300)), -1);
  EXPECT_GE(live_processes_in_group(game->pid()), 2);
  // Ctrl-C at the terminal reaches the arena, which ends without scores.
  game->type("\x03");
  ASSERT_TRUE(game->wait_for_anywhere("Tournament halted by operator.")) << game->screen();
  EXPECT_NE(game->screen().find("Error getting scores"), std::string::npos) << game->screen();
  ASSERT_TRUE(press_until_menu(*game)) << game->screen();
  EXPECT_TRUE(terminal_restored(*game));
  leave(*game);
  EXPECT_EQ(games_played(), "3\n");
  EXPECT_EQ(report(), report_after(1) + kHalted);
}

TEST_F(Environment, CtrlCEndsAnArenaThatNeverEndsAndEndsTheMatchSet) {
  arena(never_ending(1));
  auto game = start();
  ASSERT_TRUE(game->wait_for(15, 21, kMenuPrompt)) << game->screen();
  game->type("4\r");
  for (const char* pick : {"0", "3"}) {
    ASSERT_TRUE(game->wait_for(10, 21, kMenuPrompt)) << game->screen();
    game->type("a\r");
    ASSERT_TRUE(game->wait_for_anywhere("Enter the number of the desired robot:")) << game->screen();
    game->type(std::string(pick) + "\r");
  }
  ASSERT_TRUE(game->wait_for(15, 6, "1: D")) << game->screen();
  game->type("n 2\r");
  ASSERT_TRUE(game->wait_for(50, 3, "2 matches.")) << game->screen();
  game->type("f\r");
  ASSERT_TRUE(game->wait_for(50, 4, "Fast Mode")) << game->screen();
  game->type("d\r");
  ASSERT_TRUE(game->wait_for_anywhere("arena running")) << game->screen();
  game->type("\x03");
  // Match 1 gave no scores and halted play: the final table follows.
  ASSERT_TRUE(game->wait_for(1, 1, "Results from 2 matches.")) << game->screen();
  EXPECT_TRUE(game->wait_for(1, 5, "       A       0")) << game->screen();
  EXPECT_TRUE(game->wait_for(1, 6, "       D       0")) << game->screen();
  EXPECT_EQ(games_played(), "1\n");
  ASSERT_TRUE(press_until_menu(*game)) << game->screen();
  leave(*game);
}

// Our own arena programs, under the hub, take Ctrl-C as the operator's halt.
class OwnArenaCtrlC : public Environment, public testing::WithParamInterface<bool> {};

TEST_P(OwnArenaCtrlC, IsTheOperatorHaltingTheTournament) {
  const bool fast = GetParam();
  // Five robots that never die and use every instruction of every tick: a
  // match of them by the second edition's rules (which the hub passes on)
  // runs to the tick limit, long enough to be halted (a fast game of two
  // such robots can end before the Ctrl-C reaches it).
  rules_ = "2";
  for (const char* robot : kRobots) fs::remove(folder_.path() + "/" + robot + ".rac");
  const std::string real = fs::path(GEARFRAY_COMPILE_PROGRAM).parent_path().string();
  for (const char* robot : {"B1", "B2", "B3", "B4", "B5"}) {
    folder_.put(std::string(robot) + ".RBC",
                "var n;\nfunc main() {\n    while true {\n        n = n + 1;\n    }\n}\n");
    const std::string compile =
        "cd '" + folder_.path() + "' && '" GEARFRAY_COMPILE_PROGRAM "' " + robot + " > /dev/null";
    ASSERT_EQ(std::system(compile.c_str()), 0);
  }
  auto game = start(std::nullopt, real);
  begin_tournament(*game, fast, 1, 5);
  if (fast) {
    ASSERT_TRUE(wait_for_key_mode(*game)) << game->screen();
  } else {
    // The watched game is headed with its round and its game.
    ASSERT_TRUE(game->wait_for_anywhere("Round 1 of 1, game 1 of 1")) << game->screen();
  }
  game->type("\x03");
  ASSERT_TRUE(game->wait_for_anywhere("Tournament halted by operator.")) << game->screen();
  EXPECT_EQ(game->screen().find("Error"), std::string::npos) << game->screen();
  EXPECT_EQ(folder_.read("message.dat"), "1\n");
  EXPECT_EQ(folder_.read("score.dat"), "0 0 0 0 0\n");
  ASSERT_TRUE(press_until_menu(*game)) << game->screen();
  leave(*game);
  EXPECT_EQ(report(), kHalted);
}

INSTANTIATE_TEST_SUITE_P(Environment, OwnArenaCtrlC, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Fast" : "Arena");
                         });

// A signal at the menu, at a wait for a key, or during a match that never
// ends: the hub ends by that signal, with the terminal as it was, no arena
// left running and every finished round in the report.
struct SignalCase {
  int signal_number;
  const char* where;  // "menu", "key" or "match"
};

void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << sigabbrev_np(c.signal_number) << " at " << c.where;
}

class Signals : public Environment, public testing::WithParamInterface<SignalCase> {};

TEST_P(Signals, EndTheHubByThatSignalAndLoseNothing) {
  const SignalCase c = GetParam();
  const std::string where = c.where;
  // An arena deaf to SIGHUP cannot show that the hub passes SIGHUP on.
  arena(never_ending(3, c.signal_number != SIGHUP));
  auto game = start();
  int rounds_finished = 0;
  if (where == "menu") {
    ASSERT_TRUE(game->wait_for(15, 21, kMenuPrompt)) << game->screen();
  } else if (where == "key") {
    begin_tournament(*game, true, 1);
    ASSERT_TRUE(game->wait_for_anywhere("Standings after round 1:")) << game->screen();
    ASSERT_TRUE(wait_for_key_mode(*game));
    rounds_finished = 1;
  } else {
    begin_tournament(*game, true, 2);
    ASSERT_TRUE(game->wait_for_anywhere("arena running")) << game->screen();
    ASSERT_TRUE((game->settings().c_lflag & ICANON) == 0);
    rounds_finished = 1;
  }
  game->signal(c.signal_number);
  const int status = game->wait_exit();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), c.signal_number);
  EXPECT_TRUE(terminal_restored(*game));
  EXPECT_TRUE(nothing_left_running(game->pid()));
  if (where != "menu") {
    EXPECT_EQ(report(), report_after(rounds_finished));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Environment, Signals,
    testing::Values(SignalCase{SIGINT, "menu"}, SignalCase{SIGTERM, "menu"},
                    SignalCase{SIGHUP, "menu"}, SignalCase{SIGINT, "key"},
                    SignalCase{SIGTERM, "key"}, SignalCase{SIGHUP, "key"},
                    SignalCase{SIGTERM, "match"}, SignalCase{SIGHUP, "match"}),
    [](const testing::TestParamInfo<SignalCase>& info) {
      return std::string(sigabbrev_np(info.param.signal_number)) + "At" +
             (std::string(info.param.where) == "menu"  ? "Menu"
              : std::string(info.param.where) == "key" ? "KeyWait"
                                                       : "Match");
    });

// A play folder that the hub can no longer write. Root writes whatever the
// permission bits say, so as root the hub runs as the user nobody in a
// folder that nobody owns; any other user runs it as itself.
class ReadOnlyFolder : public Environment {
 protected:
  void SetUp() override {
    if (geteuid() != 0) return;
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "running as root and there is no user nobody to run as";
    user_ = RunAs{nobody->pw_uid, nobody->pw_gid};
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder_.path())) {
      ASSERT_EQ(lchown(entry.path().c_str(), user_->uid, user_->gid), 0) << entry.path();
    }
    ASSERT_EQ(chown(folder_.path().c_str(), user_->uid, user_->gid), 0);
    chmod(folder_.path().c_str(), 0755);
  }
  void TearDown() override { chmod(folder_.path().c_str(), 0755); }

  // The play folder and every file in it (not the tools beside the arena)
  // read-only.
  void make_read_only() const {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_.path())) {
      if (entry.is_regular_file()) chmod(entry.path().c_str(), 0444);
    }
    chmod(folder_.path().c_str(), 0555);
  }

  std::optional<RunAs> user_;
};

TEST_F(ReadOnlyFolder, MidTournamentThePlayerIsToldAndNoRoundIsLost) {
  // Game 4 waits until the test has seen the messages of game 3.
  arena(wait_for_go(4));
  auto game = start(user_);
  begin_tournament(*game, true, 2);
  ASSERT_TRUE(game->wait_for_anywhere("Standings after round 1:")) << game->screen();
  make_read_only();
  const std::string old_scores = folder_.read("score.dat");
  ASSERT_FALSE(old_scores.empty());

  // Round 2: neither the hub nor the arena can write the exchange files.
  ASSERT_TRUE(game->wait_for_anywhere("Error getting scores")) << game->screen();
  EXPECT_NE(game->screen().find("Error opening message"), std::string::npos) << game->screen();
  folder_.put("tools/go", "");
  ASSERT_TRUE(game->wait_for_anywhere("Standings after round 2:")) << game->screen();
  ASSERT_TRUE(press_until_menu(*game)) << game->screen();
  leave(*game);

  EXPECT_EQ(games_played(), "4\n");
  // The report, open since the start, keeps round 1 and takes round 2, in
  // which no game scored: the scores of game 2 were not taken again.
  EXPECT_EQ(report(), report_block(1, 1) + report_block(2, 1));
  EXPECT_EQ(folder_.read("score.dat"), old_scores);
}

// "report.dat" that cannot be created (a folder stands under its name): the
// hub ends with status 1, and takes its lock file with it.
TEST_F(ReadOnlyFolder, BeforeTheTournamentTheReportCannotBeCreated) {
  arena("");
  fs::create_directory(folder_.path() + "/report.dat");
  auto game = start(user_);
  begin_tournament(*game, true, 2);
  const int status = game->wait_exit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(game->screen().find("Error opening message"), std::string::npos) << game->screen();
  EXPECT_TRUE(terminal_restored(*game));
  EXPECT_TRUE(fs::is_directory(folder_.path() + "/report.dat"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder_.path() + "/.gearfray.lock")));
  EXPECT_EQ(games_played(), "");
}

// A folder where no lock can be made (read-only, no lock file in it) is
// not played in: the hub says so, and nothing is run.
TEST_F(ReadOnlyFolder, WhereNoLockCanBeMadeNothingIsPlayed) {
  arena("");
  make_read_only();
  auto game = start(user_);
  begin_tournament(*game, true, 2);
  ASSERT_TRUE(game->wait_for_anywhere("This folder cannot be locked")) << game->screen();
  game->type("k");
  ASSERT_TRUE(game->wait_for(15, 21, "Option: ")) << game->screen();
  game->type("7\r");
  EXPECT_EQ(game->wait_exit(), 0);
  EXPECT_EQ(games_played(), "");
}

// A tournament of two rounds of two games, killed at one point: while game
// 1, 2, 3 or 4 runs (the arena kills the hub), during the standings pause
// of round 1 or 2, or at the last wait for a key.
struct KillPoint {
  int signal_number;
  int game;   // the game during which the hub is killed, or 0
  int pause;  // the round whose standings pause is cut short, or 0
  int rounds_finished;
};

void PrintTo(const KillPoint& k, std::ostream* out) {
  *out << sigabbrev_np(k.signal_number) << " game " << k.game << " pause " << k.pause;
}

class NothingLost : public Environment, public testing::WithParamInterface<KillPoint> {};

TEST_P(NothingLost, TheReportKeepsEveryFinishedRoundByteForByte) {
  const KillPoint k = GetParam();
  const std::string name = sigabbrev_np(k.signal_number);
  // Killed by SIGTERM, the hub passes the signal on to the arena, which
  // sleeps on (deaf to the terminal's hangup, as in never_ending); killed
  // by SIGKILL it cannot, and the arena ends itself.
  arena(k.game == 0 ? ""
                    : "if [ $n = " + std::to_string(k.game) + " ]; then trap '' HUP; kill -" + name +
                          " $(cat hub.pid); " + (k.signal_number == SIGKILL ? "exit 0" : "exec sleep 30") +
                          "; fi\n");
  auto game = start();
  begin_tournament(*game, true, 2);
  if (k.pause != 0) {
    ASSERT_TRUE(game->wait_for_anywhere("Standings after round " + std::to_string(k.pause) + ":"))
        << game->screen();
    game->signal(k.signal_number);
  } else if (k.game == 0) {
    ASSERT_TRUE(game->wait_for_anywhere("Standings after round 2:")) << game->screen();
    ASSERT_TRUE(wait_for_key_mode(*game));
    game->signal(k.signal_number);
  }
  const int status = game->wait_exit();
  ASSERT_TRUE(WIFSIGNALED(status)) << status << "\n" << game->screen();
  EXPECT_EQ(WTERMSIG(status), k.signal_number);
  if (k.game != 0) {
    EXPECT_EQ(games_played(), std::to_string(k.game) + "\n");
  }
  EXPECT_EQ(report(), report_after(k.rounds_finished));
  if (k.signal_number != SIGKILL) {
    EXPECT_TRUE(terminal_restored(*game));
    EXPECT_TRUE(nothing_left_running(game->pid()));
  }
}

std::vector<KillPoint> kill_points() {
  std::vector<KillPoint> points;
  for (int signal_number : {SIGKILL, SIGTERM}) {
    for (int game = 1; game <= 4; ++game) points.push_back({signal_number, game, 0, (game - 1) / 2});
    for (int pause = 1; pause <= 2; ++pause) points.push_back({signal_number, 0, pause, pause});
    points.push_back({signal_number, 0, 0, 2});
  }
  return points;
}

INSTANTIATE_TEST_SUITE_P(Environment, NothingLost, testing::ValuesIn(kill_points()),
                         [](const testing::TestParamInfo<KillPoint>& info) {
                           const KillPoint& k = info.param;
                           std::string at = k.game != 0    ? "DuringGame" + std::to_string(k.game)
                                            : k.pause != 0 ? "InPauseOfRound" + std::to_string(k.pause)
                                                           : "AtTheLastKey";
                           return std::string(sigabbrev_np(k.signal_number)) + at;
                         });

}  // namespace
}  // namespace gearfray::e2e
