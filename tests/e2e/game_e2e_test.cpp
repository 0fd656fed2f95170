// The whole game as a newcomer plays it: a play folder prepared with the
// sample robots, and a tournament in fast mode on the real arena program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/e2e/pty_session.h"

namespace gearfray::e2e {
namespace {

namespace fs = std::filesystem;

std::set<std::string> files_of(const std::string& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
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

  {
    PtySession game(GEARFRAY_BINARY, folder, {"GEARFRAY_SOUND=off"});
    ASSERT_TRUE(game.wait_for(15, 21, "Option: ")) << game.screen();
    game.type("5\r");
    ASSERT_TRUE(game.wait_for_anywhere("Fast? (y/N)")) << game.screen();
    game.type("y\r");
    ASSERT_TRUE(game.wait_for_anywhere("Enter the number of robots per game:")) << game.screen();
    game.type("5\r");
    ASSERT_TRUE(game.wait_for_anywhere("Enter the number of rounds:")) << game.screen();
    game.type("2\r");
    ASSERT_TRUE(game.wait_for_anywhere("Standings after round 2:", std::chrono::seconds(120)))
        << game.screen();
    // The standings stay a while before the key is read, and keys typed
    // ahead of a read may be dropped: press until the menu is back.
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
    const termios now = game.settings();
    EXPECT_EQ(now.c_lflag, game.settings_before().c_lflag);
    EXPECT_EQ(now.c_iflag, game.settings_before().c_iflag);
  }

  std::ifstream file(folder + "/report.dat");
  std::stringstream report;
  report << file.rdbuf();
  EXPECT_NE(report.str().find("Total score after round 1:"), std::string::npos) << report.str();
  EXPECT_NE(report.str().find("Total score after round 2:"), std::string::npos) << report.str();
  for (const char* robot : {"RAMMER", "SITTER", "SNIPER", "TRACKER", "WALLER"})
    EXPECT_NE(report.str().find(robot), std::string::npos) << robot << "\n" << report.str();

  // Nothing is left but the report and the two exchange files.
  for (const std::string& name : files_of(folder)) {
    if (prepared.count(name)) continue;
    EXPECT_TRUE(name == "report.dat" || name == "message.dat" || name == "score.dat") << name;
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace gearfray::e2e
