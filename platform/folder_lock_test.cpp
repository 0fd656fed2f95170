#include "platform/folder_lock.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/fake_platform.h"

namespace gearfray {
namespace {

TEST(FolderLock, OneHolderAtATimeThenTheNext) {
  ScratchDirectory dir;
  FolderLock first, second;
  EXPECT_TRUE(first.acquire());
  EXPECT_FALSE(second.acquire());
  EXPECT_FALSE(second.held());
  EXPECT_TRUE(first.acquire());  // taking it again changes nothing
  EXPECT_TRUE(std::filesystem::is_regular_file(kFolderLockFile));
  first.release();
  EXPECT_FALSE(std::filesystem::exists(kFolderLockFile));  // nothing is left behind
  EXPECT_TRUE(second.acquire());
  EXPECT_FALSE(first.acquire());
}

TEST(FolderLock, EachFolderHasItsOwn) {
  ScratchDirectory one;
  FolderLock here;
  ASSERT_TRUE(here.acquire());
  ScratchDirectory two;
  FolderLock there;
  EXPECT_TRUE(there.acquire());
}

// The hub is killed while the arena it started still runs: neither keeps
// the folder locked.
TEST(FolderLock, AKilledHolderLeavesNoLockEvenWhileItsArenaRuns) {
  ScratchDirectory dir;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  if (holder == 0) {
    FolderLock lock;
    pid_t arena = 0;
    if (lock.acquire()) {
      // posix_spawn returns once the program runs.
      char sleep_word[] = "sleep", ten[] = "10";
      char* argv[] = {sleep_word, ten, nullptr};
      posix_spawn(&arena, "/bin/sleep", nullptr, nullptr, argv, environ);
    }
    (void)!write(ready[1], &arena, sizeof arena);
    pause();
    _exit(0);
  }
  pid_t arena = 0;
  ASSERT_EQ(read(ready[0], &arena, sizeof arena), static_cast<ssize_t>(sizeof arena));
  ASSERT_GT(arena, 0);
  FolderLock mine;
  EXPECT_FALSE(mine.acquire());
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_TRUE(mine.acquire());
  kill(arena, SIGKILL);
  close(ready[0]);
  close(ready[1]);
}

TEST(FolderLock, WhereNoLockFileCanBeHadPlayGoesOn) {
  ScratchDirectory dir;
  // A link is never followed, so it cannot be used to make a file elsewhere.
  ASSERT_EQ(symlink((dir.path() + "/elsewhere").c_str(), kFolderLockFile), 0);
  FolderLock lock;
  EXPECT_TRUE(lock.acquire());
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/elsewhere"));
}

}  // namespace
}  // namespace gearfray
