// The arena programs as the hub runs them: real processes in a scratch
// directory, under a pseudo-terminal where a person would watch them.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "tests/e2e/job_shell.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/terminal_checks.h"
#include "programs/arena/test_support.h"

namespace gearfray::arena {
namespace {

using e2e::PtySession;
using e2e::terminal_restored;
using e2e::wait_for_key_mode;
using testing_support::compile_robot;
using testing_support::ScratchDirectory;

// Robots that never die and use every instruction of every tick: a match
// of them runs to the tick limit, long enough to be halted.
constexpr const char* kBusy = "var n;\nfunc main() {\n    while true {\n        n = n + 1;\n    }\n}\n";

// Where the panel starts on the classic screen, for `robots` robots.
int panel_column(int robots) { return layout_for({kScreenColumns, kScreenRows}, robots).panel_column; }

class ArenaProgram : public testing::Test {
 protected:
  ArenaProgram() {
    for (const char* name : {"B1", "B2", "B3", "B4", "B5"}) compile_robot(name, kBusy);
    dir.put("message.dat", "2 5");
  }
  // A script in the scratch directory that starts `program` with `names`:
  // PtySession starts a program without arguments.
  std::string launcher(const std::string& program, const std::string& names) {
    dir.put("launch.sh", "#!/bin/sh\nexec '" + program + "' " + names + "\n");
    std::filesystem::permissions(dir.path() + "/launch.sh", std::filesystem::perms::owner_all);
    return dir.path() + "/launch.sh";
  }
  ScratchDirectory dir;
};

TEST_F(ArenaProgram, FastHaltsOnQAndLeavesTheTerminalAsItWas) {
  PtySession session(launcher(GEARFRAY_FAST_BINARY, "B1 B2 B3 B4 B5"), dir.path(),
                     // The second edition's match of robots that never fight
                     // runs to the tick limit, long enough to be halted.
                     {"GEARFRAY_SEED=42", "GEARFRAY_SOUND=off", "GEARFRAY_RULES=2"});
  ASSERT_TRUE(wait_for_key_mode(session));
  session.type("q");
  ASSERT_TRUE(session.wait_for_anywhere("Match 2 of 5, seed 42, halted at tick "));
  int status = session.wait_exit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.get("message.dat"), "1\n");
  EXPECT_EQ(dir.get("score.dat"), "0 0 0 0 0\n");
  EXPECT_EQ(session.screen().find("ended at tick"), std::string::npos);
  EXPECT_TRUE(terminal_restored(session));
}

TEST_F(ArenaProgram, FastLeavesPipedInputAlone) {
  dir.put("keys.txt", "q\n");
  std::string command = "cd '" + dir.path() + "' && GEARFRAY_SEED=1 GEARFRAY_RULES=2 '" GEARFRAY_FAST_BINARY
                        "' B1 B2 < keys.txt > out.txt";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(dir.get("message.dat"), "0\n") << "the q belongs to whoever reads the input next";
  EXPECT_NE(dir.get("out.txt")->find("ended at tick 10000: B1 0, B2 0"), std::string::npos)
      << *dir.get("out.txt");
}

TEST_F(ArenaProgram, AMissingEmptyOrJunkMessageFileIsNoMatchNumberAndPlayGoesOn) {
  struct Case {
    std::optional<std::string> message;  // nullopt: no message.dat
    const char* title;                   // how the result line begins
  } cases[] = {
      {std::nullopt, "seed 1, "},
      {"", "seed 1, "},
      {"junk", "seed 1, "},
      {std::string("\0\xff\x1b[2J", 6), "seed 1, "},
      {"3", "seed 1, "},
      {"99999999999999999999 -99999999999999999999", "Match 2147483647 of -2147483648, seed 1, "},
      {"2 5" + std::string(1 << 20, '#'), "Match 2 of 5, seed 1, "},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir.path() + "/message.dat");
    std::filesystem::remove(dir.path() + "/score.dat");
    if (c.message) dir.put("message.dat", *c.message);
    std::string command = "cd '" + dir.path() + "' && GEARFRAY_SEED=1 '" GEARFRAY_FAST_BINARY
                          "' B1 B2 < /dev/null > out.txt";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(dir.get("message.dat"), "0\n") << c.title;
    EXPECT_EQ(dir.get("score.dat"), "0 0\n") << c.title;
    EXPECT_EQ(dir.get("out.txt")->rfind(c.title, 0), 0u) << *dir.get("out.txt");
  }
}

TEST_F(ArenaProgram, ArenaShowsTheMatchAndHaltsOnQ) {
  PtySession session(launcher(GEARFRAY_ARENA_BINARY, "B1 B2 NOBODY"), dir.path(),
                     {"GEARFRAY_SEED=42", "GEARFRAY_SOUND=off"});
  ASSERT_TRUE(session.wait_for(panel_column(3), 1, "Match 2 of 5"));
  EXPECT_TRUE(session.wait_for(panel_column(3), 2, "Seed 42"));
  EXPECT_TRUE(session.wait_for(panel_column(3), 4, "1 B1"));
  EXPECT_TRUE(session.wait_for(panel_column(3), 13, "  not loaded"));
  EXPECT_TRUE(session.wait_for(1, 1, "+-----"));
  session.type(" ");
  EXPECT_TRUE(session.wait_for_anywhere("paused"));
  session.type("q");
  int status = session.wait_exit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.get("message.dat"), "1\n");
  EXPECT_EQ(dir.get("score.dat"), "0 0 0\n");
  EXPECT_TRUE(session.wait_for_anywhere("NOBODY: cannot find the compiled robot NOBODY.rac"));
  EXPECT_TRUE(terminal_restored(session));
}

// An arrow whose bytes reach the arena in two reads is one key that does
// nothing; an Escape that nothing follows halts play.
TEST_F(ArenaProgram, AnArrowSentInTwoPartsIsNoEscape) {
  PtySession session(launcher(GEARFRAY_ARENA_BINARY, "B1 B2"), dir.path(),
                     {"GEARFRAY_SEED=42", "GEARFRAY_SOUND=off"});
  ASSERT_TRUE(session.wait_for(panel_column(3), 2, "Seed 42"));
  session.type(" ");
  ASSERT_TRUE(session.wait_for_anywhere("paused"));
  session.type("\x1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(15));
  session.type("[A");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(session.wait_for_anywhere("paused")) << session.screen();
  EXPECT_FALSE(dir.get("message.dat") == "1\n") << "the arrow halted play";
  session.type("\x1b");
  int status = session.wait_exit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.get("message.dat"), "1\n");
  EXPECT_TRUE(terminal_restored(session));
}

// The screen follows the terminal through every resize: a larger field
// on a larger terminal, everything at 80 by 24, and a paused match with a
// word of explanation on one too small.
TEST_F(ArenaProgram, TheScreenFollowsEveryResizeAndATooSmallOnePausesTheMatch) {
  PtySession session(launcher(GEARFRAY_ARENA_BINARY, "B1 B2 B3 B4 B5"), dir.path(),
                     {"GEARFRAY_SEED=42", "GEARFRAY_SOUND=off"}, std::nullopt, {60, 20});
  ASSERT_TRUE(session.wait_for_anywhere("The arena needs a terminal of at least 63 columns by 24"))
      << session.screen();
  EXPECT_TRUE(session.wait_for_anywhere("This one is 60 by 20.")) << session.screen();

  const Layout large = layout_for({120, 40}, 5);
  session.resize({120, 40});
  ASSERT_TRUE(session.wait_for(large.panel_column, 2, "Seed 42")) << session.screen();
  EXPECT_TRUE(session.wait_for(large.field_left + large.field_columns, large.field_top + large.field_rows,
                               "+"))
      << session.screen();
  EXPECT_TRUE(session.wait_for(large.panel_column, 40, "q quit")) << session.screen();
  EXPECT_EQ(session.screen().find("needs a terminal"), std::string::npos) << session.screen();

  const Layout classic = layout_for({80, 24}, 5);
  session.resize({80, 24});
  ASSERT_TRUE(session.wait_for(classic.panel_column, 24, "q quit")) << session.screen();
  EXPECT_TRUE(session.wait_for(1, 24, "+" + std::string(static_cast<std::size_t>(classic.field_columns), '-') + "+"))
      << session.screen();
  EXPECT_TRUE(session.wait_for(classic.panel_column, 20, "5 B5")) << session.screen();

  session.resize({70, 20});
  ASSERT_TRUE(session.wait_for_anywhere("This one is 70 by 20.")) << session.screen();
  session.type("q");
  ASSERT_TRUE(WIFEXITED(session.wait_exit()));
  EXPECT_EQ(dir.get("message.dat"), "1\n");
  EXPECT_EQ(dir.get("score.dat"), "0 0 0 0 0\n");
  EXPECT_TRUE(terminal_restored(session));
}

// A robot that drives into the wall: its tone on its channel, the crash
// and the end of the tone reach the trace, and the match plays on.
TEST_F(ArenaProgram, TheArenaSoundsThroughTheHubsSoundChoices) {
  compile_robot("RUNNER", "func main() {\n    drive(90, 100);\n    while true {\n        wait(1);\n    }\n}\n");
  const std::string trace = dir.path() + "/sound.trace";
  PtySession session(launcher(GEARFRAY_ARENA_BINARY, "RUNNER B1"), dir.path(),
                     {"GEARFRAY_SEED=42", "GEARFRAY_SOUND=trace:" + trace});
  ASSERT_TRUE(session.wait_for(panel_column(2), 2, "Seed 42"));
  session.type("++++");  // the wall comes sooner
  bool crashed = false;
  for (int i = 0; i < 100 && !crashed; ++i) {
    session.drain(std::chrono::milliseconds(100));
    crashed = dir.get("sound.trace").value_or("").find("out 389 28") != std::string::npos;
  }
  session.type("q");
  ASSERT_TRUE(WIFEXITED(session.wait_exit()));
  std::string written = dir.get("sound.trace").value_or("");
  // go(0) sets channel 0's frequency and keys it on; the crash of a wall
  // sets the rhythm register to 0x28; the match's end ends the tone.
  EXPECT_NE(written.find("out 388 a0\nout 389 e0\n"), std::string::npos) << written.substr(0, 2000);
  EXPECT_NE(written.find("out 388 bd\nout 389 28\n"), std::string::npos) << written.substr(0, 2000);
  EXPECT_NE(written.find("out 388 b0\nout 389 0\n"), std::string::npos) << written.substr(0, 2000);
  EXPECT_NE(written.find("pause 1\n"), std::string::npos);
  EXPECT_TRUE(dir.get("stats.json")) << "the arena leaves its statistics";
}

TEST_F(ArenaProgram, AnInterruptIsAHaltThatStillWritesTheFiles) {
  PtySession session(launcher(GEARFRAY_ARENA_BINARY, "B1 B2"), dir.path(), {"GEARFRAY_SEED=7", "GEARFRAY_SOUND=off"});
  ASSERT_TRUE(session.wait_for(panel_column(2), 2, "Seed 7"));
  session.signal(SIGINT);
  int status = session.wait_exit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.get("message.dat"), "1\n");
  EXPECT_EQ(dir.get("score.dat"), "0 0\n");
  EXPECT_TRUE(terminal_restored(session));
}

TEST_F(ArenaProgram, CtrlZGivesTheShellItsTerminalAndFgTheArenaItsScreen) {
  const std::string shell =
      e2e::job_shell(dir.path() + "/shell.sh", "'" + std::string(GEARFRAY_ARENA_BINARY) + "' B1 B2");
  PtySession session(shell, dir.path(), {"GEARFRAY_SEED=7"});
  ASSERT_TRUE(session.wait_for(panel_column(2), 2, "Seed 7")) << session.screen();
  session.type("\x1a");
  ASSERT_TRUE(session.wait_for_anywhere(e2e::kShellPrompt)) << session.screen();
  EXPECT_FALSE(session.alternate_screen());
  EXPECT_TRUE(session.cursor_visible());
  EXPECT_TRUE(terminal_restored(session));
  // Echoed: the shell has its terminal as it had it.
  session.type("typed");
  ASSERT_TRUE(session.wait_for_anywhere("shell> typed")) << session.screen();
  session.type("\n");

  // fg: the match on its own screen again, drawn whole, and single keys.
  ASSERT_TRUE(session.wait_until_gone("typed")) << session.screen();
  ASSERT_TRUE(session.wait_for(panel_column(2), 2, "Seed 7")) << session.screen();
  EXPECT_TRUE(session.alternate_screen());
  EXPECT_FALSE(session.cursor_visible());
  EXPECT_TRUE(session.wait_for(1, 1, "+")) << session.screen();
  ASSERT_TRUE(wait_for_key_mode(session));
  session.type("q");
  const int status = session.wait_exit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.get("message.dat"), "1\n");
  EXPECT_TRUE(terminal_restored(session));
}

TEST_F(ArenaProgram, ACrashSignalStillPutsTheTerminalBack) {
  PtySession session(launcher(GEARFRAY_ARENA_BINARY, "B1 B2"), dir.path(), {"GEARFRAY_SEED=7", "GEARFRAY_SOUND=off"});
  ASSERT_TRUE(session.wait_for(panel_column(2), 2, "Seed 7"));
  session.signal(SIGQUIT);
  int status = session.wait_exit();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(terminal_restored(session));
}

}  // namespace
}  // namespace gearfray::arena
