// Keys typed while the hub pauses (the title, a tournament's standings) are
// kept for the next read, in order, and show nothing until it takes them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/e2e/play_folder.h"
#include "tests/e2e/pty_session.h"

namespace gearfray::e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

const std::string kMenuPrompt = "Option: ";

milliseconds since(steady_clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(steady_clock::now() - start);
}

// The screen a moment after typing, to see that typing changed nothing.
std::string screen_after_a_moment(PtySession& game) {
  game.drain(milliseconds(300));
  return game.screen();
}

TEST(TypedAheadEndToEnd, SevenAndEnterDuringTheTitleLeaveWhenTheTitleEnds) {
  PlayFolder folder;
  PtySession game(GEARFRAY_BINARY, folder.path(), {"GEARFRAY_SOUND=off"});
  ASSERT_TRUE(game.wait_for(30, 8, "Gearfray")) << game.screen();
  const auto title_seen = steady_clock::now();
  const std::string title = game.screen();
  game.type("7\r");
  EXPECT_EQ(screen_after_a_moment(game), title);
  const int status = game.wait_exit();
  ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << game.screen();
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The title stood its time all the same.
  EXPECT_GE(since(title_seen), milliseconds(2500));
  EXPECT_EQ(game.screen(), "Thank you for playing Gearfray\n" + std::string(24, '\n'));
  EXPECT_EQ(game.settings().c_lflag, game.settings_before().c_lflag);
}

TEST(TypedAheadEndToEnd, AKeptLineShowsAtThePromptAndCanBeErased) {
  PlayFolder folder;
  PtySession game(GEARFRAY_BINARY, folder.path(), {"GEARFRAY_SOUND=off"});
  ASSERT_TRUE(game.wait_for(30, 8, "Gearfray")) << game.screen();
  const std::string title = game.screen();
  game.type("4");
  EXPECT_EQ(screen_after_a_moment(game), title);
  // The menu's read takes it and shows it, as if just typed.
  ASSERT_TRUE(game.wait_for(15, 21, kMenuPrompt + "4 ")) << game.screen();
  EXPECT_EQ(game.cursor_column(), 24);
  game.type("\x7f");
  ASSERT_TRUE(game.wait_for(15, 21, kMenuPrompt + "  ")) << game.screen();
  EXPECT_EQ(game.cursor_column(), 23);
  game.type("7\r");
  const int status = game.wait_exit();
  ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << game.screen();
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TypedAheadEndToEnd, AKeyDuringTheLastStandingsPauseEndsTheWaitThatFollows) {
  PlayFolder folder;
  folder.put("A.rac", "");
  folder.put("B.rac", "");
  // A stand-in fast arena: every game ends at once with a score each.
  mkdir((folder.path() + "/tools").c_str(), 0755);
  folder.put("tools/fast", "#!/bin/sh\necho 3 5 > score.dat\necho 0 > message.dat\n");
  chmod((folder.path() + "/tools/fast").c_str(), 0755);
  PtySession game(GEARFRAY_BINARY, folder.path(),
                  {"GEARFRAY_SOUND=off", "GEARFRAY_TOOLS=" + folder.path() + "/tools"});
  ASSERT_TRUE(game.wait_for(15, 21, kMenuPrompt)) << game.screen();
  game.type("5\r");
  ASSERT_TRUE(game.wait_for_anywhere("Fast? (y/N)")) << game.screen();
  game.type("y\r");
  ASSERT_TRUE(game.wait_for_anywhere("Enter the number of robots per game:")) << game.screen();
  game.type("2\r");
  ASSERT_TRUE(game.wait_for_anywhere("Enter the number of rounds:")) << game.screen();
  game.type("1\r");
  ASSERT_TRUE(game.wait_for(1, 1, "Standings after round 1:")) << game.screen();
  const auto standings_seen = steady_clock::now();
  game.drain(milliseconds(50));
  const std::string standings = game.screen();
  game.type("k");
  EXPECT_EQ(screen_after_a_moment(game), standings);
  // No other key: the one kept ends the wait once the pause is over, and
  // is not left for the menu.
  ASSERT_TRUE(game.wait_for(15, 21, kMenuPrompt + "  ")) << game.screen();
  EXPECT_GE(since(standings_seen), milliseconds(1500));
  EXPECT_EQ(game.cursor_column(), 23);
  game.type("7\r");
  const int status = game.wait_exit();
  ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << game.screen();
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(folder.read("report.dat").find("Total score after round 1:"), std::string::npos);
}

}  // namespace
}  // namespace gearfray::e2e
