// The companion program `edit`, run as the command processor runs it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/scratch.h"

namespace gearfray {
namespace {

namespace fs = std::filesystem;

// What vim gets before the names of robot files: the syntax folder of the
// build tree added to its runtime path.
std::string vim_syntax_option() {
  return "--cmd\nlet &runtimepath .= ',' . '" + std::string(GEARFRAY_SYNTAX_FOLDER) + "/vim'\n";
}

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
               const std::map<std::string, std::string>& environment,
               const std::function<void(pid_t)>& while_running = nullptr) {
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
    if (while_running) while_running(child);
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
  // Only the stand-ins' folders are on PATH: an editor installed on the
  // machine would otherwise be found before them (the stand-ins and the
  // shell that reads VISUAL are run by their full names).
  std::string path = dir.path() + "/early:" + dir.path() + "/late";

  struct Case {
    std::map<std::string, std::string> environment;
    const char* used;
  } cases[] = {
      {{{"VISUAL", visual}, {"EDITOR", editor}, {"PATH", path}}, "visual\n"},
      {{{"VISUAL", ""}, {"EDITOR", editor}, {"PATH", path}}, "editor\n"},
      {{{"EDITOR", editor}, {"PATH", path}}, "editor\n"},
      {{{"EDITOR", ""}, {"PATH", path}}, "nano\n--\n"},  // nano first, wherever it stands
      {{{"PATH", dir.path() + "/early"}}, "vim\n--\n"},
      // Options in the variable are read as the shell reads them.
      {{{"VISUAL", visual + " -w --flag"}, {"PATH", path}}, "visual\n-w\n--flag\n"},
  };
  // A file of no robot, so that nano and vim get no syntax options (those
  // are tested below).
  for (const Case& c : cases) {
    EXPECT_EQ(run_edit({"NOTES.TXT"}, c.environment), 0);
    EXPECT_EQ(used(), std::string(c.used) + "./NOTES.TXT\n") << c.used;
  }
}

// Names that an editor would take for a command ("+..." runs one in vim)
// or an option reach any editor as files of this folder. The hub's mark
// makes edit read every word as a name, as when the hub runs it.
TEST_F(EditProgramTest, ANameCanNeverBeTakenForAnOptionOrACommand) {
  std::string visual = stand_in("mine", "visual");
  stand_in("path", "vim");
  struct Case {
    std::map<std::string, std::string> environment;
    std::string words;  // what the editor gets before the names
  } editors[] = {
      {{{"VISUAL", visual}, {"PATH", "/usr/bin:/bin"}, {"GEARFRAY_HUB", "1"}}, "visual\n"},
      {{{"EDITOR", visual}, {"PATH", "/usr/bin:/bin"}, {"GEARFRAY_HUB", "1"}}, "visual\n"},
      {{{"PATH", dir.path() + "/path"}, {"GEARFRAY_HUB", "1"}}, "vim\n" + vim_syntax_option() + "--\n"},
  };
  for (const Case& editor : editors) {
    EXPECT_EQ(run_edit({"+!rm *.RBC", "-rf.RBC", "--help", "-", "+!id>PW.RBC"}, editor.environment), 0);
    EXPECT_EQ(used(), editor.words +
                          "./+!rm *.RBC\n./-rf.RBC\n./--help\n./-\n./+!id>PW.RBC\n");
    // A name given with its folder needs nothing.
    EXPECT_EQ(run_edit({dir.path() + "/-x.RBC"}, editor.environment), 0);
    EXPECT_EQ(used(), editor.words + dir.path() + "/-x.RBC\n");
  }
}

TEST_F(EditProgramTest, AFileNameIsOneArgumentAndNeverShellText) {
  std::string visual = stand_in("mine", "visual");
  for (const std::string name : {"a b.RBC", "a; touch x.RBC", "$(touch y).RBC", "it's.RBC"}) {
    EXPECT_EQ(run_edit({name}, {{"VISUAL", visual}, {"PATH", "/usr/bin:/bin"}}), 0);
    EXPECT_EQ(used(), "visual\n./" + name + "\n");
  }
  EXPECT_FALSE(fs::exists(dir.path() + "/x.RBC"));
  EXPECT_FALSE(fs::exists(dir.path() + "/x"));
  EXPECT_FALSE(fs::exists(dir.path() + "/y"));
}

// Runs edit on `name` at a terminal of its own with only `editor` (the
// real program, under its own name) on PATH, types `keys` once the editor
// has drawn its screen, and waits for it to end. Its exit status; -1 when
// it had not ended after 10 seconds (it is then killed).
int edit_at_a_terminal(const std::string& folder, const std::string& editor,
                       const std::string& name, const std::string& keys) {
  const std::string bin = folder + "/bin";
  fs::create_directories(bin);
  fs::create_symlink(editor, bin + "/" + fs::path(editor).filename().string());
  std::vector<std::string> env_text = {"PATH=" + bin, "TERM=vt100", "HOME=" + folder, "GEARFRAY_HUB=1"};
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  int terminal = -1;
  pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    execle(GEARFRAY_EDIT_PROGRAM, "edit", name.c_str(), static_cast<char*>(nullptr), envp.data());
    _exit(127);
  }
  // Whatever the editor writes is taken in, so that it never waits on a
  // full terminal.
  auto drain = [terminal](int wait_ms) {
    pollfd ready{terminal, POLLIN, 0};
    char buffer[4096];
    bool any = false;
    while (poll(&ready, 1, wait_ms) > 0 && read(terminal, buffer, sizeof buffer) > 0) {
      any = true;
      wait_ms = 100;
    }
    return any;
  };
  drain(3000);
  for (char key : keys) {
    EXPECT_EQ(write(terminal, &key, 1), 1);
    drain(key == '\x1b' ? 300 : 20);
  }
  int status = 0;
  for (int waited = 0; waited < 100; ++waited) {
    if (!drain(100)) usleep(100 * 1000);  // also when the terminal has hung up
    if (waitpid(child, &status, WNOHANG) == child) {
      close(terminal);
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  close(terminal);
  return -1;
}

// The editors that edit picks by itself: each saves a file of the odd name
// that it was given, and runs nothing.
TEST_F(EditProgramTest, TheRealEditorsTakeEveryNameForAFile) {
  struct Editor {
    const char* program;
    const char* keys;  // type "hello", save, leave
  } editors[] = {
      {"/usr/bin/vim", "ihello\x1b:wq\r"},
      {"/usr/bin/nano", "hello\x0f\r\x18"},
  };
  int tried = 0;
  for (const Editor& editor : editors) {
    if (!fs::exists(editor.program)) continue;
    ++tried;
    for (const std::string name : {"+!touch PWNED.RBC", "-rf.RBC", "--version.RBC"}) {
      const std::string folder = dir.path() + "/" + std::to_string(tried) + name.substr(0, 2);
      fs::create_directories(folder);
      EXPECT_EQ(edit_at_a_terminal(folder, editor.program, name, editor.keys), 0)
          << editor.program << " " << name;
      std::ifstream saved(folder + "/" + name);
      std::string text;
      std::getline(saved, text);
      EXPECT_EQ(text, "hello") << editor.program << " " << name;
      EXPECT_FALSE(fs::exists(folder + "/PWNED.RBC")) << editor.program;
    }
  }
  if (tried < 2) GTEST_SKIP() << "vim or nano is not installed (apt-get install vim nano)";
}

// nano and vim get the robot syntax for robot files, in any letter case,
// whether found on PATH or named by VISUAL or EDITOR; other editors and
// other files get the names alone.
TEST_F(EditProgramTest, NanoAndVimGetTheRobotSyntaxForRobotFiles) {
  const std::string vim_option = vim_syntax_option();
  const std::string vim = stand_in("vim", "vim");
  stand_in("vi", "vi");
  const std::string other = stand_in("mine", "other");
  struct Case {
    std::map<std::string, std::string> environment;
    const char* file;
    std::string used;
  } cases[] = {
      {{{"PATH", dir.path() + "/vim"}}, "TANK.RBC", "vim\n" + vim_option + "--\n./TANK.RBC\n"},
      {{{"PATH", dir.path() + "/vim"}}, "aim.Rin", "vim\n" + vim_option + "--\n./aim.Rin\n"},
      {{{"PATH", dir.path() + "/vim"}}, "NOTES.TXT", "vim\n--\n./NOTES.TXT\n"},
      {{{"PATH", dir.path() + "/vim"}}, "RBC", "vim\n--\n./RBC\n"},
      {{{"PATH", dir.path() + "/vi"}}, "TANK.RBC", "vi\n--\n./TANK.RBC\n"},
      {{{"EDITOR", vim + " -p"}, {"PATH", "/usr/bin:/bin"}}, "tank.rbc",
       "vim\n-p\n" + vim_option + "./tank.rbc\n"},
      {{{"VISUAL", other}, {"PATH", "/usr/bin:/bin"}}, "TANK.RBC", "other\n./TANK.RBC\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_edit({c.file}, c.environment), 0);
    EXPECT_EQ(used(), c.used) << c.file;
  }
}

// nano has no option that adds a syntax to the player's settings: it gets
// one settings file that holds the player's nanorc as it stands and then
// the robot syntax, and the file is gone once nano has ended.
TEST_F(EditProgramTest, NanoKeepsThePlayersSettingsAndGetsTheSyntaxAfterThem) {
  fs::create_directories(dir.path() + "/bin");
  const std::string nano = dir.path() + "/bin/nano";
  std::ofstream(nano) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << dir.path()
                      << "/used'\n/bin/cat \"${1#--rcfile=}\" > '" << dir.path()
                      << "/settings'\nexit 4\n";
  chmod(nano.c_str(), 0755);
  fs::create_directories(dir.path() + "/home/.config/nano");
  std::ofstream(dir.path() + "/home/.config/nano/nanorc") << "set tabsize 3\n";
  struct Case {
    std::map<std::string, std::string> environment;
  } cases[] = {
      {{{"PATH", dir.path() + "/bin"}, {"HOME", dir.path() + "/home"}, {"TMPDIR", dir.path()}}},
      {{{"EDITOR", nano}, {"PATH", "/usr/bin:/bin"}, {"HOME", dir.path() + "/home"},
        {"TMPDIR", dir.path()}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_edit({"TANK.RBC"}, c.environment), 4);
    const std::string arguments = used();
    ASSERT_EQ(arguments.rfind("--rcfile=" + dir.path() + "/gearfray-nanorc-", 0), 0u) << arguments;
    EXPECT_NE(arguments.find("\n./TANK.RBC\n"), std::string::npos) << arguments;
    const std::string settings = dir.get("settings").value_or("");
    const std::size_t players = settings.find("set tabsize 3\n");
    const std::size_t robots = settings.find("syntax gearfray ");
    EXPECT_NE(players, std::string::npos) << settings;
    EXPECT_NE(robots, std::string::npos) << settings;
    EXPECT_LT(players, robots) << "the player's settings come first";
    const std::string rcfile = arguments.substr(9, arguments.find('\n') - 9);
    EXPECT_FALSE(fs::exists(rcfile)) << rcfile << " is left behind";
  }
  // ~/.nanorc, when there is one, is the player's nanorc.
  std::ofstream(dir.path() + "/home/.nanorc") << "set autoindent\n";
  EXPECT_EQ(run_edit({"TANK.RBC"}, cases[0].environment), 4);
  EXPECT_NE(dir.get("settings").value_or("").find("set autoindent\n"), std::string::npos);
  EXPECT_EQ(dir.get("settings").value_or("").find("set tabsize 3"), std::string::npos);
  // A ~/.nanorc that is no ordinary file (here a FIFO that nobody writes,
  // whose reading would never end) is left out, and nano still gets the
  // robot syntax.
  fs::remove(dir.path() + "/home/.nanorc");
  ASSERT_EQ(mkfifo((dir.path() + "/home/.nanorc").c_str(), 0644), 0);
  EXPECT_EQ(run_edit({"TANK.RBC"}, cases[0].environment), 4);
  EXPECT_EQ(dir.get("settings").value_or("").find("## " + dir.path() + "/home/.nanorc"), std::string::npos);
  EXPECT_NE(dir.get("settings").value_or("").find("syntax gearfray "), std::string::npos);
}

// Ended by a signal while nano runs (SIGTERM, or SIGHUP as a closed
// terminal sends it), edit leaves no settings file behind, and ends as the
// signal says; an interrupt removes the file and leaves the editor be.
TEST_F(EditProgramTest, TheSettingsFileGoesWhenEditIsEndedBySignal) {
  fs::create_directories(dir.path() + "/bin");
  const std::string nano = dir.path() + "/bin/nano";
  std::ofstream(nano) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << dir.path()
                      << "/used.part'\nmv '" << dir.path() << "/used.part' '" << dir.path()
                      << "/used'\nexec sleep 30\n";
  chmod(nano.c_str(), 0755);
  const std::map<std::string, std::string> environment = {
      {"PATH", dir.path() + "/bin:/usr/bin:/bin"}, {"HOME", dir.path()}, {"TMPDIR", dir.path()}};
  auto wait_until = [](const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) usleep(10000);
    return done();
  };
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal_number));
    std::string rcfile;
    const int status = run_edit({"TANK.RBC"}, environment, [&](pid_t edit) {
      ASSERT_TRUE(wait_until([&] { return fs::exists(dir.path() + "/used"); }));
      const std::string arguments = used();
      rcfile = arguments.substr(9, arguments.find('\n') - 9);
      ASSERT_TRUE(fs::exists(rcfile)) << rcfile;
      kill(edit, signal_number);
      EXPECT_TRUE(wait_until([&] { return !fs::exists(rcfile); })) << rcfile << " is left behind";
      // An interrupt leaves the editor running: it ends when it is told to.
      if (signal_number == SIGINT) kill(edit, SIGTERM);
    });
    EXPECT_EQ(status, 128 + (signal_number == SIGINT ? SIGTERM : signal_number));
    EXPECT_FALSE(fs::exists(rcfile));
  }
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
  EXPECT_NE(stderr_text.find("gearfray edit: FILE is missing\nUsage: gearfray edit [OPTIONS] FILE..."),
            std::string::npos) << stderr_text;
}

}  // namespace
}  // namespace gearfray
