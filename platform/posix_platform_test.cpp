#include "platform/posix_platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/fake_platform.h"

namespace gearfray {
namespace {

// Puts a pseudo-terminal (or a pipe) on standard input for one test, so the
// real platform reads what the test types there.
class StandardInput {
 public:
  explicit StandardInput(bool terminal) {
    saved_ = dup(STDIN_FILENO);
    int reader = -1;
    if (terminal) {
      openpty(&writer_, &reader, nullptr, nullptr, nullptr);
    } else {
      int ends[2];
      EXPECT_EQ(pipe(ends), 0);
      reader = ends[0];
      writer_ = ends[1];
    }
    dup2(reader, STDIN_FILENO);
    close(reader);
  }
  ~StandardInput() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
    if (writer_ >= 0) close(writer_);
  }
  void type(const std::string& bytes) { ASSERT_EQ(::write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  void end() {
    close(writer_);
    writer_ = -1;
  }

 private:
  int saved_ = -1;
  int writer_ = -1;
};

std::unique_ptr<PosixPlatform> make_platform() {
  setenv("GEARFRAY_SOUND", "off", 1);
  std::string error;
  auto real = PosixPlatform::create(error);
  EXPECT_NE(real, nullptr) << error;
  return real;
}

TEST(PosixKeyboard, AKeyThatSendsSeveralBytesIsOneKey) {
  StandardInput input(/*terminal=*/true);
  auto real = make_platform();
  input.type("\x1b[A" "x" "\xc3\xa9" "y" "\x1bOP" "z" "\x1b[1;5C" "w");
  EXPECT_EQ(real->read_key(), 0x1b);
  EXPECT_EQ(real->read_key(), 'x');
  EXPECT_EQ(real->read_key(), 0xc3);
  EXPECT_EQ(real->read_key(), 'y');
  EXPECT_EQ(real->read_key(), 0x1b);
  EXPECT_EQ(real->read_key(), 'z');
  EXPECT_EQ(real->read_key(), 0x1b);
  EXPECT_EQ(real->read_key(), 'w');
}

TEST(PosixKeyboard, LinesFromAPipeAreCutButConsumedWhole) {
  StandardInput input(/*terminal=*/false);
  auto real = make_platform();
  input.type(std::string(5000, 'a') + "\nsecond\r\nk" + "last");
  input.end();
  EXPECT_EQ(real->read_line(255), std::string(255, 'a'));
  EXPECT_EQ(real->read_line(255), "second");
  EXPECT_EQ(real->read_key(), 'k');  // without a terminal a key is one byte
  EXPECT_EQ(real->read_line(255), "last");
  EXPECT_EQ(real->read_line(255), std::nullopt);
  EXPECT_EQ(real->read_key(), kEndOfInput);
}

TEST(PosixCommandProcessor, RunsTheLineThroughTheShellWhateverItsStatus) {
  auto real = make_platform();
  char folder[] = "/tmp/gearfray-cmd-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string marker = std::string(folder) + "/ran";
  EXPECT_EQ(real->run_command("echo hi > " + marker + "; exit 3"), kCommandRan);
  EXPECT_EQ(access(marker.c_str(), F_OK), 0);
  EXPECT_EQ(real->run_command("no-such-program-anywhere 2>/dev/null"), kCommandRan);
  unlink(marker.c_str());
  rmdir(folder);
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
  EXPECT_EQ(companion_directory_for("missing", program), "");

  // The test program sits in the build tree's bin/ beside the companion
  // folder, as the game does.
  unsetenv("GEARFRAY_TOOLS");
  std::string built = companion_directory();
  EXPECT_TRUE(built.ends_with("/gearfray")) << built;
  EXPECT_TRUE(std::filesystem::exists(built + "/edit")) << built;
}

TEST(CommandEnvironment, PutsTheCompanionDirectoryFirstOnPath) {
  struct Case {
    std::vector<std::string> before;
    std::string tools;
    std::vector<std::string> after;
  } cases[] = {
      {{"HOME=/h", "PATH=/usr/bin:/bin", "XPATH=/x"}, "/t",
       {"HOME=/h", "PATH=/t:/usr/bin:/bin", "XPATH=/x"}},
      {{"HOME=/h", "PATH=/usr/bin"}, "", {"HOME=/h", "PATH=/usr/bin"}},
      {{"HOME=/h"}, "/t", {"HOME=/h", "PATH=/t:/usr/local/bin:/usr/bin:/bin"}},
      {{"HOME=/h"}, "", {"HOME=/h"}},
      {{"PATH="}, "/t", {"PATH=/t"}},  // not "/t:", which would add the current directory
  };
  for (auto& c : cases) {
    std::vector<char*> variables;
    for (auto& v : c.before) variables.push_back(v.data());
    variables.push_back(nullptr);
    EXPECT_EQ(command_environment(variables.data(), c.tools), c.after) << c.tools;
  }
}

TEST_F(CompanionTest, CommandsFindTheCompanionProgramsFirst) {
  auto real = make_platform();
  script("tools", "edit", "ours");
  script("elsewhere", "edit", "theirs");
  std::string saved_path = getenv("PATH");
  setenv("PATH", (dir.path() + "/elsewhere:" + saved_path).c_str(), 1);

  setenv("GEARFRAY_TOOLS", (dir.path() + "/tools").c_str(), 1);
  EXPECT_EQ(real->run_command("edit x.RBC"), kCommandRan);
  EXPECT_EQ(said(), "ours\n");
  setenv("GEARFRAY_TOOLS", "", 1);  // none: PATH alone
  real->run_command("edit x.RBC");
  EXPECT_EQ(said(), "theirs\n");
  setenv("GEARFRAY_TOOLS", (dir.path() + "/missing").c_str(), 1);
  real->run_command("edit x.RBC; echo \"$PATH\" >> said");
  EXPECT_EQ(said(), "theirs\n" + dir.path() + "/elsewhere:" + saved_path + "\n");

  setenv("PATH", saved_path.c_str(), 1);
  unsetenv("GEARFRAY_TOOLS");
}

}  // namespace
}  // namespace gearfray
