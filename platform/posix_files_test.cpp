// The files of the play folder as the real platform opens them: only an
// ordinary file is read or written, nothing blocks on a FIFO, nothing is
// written through a symbolic link, and the hub's commands meet a folder
// that bears a file's name as a file that cannot be opened.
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
#include "match/arena_run.h"
#include "platform/fake_platform.h"
#include "platform/posix_platform.h"
#include "workshop/commands.h"

namespace gearfray {
namespace {

namespace fs = std::filesystem;

// Runs `play` on the real platform, its keyboard reading `keys`; what it
// wrote to the screen. The screen goes to a file meanwhile, so no test
// result is checked inside `play`.
std::string on_real_platform(const std::string& keys,
                             const std::function<void(PosixPlatform&)>& play) {
  std::fflush(stdout);
  const int saved_out = dup(STDOUT_FILENO), saved_in = dup(STDIN_FILENO);
  std::FILE* screen = std::tmpfile();
  dup2(fileno(screen), STDOUT_FILENO);
  int ends[2];
  if (pipe(ends) != 0) return "no pipe";
  (void)!write(ends[1], keys.data(), keys.size());
  close(ends[1]);
  dup2(ends[0], STDIN_FILENO);
  close(ends[0]);
  setenv("GEARFRAY_SOUND", "off", 1);
  std::string error;
  {
    std::unique_ptr<PosixPlatform> real = PosixPlatform::create(error);
    if (real) play(*real);
  }
  dup2(saved_out, STDOUT_FILENO);
  dup2(saved_in, STDIN_FILENO);
  close(saved_out);
  close(saved_in);
  std::string text = error;
  std::rewind(screen);
  for (int c; (c = std::getc(screen)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(screen);
  return text;
}

std::unique_ptr<PosixPlatform> real_platform() {
  setenv("GEARFRAY_SOUND", "off", 1);
  std::string error;
  auto real = PosixPlatform::create(error);
  EXPECT_NE(real, nullptr) << error;
  return real;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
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
}

// --- A folder named as a file ---

TEST(PosixFiles, AFolderNamedERRORTXTMakesCompileSayTheCompilerDidNotRun) {
  ScratchDirectory dir;
  dir.put("TANK.RBC");
  fs::create_directory("ERROR.TXT");
  EnvironmentOverride tools("GEARFRAY_TOOLS", "");
  const std::string screen =
      on_real_platform("0\nk", [](PosixPlatform& real) { compile(real, real, real); });
  EXPECT_TRUE(contains(screen, "Error running compiler\n")) << screen;
}

TEST(PosixFiles, AFolderNamedLikeTheNewRobotLetsCreateStartTheEditor) {
  ScratchDirectory dir;
  fs::create_directory("tools");
  dir.put("tools/edit", "#!/bin/sh\nprintf '%s\\n' \"$@\" > edited\n");
  fs::permissions("tools/edit", fs::perms::owner_all);
  fs::create_directory("D.RBC");
  EnvironmentOverride tools("GEARFRAY_TOOLS", dir.path() + "/tools");
  const std::string screen =
      on_real_platform("D\n", [](PosixPlatform& real) { create(real, real, real); });
  EXPECT_FALSE(contains(screen, "That robot already exists.")) << screen;
  EXPECT_EQ(dir.get("edited"), "D.RBC\n");
}

TEST(PosixFiles, AFolderNamedMessageDatIsNoEmptyFile) {
  ScratchDirectory dir;
  fs::create_directory("message.dat");
  EnvironmentOverride tools("GEARFRAY_TOOLS", "");
  ArenaRunResult run;
  const std::string screen = on_real_platform("", [&run](PosixPlatform& real) {
    std::array<std::int16_t, 2> totals{};
    run = arena_run(real, real, real, "true", 1, 1, totals, false, "failed\n");
  });
  EXPECT_TRUE(run.ran);
  // Not written, and not read as a file that holds no stop flag.
  const std::size_t first = screen.find(kErrorOpeningMessage);
  ASSERT_NE(first, std::string::npos) << screen;
  EXPECT_NE(screen.find(kErrorOpeningMessage, first + 1), std::string::npos) << screen;
}

}  // namespace
}  // namespace gearfray
