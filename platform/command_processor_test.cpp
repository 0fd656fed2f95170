#include "platform/command_processor.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <string>

#include "platform/fake_platform.h"
#include "platform/platform.h"

namespace gearfray {
namespace {

TEST(CommandProcessor, AnyCommandTheShellRunsCountsAsRan) {
  ScratchDirectory dir;
  for (const char* line : {"true", "exit 3", "no_such_program_anywhere_1234 2>/dev/null",
                           "kill -TERM $$", "'unterminated 2>/dev/null"}) {
    EXPECT_EQ(run_through_shell(line), kCommandRan) << line;
  }
}

TEST(CommandProcessor, RunsTheWholeLineInTheCurrentDirectory) {
  ScratchDirectory dir;
  EXPECT_EQ(run_through_shell("printf '%s|' one 'two words' > out; pwd >> out"), kCommandRan);
  EXPECT_EQ(dir.get("out"), "one|two words|" + dir.path() + "\n");
}

TEST(CommandProcessor, AShellThatCannotStartIsToldApart) {
  // The kernel refuses to start a program with a single argument this
  // long, so the shell is never started.
  std::string huge = "true " + std::string(300 * 1024, 'x');
  EXPECT_EQ(run_through_shell(huge), kCommandNotStarted);
}

TEST(CommandProcessor, CompanionDirectoryComesFirstOnPath) {
  ScratchDirectory dir;
  mkdir("tools", 0755);
  dir.put("tools/ls", "#!/bin/sh\nprintf 'companion %s\\n' \"$@\" > ran\n");
  chmod("tools/ls", 0755);
  EnvironmentOverride tools("GEARFRAY_TOOLS", dir.path() + "/tools");
  EXPECT_EQ(run_through_shell("ls -l"), kCommandRan);
  EXPECT_EQ(dir.get("ran"), "companion -l\n");
}

long long ignored_signals_of(const std::string& status) {
  std::size_t at = status.find("SigIgn:");
  return at == std::string::npos ? -1 : static_cast<long long>(std::stoull(status.substr(at + 7), nullptr, 16));
}

// While the command runs, the keyboard's signals reach the command but do
// not end the front end; afterwards, they are handled as before.
TEST(CommandProcessor, KeyboardSignalsGoToTheCommandOnly) {
  ScratchDirectory dir;
  struct sigaction counting {}, before {}, after {};
  static volatile sig_atomic_t caught = 0;
  counting.sa_handler = [](int) { caught = caught + 1; };
  sigemptyset(&counting.sa_mask);
  sigaction(SIGINT, &counting, &before);

  EXPECT_EQ(run_through_shell("cat /proc/self/status > status; kill -INT $PPID; kill -QUIT $PPID"),
            kCommandRan);
  sigaction(SIGINT, &before, &after);
  EXPECT_EQ(caught, 0);
  EXPECT_EQ(after.sa_handler, counting.sa_handler);
  long long ignored = ignored_signals_of(dir.get("status").value_or(""));
  ASSERT_GE(ignored, 0);
  EXPECT_EQ(ignored & (1LL << (SIGINT - 1)), 0);
  EXPECT_EQ(ignored & (1LL << (SIGQUIT - 1)), 0);
}

TEST(CommandProcessor, ACommandOfAFrontEndThatIgnoresInterruptsIgnoresThemToo) {
  ScratchDirectory dir;
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &before);
  EXPECT_EQ(run_through_shell("cat /proc/self/status > status"), kCommandRan);
  sigaction(SIGINT, &before, nullptr);
  long long ignored = ignored_signals_of(dir.get("status").value_or(""));
  ASSERT_GE(ignored, 0);
  EXPECT_NE(ignored & (1LL << (SIGINT - 1)), 0);
}

}  // namespace
}  // namespace gearfray
