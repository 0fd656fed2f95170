// Robot files that differ only in letter case, as a player at the hub
// meets them: the source that the editor opens is the one that compiles.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/play_folder.h"
#include "tests/e2e/pty_session.h"

namespace gearfray::e2e {
namespace {

namespace fs = std::filesystem;

TEST(CaseTwins, EditAndCompileOfOneRobotTakeTheSameFile) {
  PlayFolder folder;
  const std::string tools = folder.path() + "/tools";
  fs::create_directory(tools);
  // edit records the file it was given; compile is the real compiler.
  std::ofstream(tools + "/edit") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"${0%/*}/edited\"\n";
  fs::permissions(tools + "/edit", fs::perms::owner_all);
  fs::create_symlink(GEARFRAY_COMPILE_PROGRAM, tools + "/compile");
  folder.put("TANK.RBC", "func main() { }\n");     // a good robot
  folder.put("tank.rbc", "func main() {\n  oops\n");  // a broken one

  PtySession game(GEARFRAY_BINARY, folder.path(),
                  {"GEARFRAY_SOUND=off", "GEARFRAY_TOOLS=" + tools});
  ASSERT_TRUE(game.wait_for(15, 21, "Option: ")) << game.screen();
  // The picker lists TANK as 0 and tank as 1.
  game.type("2\r");
  ASSERT_TRUE(game.wait_for_anywhere("1:      tank")) << game.screen();
  game.type("1\r");
  ASSERT_TRUE(game.wait_for(15, 21, "Option: ")) << game.screen();
  game.type("3\r");
  ASSERT_TRUE(game.wait_for_anywhere("1:      tank")) << game.screen();
  game.type("1\r");
  ASSERT_TRUE(game.wait_for_anywhere("tank.rbc line 2")) << game.screen();
  game.type("k");
  ASSERT_TRUE(game.wait_for(15, 21, "Option: ")) << game.screen();
  game.type("7\r");
  EXPECT_EQ(game.wait_exit(), 0);

  std::ifstream edited(tools + "/edited");
  std::string file;
  std::getline(edited, file);
  EXPECT_EQ(file, "tank.rbc");
  EXPECT_FALSE(fs::exists(folder.path() + "/tank.rac"));
  EXPECT_FALSE(fs::exists(folder.path() + "/TANK.rac")) << "the good robot was compiled instead";
}

}  // namespace
}  // namespace gearfray::e2e
