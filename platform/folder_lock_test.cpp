#include "platform/folder_lock.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/fake_platform.h"

namespace gearfray {
namespace {

constexpr FolderLockResult kTaken = FolderLockResult::kTaken;
constexpr FolderLockResult kBusy = FolderLockResult::kBusy;


TEST(FolderLock, OneHolderAtATimeThenTheNext) {
  ScratchDirectory dir;
  FolderLock first, second;
  EXPECT_EQ(first.acquire(), kTaken);
  EXPECT_EQ(second.acquire(), kBusy);
  EXPECT_FALSE(second.held());
  EXPECT_EQ(first.acquire(), kTaken);  // taking it again changes nothing
  EXPECT_TRUE(std::filesystem::is_regular_file(kFolderLockFile));
  first.release();
  EXPECT_FALSE(std::filesystem::exists(kFolderLockFile));  // nothing is left behind
  EXPECT_EQ(second.acquire(), kTaken);
  EXPECT_EQ(first.acquire(), kBusy);
}

TEST(FolderLock, EachFolderHasItsOwn) {
  ScratchDirectory one;
  FolderLock here;
  ASSERT_EQ(here.acquire(), kTaken);
  ScratchDirectory two;
  FolderLock there;
  EXPECT_EQ(there.acquire(), kTaken);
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
    if (lock.acquire() == kTaken) {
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
  EXPECT_EQ(mine.acquire(), kBusy);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(mine.acquire(), kTaken);
  kill(arena, SIGKILL);
  close(ready[0]);
  close(ready[1]);
}

// A lock file that is no ordinary file would lock nothing: no play there,
// and nothing of it is touched (a link is never followed, so it cannot be
// used to make a file elsewhere).
TEST(FolderLock, WhereNoLockFileCanBeHadNothingIsTaken) {
  const struct {
    const char* what;
    bool (*make)(const std::string& elsewhere);
  } cases[] = {
      {"a link", [](const std::string& elsewhere) { return symlink(elsewhere.c_str(), kFolderLockFile) == 0; }},
      {"a folder", [](const std::string&) { return mkdir(kFolderLockFile, 0700) == 0; }},
      {"a FIFO", [](const std::string&) { return mkfifo(kFolderLockFile, 0600) == 0; }},
  };
  for (const auto& lock_file : cases) {
    SCOPED_TRACE(lock_file.what);
    ScratchDirectory dir;
    ASSERT_TRUE(lock_file.make(dir.path() + "/elsewhere"));
    FolderLock lock;
    EXPECT_EQ(lock.acquire(), FolderLockResult::kUnavailable);
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/elsewhere"));
    lock.release();
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(kFolderLockFile)));
  }
}

// A signal handler that ends the program removes the file of the lock it
// holds, and only of a lock it holds.
TEST(FolderLock, TheHoldersFileGoesAtASignalsEnd) {
  ScratchDirectory dir;
  std::ofstream(kFolderLockFile) << "another's";
  remove_held_folder_lock_file();
  EXPECT_TRUE(std::filesystem::exists(kFolderLockFile));
  std::filesystem::remove(kFolderLockFile);
  FolderLock lock;
  ASSERT_EQ(lock.acquire(), kTaken);
  remove_held_folder_lock_file();
  EXPECT_FALSE(std::filesystem::exists(kFolderLockFile));
}

}  // namespace
}  // namespace gearfray
