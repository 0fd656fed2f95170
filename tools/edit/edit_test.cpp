// The companion program `edit`, run as the command processor runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/fake_platform.h"

namespace gearfray {
namespace {

namespace fs = std::filesystem;

class EditProgramTest : public ::testing::Test {
 protected:
  // A stand-in editor `name` in folder `folder` of the scratch directory:
  // it writes its name and its arguments, one a line, to "used".
  std::string stand_in(const std::string& folder, const std::string& name, int status = 0) {
    fs::create_directories(dir.path() + "/" + folder);
    std::string file = dir.path() + "/" + folder + "/" + name;
    std::ofstream(file) << "#!/bin/sh\nprintf '%s\\n' " << name << " \"$@\" > '" << dir.path()
                        << "/used'\nexit " << status << "\n";
    chmod(file.c_str(), 0755);
    return file;
  }

  // Runs edit with `arguments` in an environment of only `environment`;
  // returns its exit status and keeps what it wrote on standard error.
  int run_edit(const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& environment) {
    std::vector<std::string> argv_text = {GEARFRAY_EDIT_PROGRAM};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env_text;
    for (const auto& [name, value] : environment) env_text.push_back(name + "=" + value);
    std::vector<char*> argv, envp;
    for (auto& a : argv_text) argv.push_back(a.data());
    for (auto& e : env_text) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    std::string errors = dir.path() + "/errors";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t child = 0;
    int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    int status = 0;
    waitpid(child, &status, 0);
    stderr_text = dir.get("errors").value_or("");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The stand-in that ran and the arguments it got; empty when none ran.
  std::string used() {
    std::string text = dir.get("used").value_or("");
    fs::remove(dir.path() + "/used");
    return text;
  }

  ScratchDirectory dir;
  std::string stderr_text;
};

TEST_F(EditProgramTest, VisualThenEditorThenTheUsualEditorsOnPath) {
  std::string visual = stand_in("mine", "visual");
  std::string editor = stand_in("mine", "editor");
  stand_in("early", "vi");
  stand_in("early", "vim");
  stand_in("late", "nano");
  std::string path = dir.path() + "/early:" + dir.path() + "/late:/usr/bin:/bin";

  struct Case {
    std::map<std::string, std::string> environment;
    const char* used;
  } cases[] = {
      {{{"VISUAL", visual}, {"EDITOR", editor}, {"PATH", path}}, "visual\n"},
      {{{"VISUAL", ""}, {"EDITOR", editor}, {"PATH", path}}, "editor\n"},
      {{{"EDITOR", editor}, {"PATH", path}}, "editor\n"},
      {{{"EDITOR", ""}, {"PATH", path}}, "nano\n"},  // nano first, wherever it stands
      // Only the stand-ins: a nano of the machine's own would come first.
      {{{"PATH", dir.path() + "/early"}}, "vim\n"},
      // Options in the variable are read as the shell reads them.
      {{{"VISUAL", visual + " -w --flag"}, {"PATH", path}}, "visual\n-w\n--flag\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_edit({"TANK.RBC"}, c.environment), 0);
    EXPECT_EQ(used(), std::string(c.used) + "TANK.RBC\n") << c.used;
  }
}

TEST_F(EditProgramTest, AFileNameIsOneArgumentAndNeverShellText) {
  std::string visual = stand_in("mine", "visual");
  for (const std::string name : {"a b.RBC", "a; touch x.RBC", "$(touch y).RBC", "it's.RBC"}) {
    EXPECT_EQ(run_edit({name}, {{"VISUAL", visual}, {"PATH", "/usr/bin:/bin"}}), 0);
    EXPECT_EQ(used(), "visual\n" + name + "\n");
  }
  EXPECT_FALSE(fs::exists(dir.path() + "/x.RBC"));
  EXPECT_FALSE(fs::exists(dir.path() + "/x"));
  EXPECT_FALSE(fs::exists(dir.path() + "/y"));
}

TEST_F(EditProgramTest, TheEditorsStatusIsPassedOn) {
  std::string failing = stand_in("mine", "failing", 3);
  EXPECT_EQ(run_edit({"X.RIN"}, {{"EDITOR", failing}, {"PATH", "/usr/bin:/bin"}}), 3);
}

TEST_F(EditProgramTest, NoEditorAnywhereIsAClearFailure) {
  fs::create_directories(dir.path() + "/empty");
  stand_in(".", "vi");  // in the current directory, which PATH names only by an empty entry
  int status = run_edit({"TANK.RBC"}, {{"VISUAL", ""}, {"PATH", dir.path() + "/empty::"}});
  EXPECT_NE(status, 0);
  EXPECT_NE(stderr_text.find("no editor found"), std::string::npos) << stderr_text;
  EXPECT_NE(stderr_text.find("VISUAL or EDITOR"), std::string::npos);
  EXPECT_EQ(used(), "");
}

TEST_F(EditProgramTest, WithoutAFileNameItSaysHowToUseIt) {
  EXPECT_EQ(run_edit({}, {{"PATH", "/usr/bin:/bin"}}), 2);
  EXPECT_NE(stderr_text.find("Usage: edit [OPTIONS] FILE..."), std::string::npos) << stderr_text;
}

}  // namespace
}  // namespace gearfray
