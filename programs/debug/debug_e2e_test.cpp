// The debug program under a pseudo-terminal: it shows the robot, steps,
// ticks and quits with status 0, leaving the terminal as it found it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "lang/test_support.h"
#include "tests/e2e/job_shell.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/terminal_checks.h"

namespace gearfray::debug {
namespace {

using e2e::PtySession;
using e2e::terminal_restored;

const char* kTank =
    "var shots;\n"
    "func main() {\n"
    "    drive(90, 30);\n"
    "    shots = shots + 1;\n"
    "    while true { wait(1); }\n"
    "}\n";

class RobotFolder {
 public:
  RobotFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gearfray-debug-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    const robots::CompileResult result =
        robots::compile_source("TANK", "TANK.RBC", kTank, robots::testing::memory_includes({}));
    EXPECT_TRUE(result.program);
    const std::vector<std::uint8_t> bytes = robots::write_rac(*result.program);
    std::ofstream(path_ + "/TANK.rac", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::ofstream(path_ + "/TANK.RBC") << kTank;
    // The terminal harness starts a program without arguments.
    std::ofstream(launcher()) << "#!/bin/sh\nexec '" GEARFRAY_DEBUG_BINARY "' \"$@\" TANK\n";
    std::filesystem::permissions(launcher(), std::filesystem::perms::owner_all);
  }
  std::string launcher() const { return path_ + "/debug-tank"; }
  ~RobotFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(DebugEndToEnd, StepsTicksAndQuitsWithTheTerminalRestored) {
  RobotFolder folder;
  PtySession debug(folder.launcher(), folder.path(), {"TERM=xterm"});
  ASSERT_TRUE(debug.wait_for(1, 1, "Debugging TANK   tick 0")) << debug.screen();
  EXPECT_FALSE(debug.settings().c_lflag & ECHO) << "single keys without echo while it runs";
  // Step until the drive order is the next line.
  bool reached = false;
  for (int i = 1; i <= 20 && !reached; ++i) {
    debug.type("s");
    // Each step runs one instruction of the first tick.
    ASSERT_TRUE(debug.wait_for_anywhere("instructions " + std::to_string(i) + "/1000 this tick"))
        << debug.screen();
    reached = debug.screen().find("> [   3]     drive(90, 30);") != std::string::npos;
  }
  ASSERT_TRUE(reached) << debug.screen();
  debug.type("t");
  ASSERT_TRUE(debug.wait_for(1, 1, "Debugging TANK   tick 1")) << debug.screen();
  EXPECT_TRUE(debug.wait_for_anywhere("  shots = 1")) << debug.screen();
  EXPECT_TRUE(debug.wait_for_anywhere("driving to 90 at 30")) << debug.screen();
  debug.type("q");
  const int status = debug.wait_exit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(terminal_restored(debug));
}

// The keys of the source cursor are taken whole (an arrow key once quit
// the debugger); a breakpoint set with them stops "go" on its line, and
// the screen follows the terminal's size.
TEST(DebugEndToEnd, ArrowKeysMoveTheCursorToABreakpointThatStopsTheRobot) {
  RobotFolder folder;
  PtySession debug(folder.launcher(), folder.path(), {"TERM=xterm"});
  ASSERT_TRUE(debug.wait_for(1, 1, "Debugging TANK   tick 0")) << debug.screen();
  debug.type("\x1b[H");  // Home
  ASSERT_TRUE(debug.wait_for_anywhere("[   1] var shots;")) << debug.screen();
  debug.type("\x1b[B\x1b[B\x1bOB");  // Down three times, the last in application mode
  ASSERT_TRUE(debug.wait_for_anywhere("[   4]     shots = shots + 1;")) << debug.screen();
  debug.type("b");
  ASSERT_TRUE(debug.wait_for(1, 2, "Breakpoint set on line 4")) << debug.screen();
  debug.type("g");
  ASSERT_TRUE(debug.wait_for(1, 2, "Stopped at the breakpoint on line 4")) << debug.screen();
  EXPECT_TRUE(debug.wait_for_anywhere(">*[   4]     shots = shots + 1;")) << debug.screen();
  EXPECT_TRUE(debug.wait_for_anywhere("|  shots = 0")) << "not yet counted: " << debug.screen();

  debug.resize({120, 40});
  ASSERT_TRUE(debug.wait_for(1, 40, "s step  t tick")) << debug.screen();
  EXPECT_TRUE(debug.wait_for(1, 1, "Debugging TANK")) << debug.screen();
  debug.type("s");
  EXPECT_TRUE(debug.wait_for(1, 40, "s step  t tick")) << debug.screen();
  debug.type("q");
  const int status = debug.wait_exit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(terminal_restored(debug));
}

// Arrow and function keys and a character typed in UTF-8 are keys of
// their own: none of them quits, and none takes the key typed after it.
// Escape alone quits, once nothing has followed it for a moment.
TEST(DebugEndToEnd, OnlyQOrEscapeAloneQuits) {
  RobotFolder folder;
  PtySession debug(folder.launcher(), folder.path(), {"TERM=xterm"});
  ASSERT_TRUE(debug.wait_for(1, 1, "Debugging TANK   tick 0")) << debug.screen();
  debug.type("\x1b[D\x1b[C\x1bOP\x1b[15~" "\xc3\xa9" "s");
  ASSERT_TRUE(debug.wait_for_anywhere("instructions 1/1000 this tick")) << debug.screen();
  debug.type("\x1b[A" "\xe2\x82\xac" "s");
  ASSERT_TRUE(debug.wait_for_anywhere("instructions 2/1000 this tick")) << debug.screen();
  debug.type("\x1b");
  const int status = debug.wait_exit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(terminal_restored(debug));
}

TEST(DebugEndToEnd, AnInterruptRestoresTheTerminal) {
  RobotFolder folder;
  PtySession debug(folder.launcher(), folder.path(), {"TERM=xterm"});
  ASSERT_TRUE(debug.wait_for(1, 1, "Debugging TANK")) << debug.screen();
  debug.signal(SIGTERM);
  const int status = debug.wait_exit();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_TRUE(terminal_restored(debug));
}

TEST(DebugEndToEnd, CtrlZGivesTheShellItsTerminalAndFgTheDebuggerItsScreen) {
  RobotFolder folder;
  const std::string shell = e2e::job_shell(folder.path() + "/shell.sh",
                                           "'" GEARFRAY_DEBUG_BINARY "' TANK");
  PtySession debug(shell, folder.path(), {"TERM=xterm"});
  ASSERT_TRUE(debug.wait_for(1, 1, "Debugging TANK   tick 0")) << debug.screen();
  debug.type("\x1a");
  ASSERT_TRUE(debug.wait_for_anywhere(e2e::kShellPrompt)) << debug.screen();
  EXPECT_TRUE(debug.cursor_visible());
  EXPECT_TRUE(terminal_restored(debug));
  // Echoed: the shell has its terminal as it had it.
  debug.type("typed");
  ASSERT_TRUE(debug.wait_for_anywhere("shell> typed")) << debug.screen();
  debug.type("\n");

  // fg: the screen drawn again over the shell's lines.
  ASSERT_TRUE(debug.wait_until_gone("typed")) << debug.screen();
  ASSERT_TRUE(debug.wait_for(1, 1, "Debugging TANK   tick 0")) << debug.screen();
  EXPECT_TRUE(debug.wait_for_anywhere("q quit")) << debug.screen();
  EXPECT_FALSE(debug.cursor_visible());
  debug.type("t");  // a single key again
  ASSERT_TRUE(debug.wait_for(1, 1, "Debugging TANK   tick 1")) << debug.screen();
  debug.type("q");
  const int status = debug.wait_exit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(DebugEndToEnd, AMissingRobotOrOpponentIsRefusedWithAFailureStatus) {
  RobotFolder folder;
  const struct {
    const char* arguments;
    int status;
  } cases[] = {{"NOBODY", 1}, {"TANK --against NOBODY", 1}, {"", 2}, {"TANK --sideways", 2}};
  for (const auto& c : cases) {
    const std::string command = "cd '" + folder.path() + "' && '" GEARFRAY_DEBUG_BINARY "' " +
                                c.arguments + " 2>/dev/null </dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.arguments;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.arguments;
  }
}

}  // namespace
}  // namespace gearfray::debug
