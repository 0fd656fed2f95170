// The hub's commands on the real platform meet a folder that bears a file's
// name as a file that cannot be opened.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>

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

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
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
