// The files of the play folder as the real platform opens them: only an
// ordinary file is read or written, nothing blocks on a FIFO and nothing is
// written through a symbolic link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>
#include <functional>
#include <filesystem>

#include "files/ordinary_file.h"
#include "platform/fake_platform.h"
#include "platform/posix_platform.h"

namespace gearfray {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<PosixPlatform> real_platform() {
  setenv("GEARFRAY_SOUND", "off", 1);
  std::string error;
  auto real = PosixPlatform::create(error);
  EXPECT_NE(real, nullptr) << error;
  return real;
}

TEST(PosixFiles, OnlyAnOrdinaryFileIsOpenedAndNothingBlocks) {
  ScratchDirectory dir;
  auto real = real_platform();
  ASSERT_EQ(mkfifo("message.dat", 0644), 0);
  ASSERT_EQ(mkfifo("SCORE.DAT", 0644), 0);
  fs::create_directory("ERROR.TXT");
  ASSERT_EQ(symlink("/dev/zero", "zero.dat"), 0);
  dir.put("plain.dat", "7 8");
  ASSERT_EQ(symlink("plain.dat", "link.dat"), 0);
  for (const char* name : {"message.dat", "score.dat", "error.txt", "ZERO.DAT"}) {
    EXPECT_EQ(real->open_read(name), nullptr) << name;
  }
  for (const char* name : {"message.dat", "score.dat", "ERROR.TXT", "ZERO.DAT"}) {
    EXPECT_EQ(real->open_write(name), nullptr) << name;
  }
  // A link to an ordinary file is read, but never written through.
  auto linked = real->open_read("LINK.DAT");
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(linked->scan_int(), 7);
  EXPECT_EQ(real->open_write("link.dat"), nullptr);
  EXPECT_EQ(dir.get("plain.dat"), "7 8");
}

TEST(PosixFiles, NoReportOrExchangeFileIsWrittenThroughALink) {
  ScratchDirectory dir;
  auto real = real_platform();
  dir.put("precious", "keep me\n");
  for (const char* name : {"report.dat", "message.dat", "score.dat"}) {
    ASSERT_EQ(symlink("precious", name), 0);
    EXPECT_EQ(real->open_write(name), nullptr) << name;
  }
  ASSERT_EQ(symlink("nowhere", "new.dat"), 0);
  EXPECT_EQ(real->open_write("new.dat"), nullptr);
  EXPECT_EQ(dir.get("precious"), "keep me\n");
  EXPECT_FALSE(fs::exists("nowhere"));
}

TEST(PosixFiles, ReadingStopsAtTheLimit) {
  ScratchDirectory dir;
  auto real = real_platform();
  dir.put("ERROR.TXT", std::string(3 << 20, 'x'));
  auto listing = real->open_read("ERROR.TXT");
  ASSERT_NE(listing, nullptr);
  std::size_t read = 0;
  while (auto piece = listing->read_piece(4096)) read += piece->size();
  EXPECT_EQ(read, files::kMaxTextRead);
  // Read whole, a file stops at the same limit, counting what went before.
  dir.put("stats.json", "{\n" + std::string(3 << 20, ' ') + "}");
  auto stats = real->open_read("stats.json");
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->read_piece(10), "{\n");
  const std::string rest = stats->read_rest();
  EXPECT_EQ(rest.size(), files::kMaxTextRead - 2);
  EXPECT_EQ(rest.find_first_not_of(' '), std::string::npos);
  EXPECT_EQ(stats->read_rest(), "");
  dir.put("small.json", "{}\n");
  EXPECT_EQ(real->open_read("small.json")->read_rest(), "{}\n");
}

}  // namespace
}  // namespace gearfray
