// The hub as a player meets it: started in a terminal, typed at, left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/e2e/play_folder.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/terminal_checks.h"

namespace gearfray::e2e {
namespace {

// Includes the blank after the colon, so matching the prompt checks the space that precedes the
// typed entry.
const std::string kMenuPrompt = "Option: ";

TEST(MenuEndToEnd, TitleThenMenuThenSevenLeavesWithStatusZero) {
  PlayFolder folder;
  PtySession game(GEARFRAY_BINARY, folder.path(), {"GEARFRAY_SOUND=off"});
  // The title stands at column 30, row 8 before the menu is drawn; waiting for it first shows the
  // title appears at all.
  ASSERT_TRUE(game.wait_for(30, 8, "Gearfray")) << game.screen();
  ASSERT_TRUE(game.wait_for(15, 21, kMenuPrompt)) << game.screen();
  EXPECT_EQ(game.row(1).substr(0, 24), "      GearFray Main Menu");
  EXPECT_EQ(game.row(9).substr(9, 23), "4) Run a set of matches");
  // Column 23 is 15 plus the 8 characters of the prompt, so the cursor stands right behind it.
  EXPECT_EQ(game.cursor_column(), 23);
  EXPECT_EQ(game.cursor_row(), 21);

  game.type("7\r");
  int status = game.wait_exit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // screen() gives each of the 25 rows trimmed with a line end, so the farewell followed by 24
  // empty lines means the rest of the screen was cleared.
  EXPECT_EQ(game.screen(), "Thank you for playing Gearfray\n" + std::string(24, '\n'));
  EXPECT_TRUE(terminal_restored(game));
}

TEST(MenuEndToEnd, AWrongEntryBeepsAndTheMenuComesBackEmpty) {
  PlayFolder folder;
  std::string trace = folder.path() + "/sound.log";
  // Sound is traced into a file in the folder instead of played, then read back after exit.
  PtySession game(GEARFRAY_BINARY, folder.path(), {"GEARFRAY_SOUND=trace:" + trace});
  ASSERT_TRUE(game.wait_for(15, 21, kMenuPrompt));
  game.type("9\r");
  // The typed "9" is echoed right behind the prompt; waiting for it makes sure the entry was shown
  // before the menu is redrawn.
  ASSERT_TRUE(game.wait_for(23, 21, "9"));
  // The redrawn menu clears what was typed.
  ASSERT_TRUE(game.wait_for(15, 21, kMenuPrompt + std::string(10, ' ')));
  game.type("7\r");
  // wait_exit gives -1 only on timeout, so the trace is complete before it is read.
  ASSERT_NE(game.wait_exit(), -1);
  std::string log = folder.read("sound.log");
  EXPECT_NE(log.find("out 388 b0\nout 389 35\n"), std::string::npos);  // the FM tone keyed on
  EXPECT_NE(log.find("speaker 1000\npause 10\nspeaker off\n"), std::string::npos);
}

TEST(MenuEndToEnd, EndOfInputAtTheMenuLeavesAsSevenDoes) {
  PlayFolder folder;
  PtySession game(GEARFRAY_BINARY, folder.path(), {"GEARFRAY_SOUND=off"});
  ASSERT_TRUE(game.wait_for(15, 21, kMenuPrompt));
  // The same farewell and status 0 as option 7 are expected when input ends.
  game.type("\x04");  // Ctrl-D
  int status = game.wait_exit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(game.wait_for(1, 1, "Thank you for playing Gearfray"));
}

TEST(MenuEndToEnd, ASignalDuringTheTitleRestoresTheTerminal) {
  // Each signal gets its own folder and session, so nothing left by one run affects the next.
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    PlayFolder folder;
    PtySession game(GEARFRAY_BINARY, folder.path(), {"GEARFRAY_SOUND=off"});
    ASSERT_TRUE(game.wait_for(30, 8, "Gearfray"));
    // The keyboard is muted while the title stands.
    EXPECT_FALSE(game.settings().c_lflag & ECHO);
    game.signal(signal_number);
    int status = game.wait_exit();
    // Dying by the very signal, not exiting, is expected even though the terminal is restored
    // first.
    ASSERT_TRUE(WIFSIGNALED(status)) << signal_number;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_TRUE(terminal_restored(game)) << signal_number;
  }
}

// A whole session scripted from a file: no terminal at all.
TEST(MenuEndToEnd, AScriptedSessionFromAFile) {
  PlayFolder folder;
  // One answer a line: "0" at the menu and then "7" to leave, read from a file instead of a
  // terminal.
  std::ofstream(folder.path() + "/answers") << "0\n7\n";
  std::string command = "cd " + folder.path() + " && GEARFRAY_SOUND=off " GEARFRAY_BINARY
                        " < answers > screen 2> errors";
  // std::system returns a wait status, hence WIFEXITED and WEXITSTATUS.
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string screen = folder.read("screen");
  EXPECT_NE(screen.find("GearFray Main Menu"), std::string::npos);
  EXPECT_NE(screen.find("Thank you for playing Gearfray\n"), std::string::npos);
  EXPECT_EQ(folder.read("errors"), "");
}

TEST(MenuEndToEnd, AnUnknownSoundChoiceIsRefusedAtStart) {
  PlayFolder folder;
  std::string command = "cd " + folder.path() + " && GEARFRAY_SOUND=loud " GEARFRAY_BINARY
                        " < /dev/null > screen 2> errors";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  // Status 2 with nothing on standard output: the bad value is refused before any screen is drawn,
  // and the error names the variable.
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(folder.read("errors").find("GEARFRAY_SOUND"), std::string::npos);
  EXPECT_EQ(folder.read("screen"), "");
}

}  // namespace
}  // namespace gearfray::e2e
