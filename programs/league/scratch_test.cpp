#include "programs/league/scratch.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace gearfray::league {
namespace {

namespace fs = std::filesystem;

// A process that has ended, and whose number names a left folder.
pid_t gone_process() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST(ScratchTest, OnlyFoldersOfLeaguesThatNoLongerRunGo) {
  std::string temp = (fs::temp_directory_path() / "gearfray-scratch-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(temp.data()), nullptr);
  const std::string gone = std::to_string(gone_process());
  const std::string left = temp + "/gearfray-league-" + gone + "-abcdef";
  fs::create_directories(left + "/inner");
  std::ofstream(left + "/inner/A.rac") << "x";
  // Kept: a running league's (this one's and the parent's), a name that is
  // not a scratch folder's, a file and a link of a scratch folder's name.
  const std::string mine = temp + "/gearfray-league-" + std::to_string(getpid()) + "-abcdef";
  const std::string parent = temp + "/gearfray-league-" + std::to_string(getppid()) + "-abcdef";
  const std::string other = temp + "/gearfray-league-" + gone + "-toolongname";
  const std::string old = temp + "/gearfray-league-abcdef";
  for (const std::string& folder : {mine, parent, other, old}) fs::create_directory(folder);
  const std::string file = temp + "/gearfray-league-" + gone + "-fileab";
  std::ofstream(file) << "x";
  const std::string target = temp + "/target";
  fs::create_directory(target);
  std::ofstream(target + "/kept") << "x";
  const std::string link = temp + "/gearfray-league-" + gone + "-linkab";
  fs::create_directory_symlink(target, link);

  EXPECT_EQ(remove_left_scratch(temp), 1);
  EXPECT_FALSE(fs::exists(left));
  for (const std::string& kept : {mine, parent, other, old, file, target + "/kept", link}) {
    EXPECT_TRUE(fs::exists(fs::symlink_status(kept))) << kept;
  }
  EXPECT_EQ(remove_left_scratch(temp + "/missing"), 0);
  // This process's own folders are made so that it finds them.
  std::string pattern = scratch_pattern();
  EXPECT_NE(pattern.find("/gearfray-league-" + std::to_string(getpid()) + "-XXXXXX"), std::string::npos);
  fs::remove_all(temp);
}

}  // namespace
}  // namespace gearfray::league
