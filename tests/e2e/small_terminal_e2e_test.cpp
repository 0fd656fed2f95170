// A terminal smaller than the 80 by 24 that the hub's screen needs: the player is told the size
// that is needed, and the game goes on once the terminal is large enough
// or the player presses Enter.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tests/e2e/play_folder.h"
#include "tests/e2e/pty_session.h"

namespace gearfray::e2e {
namespace {

const std::string kNeeds = "Gearfray needs a terminal of at least 80 columns by 24 lines";

TEST(HostileEndToEnd, ASmallTerminalIsToldTheSizeUntilItGrowsOrEnterIsPressed) {
  PlayFolder folder;
  PtySession game(GEARFRAY_BINARY, folder.path(), {"GEARFRAY_SOUND=off"}, std::nullopt, {60, 20});
  // Before the title: the message, wrapped at the terminal's 60 columns.
  ASSERT_TRUE(game.wait_for(1, 1, kNeeds.substr(0, 60))) << game.screen();
  EXPECT_TRUE(game.wait_for_wrapped("(this one is 60 by 20)")) << game.screen();
  // Still too small: told again with the new size.
  game.resize({70, 24});
  ASSERT_TRUE(game.wait_for_wrapped("(this one is 70 by 24)")) << game.screen();
  // Enter goes on with the terminal as it is; the title follows.
  game.type("\r");
  ASSERT_TRUE(game.wait_for(30, 8, "Gearfray")) << game.screen();
  ASSERT_TRUE(game.wait_for(15, 21, "Option: ")) << game.screen();
  // Redrawn at the same size, the menu does not ask again.
  game.type("9\r");
  ASSERT_TRUE(game.wait_for(23, 21, "9"));
  ASSERT_TRUE(game.wait_for(15, 21, "Option:           ")) << game.screen();
  EXPECT_EQ(game.screen().find(kNeeds.substr(0, 40)), std::string::npos) << game.screen();

  // Another size that is too small is told at the next clear; growing the
  // terminal to full size is enough to go on.
  game.resize({50, 15});
  game.type("9\r");
  ASSERT_TRUE(game.wait_for_wrapped("(this one is 50 by 15)")) << game.screen();
  game.resize({100, 30});
  ASSERT_TRUE(game.wait_for(15, 21, "Option: ")) << game.screen();
  EXPECT_EQ(game.row(1).substr(0, 24), "      GearFray Main Menu");
  game.type("7\r");
  const int status = game.wait_exit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(HostileEndToEnd, EndOfInputAtTheSizeMessageGoesOnAndLeaves) {
  PlayFolder folder;
  PtySession game(GEARFRAY_BINARY, folder.path(), {"GEARFRAY_SOUND=off"}, std::nullopt, {40, 10});
  ASSERT_TRUE(game.wait_for_wrapped("(this one is 40 by 10)")) << game.screen();
  game.type("\x04");  // Ctrl-D: the input ends; the menu's end of input leaves
  const int status = game.wait_exit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(game.wait_for(1, 1, "Thank you for playing Gearfray")) << game.screen();
}

}  // namespace
}  // namespace gearfray::e2e
