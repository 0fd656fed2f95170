/*
 * Checks that the opening, reading, writing and removing calls of ordinary_file.h turn down FIFOs,
 * folders, devices and symbolic links without blocking. It also checks that a read stops one byte
 * past its limit and that a failed write leaves no partial file. FileSizeLimit lowers the
 * process's file size limit for its lifetime, so that a write fails partway as it would on a full
 * disk.
 */
#include "files/ordinary_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "files/test_folder.h"

namespace gearfray::files {
namespace {

// Each way a name can stand for something that is not an ordinary file.
void plant_oddities() {
  // The links to /dev/zero and /dev/null lead to devices: one would give bytes without end, and
  // the other takes anything written to it.
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  std::filesystem::create_directory("folder");
  ASSERT_EQ(symlink("/dev/zero", "zero"), 0);
  ASSERT_EQ(symlink("/dev/null", "null"), 0);
}

TEST(OrdinaryFile, AnythingButAnOrdinaryFileCannotBeOpenedAndNothingBlocks) {
  TestFolder folder;
  plant_oddities();
  // A FIFO with no writer (or no reader) would hold a blocking open for good.
  for (const char* name : {"fifo", "folder", "zero", "null", "missing"}) {
    EXPECT_EQ(open_for_reading(name), -1) << name;
    EXPECT_EQ(read_file(name, 100), std::nullopt) << name;
  }
  for (const char* name : {"fifo", "folder", "zero", "null"}) {
    EXPECT_EQ(open_for_writing(name, Start::kEmpty), -1) << name;
    EXPECT_FALSE(write_file(name, "1 2\n")) << name;
  }
  EXPECT_TRUE(std::filesystem::is_fifo("fifo"));
  EXPECT_TRUE(std::filesystem::is_directory("folder"));
}

TEST(OrdinaryFile, AFifoWithAReaderIsNotWrittenEither) {
  TestFolder folder;
  ASSERT_EQ(mkfifo("score.dat", 0644), 0);
  // O_NONBLOCK lets this open return at once, though no writer has the FIFO open yet.
  int reader = open("score.dat", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_FALSE(write_file("score.dat", "1 2\n"));
  char byte;
  // 0 means end of file, with no writer left and no byte queued, so write_file put nothing into
  // the FIFO.
  EXPECT_EQ(read(reader, &byte, 1), 0);  // nothing came through
  close(reader);
}

TEST(OrdinaryFile, NothingIsWrittenThroughASymbolicLink) {
  TestFolder folder;
  folder.put("victim", "precious\n");
  ASSERT_EQ(symlink("victim", "report.dat"), 0);
  ASSERT_EQ(symlink("absent", "dangling"), 0);
  for (Start start : {Start::kEmpty, Start::kKept})
    EXPECT_EQ(open_for_writing("report.dat", start), -1);
  EXPECT_FALSE(write_file("report.dat", "mine\n"));
  EXPECT_FALSE(write_file("dangling", "mine\n"));
  EXPECT_EQ(folder.get("victim"), "precious\n");
  // A dangling link is not followed either, so its missing target is never created.
  EXPECT_FALSE(std::filesystem::exists("absent"));
  // Reading through a link to an ordinary file is fine.
  EXPECT_EQ(read_file("report.dat", 100), "precious\n");
}

TEST(OrdinaryFile, OpenForWritingEmptiesOrKeepsTheOldContents) {
  TestFolder folder;
  folder.put("a", "old contents");
  folder.put("b", "old contents");
  int fd = open_for_writing("a", Start::kEmpty);
  ASSERT_GE(fd, 0);
  close(fd);
  fd = open_for_writing("b", Start::kKept);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(write(fd, "new", 3), 3);
  close(fd);
  EXPECT_EQ(folder.get("a"), "");
  EXPECT_EQ(folder.get("b"), "new contents");
  // Also checks that the descriptor is close-on-exec, on a file that open_for_writing has to
  // create.
  EXPECT_NE(fcntl(open_for_writing("c", Start::kKept), F_GETFD) & FD_CLOEXEC, 0);
}

TEST(OrdinaryFile, AReadStopsOneBytePastItsLimit) {
  TestFolder folder;
  folder.put("short", "12345");
  folder.put("long", std::string(100000, 'x'));
  EXPECT_EQ(read_file("short", 5), "12345");
  EXPECT_EQ(read_file("short", 100), "12345");
  // With a limit of 10, read_file returns 11 bytes, and the extra byte tells the caller the file
  // is longer than 10.
  EXPECT_EQ(read_file("long", 10), std::string(11, 'x'));
  EXPECT_EQ(read_file("long", 50000)->size(), 50001u);
}

TEST(OrdinaryFile, WriteFileReplacesTheWholeFile) {
  TestFolder folder;
  folder.put("message.dat", "12 100 and more\n");
  EXPECT_TRUE(write_file("message.dat", "0\n"));
  EXPECT_EQ(folder.get("message.dat"), "0\n");
  EXPECT_TRUE(write_file("new.dat", "1 2\n"));
  EXPECT_EQ(folder.get("new.dat"), "1 2\n");
}

// As on a full disk: no file of this process grows beyond `bytes`.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG and does not end the test
    // process.
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  ~FileSizeLimit() {
    // The destructor restores the saved limit and signal handler, so later tests can write at full
    // size.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, handler_);
  }

 private:
  rlimit saved_{};
  void (*handler_)(int) = nullptr;
};

TEST(OrdinaryFile, AFileThatCannotBeWrittenWholeIsRemoved) {
  TestFolder folder;
  folder.put("score.dat", "old scores\n");
  {
    FileSizeLimit full(4);
    // The 12-byte text goes past the 4-byte limit, so write_file removes the file, and the old
    // scores go with it.
    EXPECT_FALSE(write_file("score.dat", "100 200 300\n"));
    EXPECT_FALSE(write_file("fresh.dat", "100 200 300\n"));
  }
  EXPECT_FALSE(std::filesystem::exists("score.dat"));
  EXPECT_FALSE(std::filesystem::exists("fresh.dat"));
}

TEST(OrdinaryFile, RemoveExactlyTakesOnlyTheNameAsSpelled) {
  TestFolder folder;
  folder.put("score.dat", "1 2\n");
  folder.put("SCORE.DAT", "3 4\n");
  folder.put("target", "kept\n");
  ASSERT_EQ(symlink("target", "stats.json"), 0);
  std::filesystem::create_directory("folder");
  struct Case {
    const char* name;
    Removal removal;
  } cases[] = {
      {"score.dat", Removal::kRemoved}, {"score.dat", Removal::kAbsent},
      {"Score.Dat", Removal::kAbsent},  {"stats.json", Removal::kRemoved},
      {"folder", Removal::kKept},       {"../target", Removal::kKept},
      {"", Removal::kAbsent},
  };
  for (const Case& c : cases) EXPECT_EQ(remove_exactly(c.name), c.removal) << c.name;
  // An explicit length of 8 keeps the NUL byte in the name, and such a name gives kKept without
  // any unlink, like "../target" with its "/".
  EXPECT_EQ(remove_exactly(std::string("target\0x", 8)), Removal::kKept);
  // The twin in another case, the link's target and the folder stay.
  EXPECT_EQ(folder.get("SCORE.DAT"), "3 4\n");
  EXPECT_EQ(folder.get("target"), "kept\n");
  EXPECT_TRUE(std::filesystem::is_directory("folder"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("stats.json")));
}

}  // namespace
}  // namespace gearfray::files
