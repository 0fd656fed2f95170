// A match set as a player plays it: option 4 in a terminal, two robots
// picked, two matches in fast mode against a stand-in arena program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/e2e/play_folder.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/terminal_checks.h"

namespace gearfray::e2e {
namespace {


// A stand-in for the fast arena: notes what it was given, scores match 1
// as 3 and 1 and match 2 as 1 and 5, and lets play go on.
constexpr char kFastArena[] =
    "#!/bin/sh\n"
    "read number total < message.dat\n"
    "echo \"$number $total:$*\" >> runs.log\n"
    "if [ \"$number\" = 1 ]; then echo '3 1' > score.dat; else echo '1 5' > score.dat; fi\n"
    "echo 0 > message.dat\n";

TEST(MatchSetEndToEnd, TwoRobotsTwoFastMatchesThenTheRanking) {
  PlayFolder folder;
  folder.put("ALPHA.rac", "");
  folder.put("BETA.rac", "");
  const std::string tools = folder.path() + "/tools";
  mkdir(tools.c_str(), 0755);
  folder.put("tools/fast", kFastArena);
  chmod((tools + "/fast").c_str(), 0755);

  PtySession game(GEARFRAY_BINARY, folder.path(), {"GEARFRAY_SOUND=off", "GEARFRAY_TOOLS=" + tools});
  ASSERT_TRUE(game.wait_for(15, 21, "Option: ")) << game.screen();
  game.type("4\r");
  ASSERT_TRUE(game.wait_for(10, 3, "Current robots selected:")) << game.screen();
  ASSERT_TRUE(game.wait_for(10, 21, "Option: "));
  EXPECT_EQ(game.cursor_column(), 18);

  const std::string picker_prompt = "Enter the number of the desired robot:";
  for (const char* number : {"0", "1"}) {
    game.type("a\r");
    ASSERT_TRUE(game.wait_for_anywhere(picker_prompt)) << game.screen();
    EXPECT_NE(game.screen().find("  0:     ALPHA       1:      BETA"), std::string::npos)
        << game.screen();
    game.type(std::string(number) + "\r");
    ASSERT_TRUE(game.wait_for(10, 21, "Option: ")) << game.screen();
  }
  EXPECT_TRUE(game.wait_for(15, 5, "0: ALPHA"));
  EXPECT_TRUE(game.wait_for(15, 6, "1: BETA"));

  game.type("n 2\r");
  ASSERT_TRUE(game.wait_for(50, 3, "2 matches.")) << game.screen();
  game.type("f\r");
  ASSERT_TRUE(game.wait_for(50, 4, "Fast Mode")) << game.screen();
  game.type("d\r");

  ASSERT_TRUE(game.wait_for(1, 1, "Results from 2 matches.")) << game.screen();
  EXPECT_EQ(game.screen(),
            "Results from 2 matches.\n"
            "\n"
            "   Robot     Score\n"
            "--------     -----\n"
            "    BETA       6\n"
            "   ALPHA       4\n" +
                std::string(19, '\n'));
  EXPECT_EQ(folder.read("runs.log"), "1 2:ALPHA BETA\n2 2:ALPHA BETA\n");

  // Any key returns to the main menu; then leave.
  game.type("k");
  ASSERT_TRUE(game.wait_for(15, 21, "Option: ")) << game.screen();
  EXPECT_TRUE(game.wait_for(1, 1, "      GearFray Main Menu"));
  game.type("7\r");
  int status = game.wait_exit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);

  EXPECT_TRUE(terminal_restored(game));
}

// The hub's command line names robots only, and a robot may be called like
// an option: the real fast program plays "--help" and "-q" as robots and
// leaves the exchange files as the hub expects.
TEST(MatchSetEndToEnd, RobotsNamedLikeOptionsPlayWithTheRealArena) {
  PlayFolder folder;
  folder.put("SITTER.RBC", "func main() { }\n");
  const std::string compile =
      "cd '" + folder.path() + "' && '" GEARFRAY_COMPILE_PROGRAM "' SITTER 2>/dev/null";
  ASSERT_EQ(std::system(compile.c_str()), 0);
  const std::string robot = folder.read("SITTER.rac");
  std::filesystem::remove(folder.path() + "/SITTER.rac");
  folder.put("--help.rac", robot);
  folder.put("-q.rac", robot);

  PtySession game(GEARFRAY_BINARY, folder.path(), {"GEARFRAY_SOUND=off", "GEARFRAY_SEED=1"});
  ASSERT_TRUE(game.wait_for(15, 21, "Option: ")) << game.screen();
  game.type("4\r");
  for (const char* number : {"0", "1"}) {
    ASSERT_TRUE(game.wait_for(10, 21, "Option: ")) << game.screen();
    game.type("a\r");
    ASSERT_TRUE(game.wait_for_anywhere("Enter the number of the desired robot:")) << game.screen();
    game.type(std::string(number) + "\r");
  }
  ASSERT_TRUE(game.wait_for(15, 6, "1: -q")) << game.screen();
  game.type("f\r");
  ASSERT_TRUE(game.wait_for(50, 4, "Fast Mode")) << game.screen();
  game.type("d\r");
  ASSERT_TRUE(game.wait_for(1, 1, "Results from 1 matches.")) << game.screen();
  EXPECT_EQ(game.screen().find("Error getting scores"), std::string::npos) << game.screen();
  EXPECT_EQ(game.screen().find("Usage"), std::string::npos) << game.screen();
  std::istringstream scores(folder.read("score.dat"));
  int first = 0, second = 0;
  EXPECT_TRUE(scores >> first >> second) << folder.read("score.dat");
  EXPECT_EQ(folder.read("message.dat"), "0\n");
  game.type("k");
  ASSERT_TRUE(game.wait_for(15, 21, "Option: ")) << game.screen();
  game.type("7\r");
  int status = game.wait_exit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace gearfray::e2e
