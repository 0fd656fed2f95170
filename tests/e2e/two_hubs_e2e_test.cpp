// Two hubs in one play folder: while one plays, the other plays nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/e2e/play_folder.h"
#include "tests/e2e/pty_session.h"

namespace gearfray::e2e {
namespace {

namespace fs = std::filesystem;

// Each game logs its start, then waits until the test lets it end.
constexpr char kSlowArena[] =
    "#!/bin/sh\n"
    "tools=${0%/*}\n"
    "echo \"$@\" >> \"$tools/games\"\n"
    "while [ ! -e \"$tools/go\" ]; do sleep 0.05; done\n"
    "echo '3 4' > score.dat\n"
    "echo 0 > message.dat\n";

// The standings stay up this long before the tournament's last key.
constexpr std::chrono::milliseconds kStandingsPause(2500);

int lines_of(const std::string& file) {
  std::ifstream in(file);
  int count = 0;
  for (std::string line; std::getline(in, line);) ++count;
  return count;
}

TEST(TwoHubs, WhileOnePlaysTheOtherSaysSoAndGoesBackToItsMenu) {
  PlayFolder folder;
  const std::string tools = folder.path() + "/tools";
  fs::create_directory(tools);
  for (const char* program : {"fast", "arena"}) {
    std::ofstream(tools + "/" + program) << kSlowArena;
    fs::permissions(tools + "/" + program, fs::perms::owner_all);
  }
  folder.put("ALPHA.rac", "");
  folder.put("BETA.rac", "");
  const std::vector<std::string> environment = {"GEARFRAY_SOUND=off", "GEARFRAY_TOOLS=" + tools};

  PtySession first(GEARFRAY_BINARY, folder.path(), environment);
  PtySession second(GEARFRAY_BINARY, folder.path(), environment);
  ASSERT_TRUE(first.wait_for(15, 21, "Option: ")) << first.screen();
  ASSERT_TRUE(second.wait_for(15, 21, "Option: ")) << second.screen();
  // A fast tournament of one round, two robots a game.
  first.type("5\ry\r2\r1\r");
  for (int waited = 0; lines_of(tools + "/games") < 1 && waited < 200; ++waited) {
    first.drain(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(lines_of(tools + "/games"), 1) << first.screen();

  second.type("5\ry\r2\r1\r");
  EXPECT_TRUE(second.wait_for(1, 1, "A game is already running in this folder.")) << second.screen();
  second.type("k");
  EXPECT_TRUE(second.wait_for(15, 21, "Option: ")) << second.screen();
  // And a match set no more than a tournament.
  second.type("4\ra\r0\ra\r1\rd\r");
  EXPECT_TRUE(second.wait_for(1, 1, "A game is already running in this folder.")) << second.screen();
  second.type("k");
  EXPECT_TRUE(second.wait_for(15, 21, "Option: ")) << second.screen();
  EXPECT_EQ(lines_of(tools + "/games"), 1);

  std::ofstream(tools + "/go");
  EXPECT_TRUE(first.wait_for_anywhere("Standings after round 1")) << first.screen();
  std::this_thread::sleep_for(kStandingsPause);  // a key typed during the pause is dropped
  first.type("k");
  EXPECT_TRUE(first.wait_for(15, 21, "Option: ", std::chrono::seconds(15))) << first.screen();
  // Once the first has finished, the second plays.
  second.type("5\ry\r2\r1\r");
  EXPECT_TRUE(second.wait_for_anywhere("Standings after round 1")) << second.screen();
  EXPECT_EQ(lines_of(tools + "/games"), 2);
  std::this_thread::sleep_for(kStandingsPause);
  second.type("k");
  EXPECT_TRUE(second.wait_for(15, 21, "Option: ", std::chrono::seconds(15))) << second.screen();
  first.type("7\r");
  second.type("7\r");
  EXPECT_EQ(first.wait_exit(), 0);
  EXPECT_EQ(second.wait_exit(), 0);
  EXPECT_NE(folder.read("report.dat").find("ALPHA"), std::string::npos);
}

}  // namespace
}  // namespace gearfray::e2e
