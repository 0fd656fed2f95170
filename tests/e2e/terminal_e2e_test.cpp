// The hub keeps its terminal whatever its commands do to it: a command
// killed in the middle of its screen leaves the hub its own screen state,
// and Ctrl-Z at a question or a key wait gives the shell its terminal,
// then, after fg, the hub its mode and its screen again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/job_shell.h"
#include "tests/e2e/play_folder.h"
#include "tests/e2e/pty_session.h"

namespace gearfray::e2e {
namespace {

namespace fs = std::filesystem;

class HubTerminal : public testing::Test {
 protected:
  HubTerminal() : tools_(folder_.path() + "/tools") { fs::create_directory(tools_); }

  void tool(const std::string& name, const std::string& script) {
    std::ofstream(tools_ + "/" + name) << "#!/bin/sh\n" << script;
    fs::permissions(tools_ + "/" + name, fs::perms::owner_all);
  }
  std::vector<std::string> environment() const {
    return {"GEARFRAY_SOUND=off", "GEARFRAY_TOOLS=" + tools_};
  }
  // Ctrl-Z, then the shell's line "typed", echoed as the shell's terminal
  // does, then fg.
  static void stop_type_and_continue(PtySession& game) {
    game.type("\x1a");
    ASSERT_TRUE(game.wait_for_anywhere(kShellPrompt)) << game.screen();
    const termios shells = game.settings();
    EXPECT_NE(shells.c_lflag & ECHO, 0u);
    EXPECT_NE(shells.c_lflag & ICANON, 0u);
    game.type("typed");
    ASSERT_TRUE(game.wait_for_anywhere("shell> typed")) << game.screen();
    game.type("\n");
  }

  PlayFolder folder_;
  std::string tools_;
};

bool menu_shown(PtySession& game) { return game.wait_for(15, 21, "Option: "); }

TEST_F(HubTerminal, ACommandKilledOnItsOwnScreenLeavesTheHubItsScreenState) {
  // A full-screen editor killed at once: the alternate screen, a hidden
  // cursor and reverse video are left behind.
  tool("edit", "printf '\\033[?1049h\\033[?25l\\033[7mEDITING'\ntouch edited\nkill -9 $$\n");
  PtySession game(GEARFRAY_BINARY, folder_.path(), environment());
  ASSERT_TRUE(menu_shown(game)) << game.screen();
  game.type("1\n");
  ASSERT_TRUE(game.wait_for_anywhere("Enter a name")) << game.screen();
  game.type("A\n");
  // The menu comes back once the editor is gone.
  ASSERT_TRUE(menu_shown(game)) << game.screen();
  EXPECT_TRUE(fs::exists(folder_.path() + "/edited"));
  EXPECT_FALSE(game.alternate_screen());
  EXPECT_TRUE(game.cursor_visible());
  EXPECT_FALSE(game.reverse_at(15, 21));
  game.type("7\n");
  EXPECT_EQ(game.wait_exit(), 0);
}

TEST_F(HubTerminal, CtrlZAtTheMenuThenFgDrawsTheMenuAgain) {
  const std::string shell =
      job_shell(folder_.path() + "/shell.sh", std::string("'") + GEARFRAY_BINARY + "'");
  PtySession game(shell, folder_.path(), environment());
  ASSERT_TRUE(menu_shown(game)) << game.screen();
  game.drain(std::chrono::milliseconds(100));
  const std::string menu = game.screen();
  const int column = game.cursor_column(), row = game.cursor_row();

  stop_type_and_continue(game);
  ASSERT_TRUE(game.wait_until_gone("typed")) << game.screen();
  ASSERT_TRUE(menu_shown(game)) << game.screen();
  game.drain(std::chrono::milliseconds(100));
  EXPECT_EQ(game.screen(), menu);
  EXPECT_EQ(game.cursor_column(), column);
  EXPECT_EQ(game.cursor_row(), row);
  game.type("7\n");
  EXPECT_EQ(game.wait_exit(), 0);
}

TEST_F(HubTerminal, CtrlZAtAKeyWaitThenFgTakesSingleKeysAgain) {
  tool("compile", "echo 'No errors in A.' > ERROR.TXT\n");
  folder_.put("A.RBC", "func main() { }\n");
  const std::string shell =
      job_shell(folder_.path() + "/shell.sh", std::string("'") + GEARFRAY_BINARY + "'");
  PtySession game(shell, folder_.path(), environment());
  ASSERT_TRUE(menu_shown(game)) << game.screen();
  game.type("3\n");
  ASSERT_TRUE(game.wait_for_anywhere("Enter the number of the desired robot:")) << game.screen();
  game.type("0\n");
  ASSERT_TRUE(game.wait_for(1, 1, "No errors in A.")) << game.screen();

  stop_type_and_continue(game);
  ASSERT_TRUE(game.wait_until_gone("typed")) << game.screen();
  ASSERT_TRUE(game.wait_for(1, 1, "No errors in A.")) << game.screen();
  EXPECT_EQ(game.settings().c_lflag & (ICANON | ECHO), 0u);
  game.type("x");  // one key, no Enter
  ASSERT_TRUE(menu_shown(game)) << game.screen();
  game.type("7\n");
  EXPECT_EQ(game.wait_exit(), 0);
}

// While a command runs, Ctrl-Z is the command's: the hub stops with it and
// leaves the terminal in the command's mode, before the stop and after fg.
TEST_F(HubTerminal, CtrlZWhileACommandRunsLeavesTheTerminalToIt) {
  tool("edit",
       "stty -icanon -echo\ntouch started\nsleep 2\nstty -a > modes\nstty icanon echo\n");
  const std::string shell =
      job_shell(folder_.path() + "/shell.sh", std::string("'") + GEARFRAY_BINARY + "'");
  PtySession game(shell, folder_.path(), environment());
  ASSERT_TRUE(menu_shown(game)) << game.screen();
  game.type("1\n");
  ASSERT_TRUE(game.wait_for_anywhere("Enter a name")) << game.screen();
  game.type("A\n");
  for (int i = 0; i < 200 && !fs::exists(folder_.path() + "/started"); ++i)
    game.drain(std::chrono::milliseconds(10));
  game.drain(std::chrono::milliseconds(100));
  game.type("\x1a");
  ASSERT_TRUE(game.wait_for_anywhere(kShellPrompt)) << game.screen();
  EXPECT_EQ(game.settings().c_lflag & (ICANON | ECHO), 0u) << "the command's mode, untouched";
  game.type("\n");
  ASSERT_TRUE(menu_shown(game)) << game.screen();
  EXPECT_NE(folder_.read("modes").find("-icanon"), std::string::npos) << folder_.read("modes");
  game.type("7\n");
  EXPECT_EQ(game.wait_exit(), 0);
}

}  // namespace
}  // namespace gearfray::e2e
