#include "platform/command_processor.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/command_runner.h"
#include "platform/fake_platform.h"
#include "platform/terminal.h"
#include "tests/support/processes.h"

namespace gearfray {
namespace {

TEST(CommandProcessor, AnyCommandTheShellRunsCountsAsRan) {
  ScratchDirectory dir;
  for (const char* line : {"true", "exit 3", "no_such_program_anywhere_1234 2>/dev/null",
                           "kill -TERM $$", "'unterminated 2>/dev/null"}) {
    EXPECT_EQ(run_through_shell(line), kCommandRan) << line;
  }
}

TEST(CommandProcessor, ALineWithANulByteIsNotRunAtAll) {
  ScratchDirectory dir;
  // Cut at the NUL, the line would be another, complete command.
  std::string line("touch 'a'\\''\0b.RBC'", 19);
  EXPECT_EQ(run_through_shell(line), kCommandNotStarted);
  EXPECT_EQ(dir.get("a'"), std::nullopt);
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

// A program that leads its process group is ended by SIGTERM while a
// command runs: the command is ended with it, by the signal, or, when the
// shell ignores the signal, by SIGKILL two seconds later, the program too.
TEST(CommandProcessor, ASignalThatEndsTheProgramEndsTheCommandFirst) {
  struct Case {
    const char* line;
    int ended_by;
  } cases[] = {
      {"kill -TERM $PPID; sleep 30", SIGTERM},
      {"trap '' TERM; kill -TERM $PPID; sleep 30", SIGKILL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
      setpgid(0, 0);
      terminal::save();
      run_through_shell(c.line);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(program, &status, 0), program);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.ended_by);
    EXPECT_TRUE(nothing_left_running(program));
  }
}

// A scratch folder tree for the companion-directory tests.
class CompanionTest : public ::testing::Test {
 protected:
  std::string make_dir(const std::string& name) {
    std::filesystem::create_directories(dir.path() + "/" + name);
    return std::filesystem::canonical(dir.path() + "/" + name).string();
  }
  // An executable script `folder`/`name` that appends `said` to "said".
  void script(const std::string& folder, const std::string& name, const std::string& said) {
    std::string file = make_dir(folder) + "/" + name;
    std::ofstream(file) << "#!/bin/sh\necho " << said << " >> '" << dir.path() << "/said'\n";
    chmod(file.c_str(), 0755);
  }
  std::string said() {
    std::string text = dir.get("said").value_or("");
    std::filesystem::remove(dir.path() + "/said");
    return text;
  }

  ScratchDirectory dir;
};

TEST_F(CompanionTest, TheDirectoryBesideTheProgramOrTheOneNamed) {
  std::string tools = make_dir(std::string("bin/") + GEARFRAY_TOOLS_RELATIVE);
  std::string other = make_dir("other");
  std::string program = dir.path() + "/bin/gearfray";
  EXPECT_EQ(companion_directory_for(nullptr, program), tools);
  EXPECT_EQ(companion_directory_for(nullptr, dir.path() + "/nowhere/gearfray"), "");
  EXPECT_EQ(companion_directory_for(nullptr, ""), "");
  EXPECT_EQ(companion_directory_for("", program), "");  // set empty: none
  EXPECT_EQ(companion_directory_for(other.c_str(), program), other);
  EXPECT_EQ(companion_directory_for("other", program), other);  // made absolute
}

// A GEARFRAY_TOOLS that cannot be used whole is not used at all: a warning,
// and the folder beside the program.
TEST_F(CompanionTest, ANamedFolderThatCannotBeUsedGetsAWarningAndTheDefault) {
  std::string tools = make_dir(std::string("bin/") + GEARFRAY_TOOLS_RELATIVE);
  make_dir("a");
  make_dir("b");
  std::string colon = make_dir("c:d");
  std::string program = dir.path() + "/bin/gearfray";
  const struct {
    std::string named;
    const char* why;
  } cases[] = {
      {"missing", "is not a folder"},
      {dir.path() + "/a:b", "is not a folder"},  // not a, and never b
      {colon, "holds a ':'"},
  };
  for (const auto& c : cases) {
    std::string warning;
    EXPECT_EQ(companion_directory_for(c.named.c_str(), program, &warning), tools) << c.named;
    EXPECT_NE(warning.find("GEARFRAY_TOOLS: " + c.named + " " + c.why), std::string::npos) << warning;
  }
  // Nor the program's own folder, when its name holds a ':'.
  make_dir(std::string("c:d/bin/") + GEARFRAY_TOOLS_RELATIVE);
  std::string warning;
  EXPECT_EQ(companion_directory_for(colon.c_str(), dir.path() + "/c:d/bin/gearfray", &warning), "");
  EXPECT_FALSE(warning.empty());
  warning.clear();
  companion_directory_for(tools.c_str(), program, &warning);
  EXPECT_EQ(warning, "");
}

TEST_F(CompanionTest, TheTestProgramFindsTheBuiltCompanionFolder) {
  // The test program sits in the build tree's bin/ beside the companion
  // folder, as the game does.
  std::optional<EnvironmentOverride> unset;
  if (std::getenv("GEARFRAY_TOOLS") != nullptr) {
    unset.emplace("GEARFRAY_TOOLS", "");
    unsetenv("GEARFRAY_TOOLS");
  }
  std::string built = companion_directory();
  EXPECT_TRUE(built.ends_with("/gearfray")) << built;
  EXPECT_TRUE(std::filesystem::exists(built + "/edit")) << built;
}

TEST(CommandEnvironment, PutsTheCompanionDirectoryFirstOnPathAndMarksTheHub) {
  struct Case {
    std::vector<std::string> before;
    std::string tools;
    std::vector<std::string> after;
    std::vector<std::string> extra = {};
  } cases[] = {
      {{"HOME=/h", "PATH=/usr/bin:/bin", "XPATH=/x"}, "/t",
       {"HOME=/h", "PATH=/t:/usr/bin:/bin", "XPATH=/x", "GEARFRAY_HUB=1"}},
      {{"HOME=/h", "PATH=/usr/bin"}, "", {"HOME=/h", "PATH=/usr/bin", "GEARFRAY_HUB=1"}},
      {{"HOME=/h"}, "/t", {"HOME=/h", "PATH=/t:/usr/local/bin:/usr/bin:/bin", "GEARFRAY_HUB=1"}},
      {{"HOME=/h"}, "", {"HOME=/h", "GEARFRAY_HUB=1"}},
      // not "/t:", which would add the current directory
      {{"PATH="}, "/t", {"PATH=/t", "GEARFRAY_HUB=1"}},
      // one marker, whatever stood there
      {{"GEARFRAY_HUB=", "GEARFRAY_HUBX=2"}, "", {"GEARFRAY_HUBX=2", "GEARFRAY_HUB=1"}},
      // a variable given for the command takes the place of the program's own
      {{"GEARFRAY_SEED=5", "GEARFRAY_SEEDX=1", "GEARFRAY_SEE=2"}, "",
       {"GEARFRAY_SEEDX=1", "GEARFRAY_SEE=2", "GEARFRAY_HUB=1", "GEARFRAY_SEED=77"},
       {"GEARFRAY_SEED=77"}},
  };
  for (auto& c : cases) {
    std::vector<char*> variables;
    for (auto& v : c.before) variables.push_back(v.data());
    variables.push_back(nullptr);
    EXPECT_EQ(command_environment(variables.data(), c.tools, c.extra), c.after) << c.tools;
  }
}

TEST_F(CompanionTest, TheCommandSeesTheVariablesItWasGiven) {
  EnvironmentOverride seed("GEARFRAY_SEED", "5");
  const std::vector<std::string> given = {"GEARFRAY_SEED=77"};
  run_through_shell("echo \"$GEARFRAY_SEED\" > said", given);
  EXPECT_EQ(said(), "77\n");
}

TEST_F(CompanionTest, CommandsFindTheCompanionProgramsFirst) {
  script("tools", "edit", "ours");
  script("elsewhere", "edit", "theirs");
  const std::string path = dir.path() + "/elsewhere:" + std::getenv("PATH");
  EnvironmentOverride search("PATH", path);
  {
    EnvironmentOverride tools("GEARFRAY_TOOLS", dir.path() + "/tools");
    EXPECT_EQ(run_through_shell("edit x.RBC"), kCommandRan);
    EXPECT_EQ(said(), "ours\n");
  }
  {
    EnvironmentOverride none("GEARFRAY_TOOLS", "");  // PATH alone
    run_through_shell("edit x.RBC; echo \"$PATH\" >> said");
    EXPECT_EQ(said(), "theirs\n" + path + "\n");
  }
  {
    // Not a folder, nor two: PATH gets neither part (the folder beside
    // the test program, whose name holds no ':', comes first instead).
    script("b", "edit", "planted");
    EnvironmentOverride colon("GEARFRAY_TOOLS", dir.path() + "/tools:b");
    std::string warning;
    const std::string instead = companion_directory(&warning);
    EXPECT_NE(warning.find("is not a folder"), std::string::npos);
    run_through_shell("echo \"$PATH\" >> said");
    EXPECT_EQ(said(), (instead.empty() ? "" : instead + ":") + path + "\n");
  }
}

}  // namespace
}  // namespace gearfray
