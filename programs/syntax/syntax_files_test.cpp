// The editor syntax files: made from the compiler's lists, current in the
// build tree, and loaded by the real nano and vim on every sample robot
// without a mistake.
#include "programs/syntax/syntax_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace gearfray::syntax {
namespace {

namespace fs = std::filesystem;

// A missing file gives an empty string, so a comparison against it fails rather than throws.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<fs::path> sample_robots() {
  std::vector<fs::path> samples;
  for (const auto& entry : fs::directory_iterator(GEARFRAY_ROBOT_SAMPLES)) {
    samples.push_back(entry.path());
  }
  // Sorted so the samples run in the same order everywhere, whatever order the directory listing
  // gives.
  std::sort(samples.begin(), samples.end());
  return samples;
}

// A folder of its own, removed afterwards.
struct Scratch {
  Scratch() {
    std::string name = (fs::temp_directory_path() / "gearfray-syntax-XXXXXX").string();
    // mkdtemp replaces the six X's in place and creates the folder. The destructor then removes it
    // with everything in it.
    path = mkdtemp(name.data());
  }
  ~Scratch() { fs::remove_all(path); }
  fs::path path;
};

std::string lower_case(std::string text) {
  // The cast to unsigned char keeps bytes above 127 a valid argument to tolower.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  // Closes the quote, adds an escaped quote and reopens it: it's becomes 'it'\''s' for the shell.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Fails when a file in the build tree differs byte for byte from what the current compiler lists
// would make.
TEST(SyntaxFiles, TheBuiltFilesAreWhatTheCompilersListsMakeNow) {
  for (const SyntaxFile& file : syntax_files(compiler_words())) {
    EXPECT_EQ(read_text(fs::path(GEARFRAY_SYNTAX_FOLDER) / file.path), file.text) << file.path;
  }
}

TEST(SyntaxFiles, EveryKeywordAndBuiltinOfTheCompilerIsInTheNanoAndVimFiles) {
  const LanguageWords words = compiler_words();
  ASSERT_FALSE(words.keywords.empty());
  ASSERT_FALSE(words.builtins.empty());
  // The quotes that describe() puts around the word must have been stripped.
  EXPECT_EQ(words.include_word, "include");
  const std::string nano = read_text(fs::path(GEARFRAY_SYNTAX_FOLDER) / "nano/gearfray.nanorc");
  const std::string vim = read_text(fs::path(GEARFRAY_SYNTAX_FOLDER) / "vim/syntax/gearfray.vim");
  std::vector<std::string> all = words.keywords;
  all.insert(all.end(), words.builtins.begin(), words.builtins.end());
  for (const std::string& word : all) {
    // As a word of its own: in nano's alternatives, in vim's keyword lists
    // or, for the include word, its match.
    const std::regex in_nano("[(|]" + word + "[|)]");
    // In vim the word must follow a keyword-list heading and any other whole words, and end at a
    // space or line end. The second alternative finds the include word in its \s*include\> match.
    const std::regex in_vim("(syntax keyword gearfray\\w+( \\w+)* " + word + "( |\n))|(\\\\s\\*" +
                            word + "\\\\>)");
    EXPECT_TRUE(std::regex_search(nano, in_nano)) << word << " is not in the nano file";
    EXPECT_TRUE(std::regex_search(vim, in_vim)) << word << " is not in the vim file";
  }
}

TEST(SyntaxFiles, AWordAddedToTheListsReachesBothFiles) {
  LanguageWords words = compiler_words();
  words.builtins.push_back("zigzag");
  words.keywords.push_back("unless");
  // 99 is an unusual limit, so the checks below show that both files take it from the words: nano
  // from 100 characters, vim after column 99.
  words.line_chars = 99;
  for (const std::string& text : {nano_syntax(words), vim_syntax(words)}) {
    EXPECT_NE(text.find("zigzag"), std::string::npos);
    EXPECT_NE(text.find("unless"), std::string::npos);
  }
  EXPECT_NE(nano_syntax(words).find("^.{100,}$"), std::string::npos);
  EXPECT_NE(vim_syntax(words).find("\\%>99c"), std::string::npos);
}

// Runs vim in Ex mode, with nothing of the machine's settings, the syntax
// files on its runtime path and filetype detection on, on `file`, and runs
// `commands`; what it printed and wrote to OUT (the commands' output file).
std::string vim_output(const Scratch& scratch, const fs::path& file,
                       const std::vector<std::string>& commands) {
  const fs::path out = scratch.path / "out";
  const fs::path script = scratch.path / "check.vim";
  std::ofstream lines(script);
  // redir! overwrites OUT, so each run captures afresh. Every command's output goes there until
  // redir END.
  lines << "redir! > " << out.string() << "\n";
  for (const std::string& command : commands) lines << command << "\n";
  // v:errmsg holds vim's last error message, empty when there was none. qall! leaves without
  // asking about changes.
  lines << "echo 'errmsg=' . v:errmsg\nredir END\nqall!\n";
  lines.close();
  const std::string runtime = (fs::path(GEARFRAY_SYNTAX_FOLDER) / "vim").string();
  // -u NONE and HOME in the scratch folder keep the user's vimrc and plugins out, and -es runs
  // silently in Ex mode. Adding the vim folder to the runtime path lets "filetype on" find
  // ftdetect/ and syntax/ there.
  const std::string command =
      "HOME=" + shell_quoted(scratch.path.string()) + " vim -u NONE -N -es --cmd " +
      shell_quoted("set rtp+=" + runtime) + " --cmd 'filetype on' --cmd 'syntax on' -S " +
      shell_quoted(script.string()) + " -- " + shell_quoted(file.string()) + " 2>&1 < /dev/null";
  std::string printed;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) printed.append(buffer, n);
    pclose(pipe);
  }
  // The pipe holds what vim printed itself, errors included through 2>&1, and OUT holds the
  // commands' output.
  return printed + read_text(out);
}

// Looks only in /usr/bin, so a program installed elsewhere makes its test skip.
bool have(const char* program) { return fs::exists(std::string("/usr/bin/") + program); }

TEST(SyntaxFiles, VimLoadsTheSyntaxOnEverySampleWithoutAnError) {
  if (!have("vim")) GTEST_SKIP() << "vim is not installed (apt-get install vim)";
  Scratch scratch;
  for (const fs::path& sample : sample_robots()) {
    // The samples' names in small letters too.
    for (const std::string& name :
         {sample.filename().string(), lower_case(sample.filename().string())}) {
      // A name already in small letters is copied twice, hence overwrite_existing.
      fs::copy_file(sample, scratch.path / name, fs::copy_options::overwrite_existing);
      const std::string output =
          vim_output(scratch, scratch.path / name, {"echo 'filetype=' . &filetype", "syntax list"});
      EXPECT_NE(output.find("filetype=gearfray"), std::string::npos) << name << "\n" << output;
      for (const char* group : {"gearfrayKeyword", "gearfrayBuiltin", "gearfrayComment",
                                "gearfrayNumber", "gearfrayConstant", "gearfrayLongLine"}) {
        EXPECT_NE(output.find(group), std::string::npos) << name << ": " << group;
      }
      // "errmsg=" followed by a line end or the end of the output shows that v:errmsg was empty.
      EXPECT_TRUE(std::regex_search(output, std::regex("errmsg=(\n|$)"))) << name << "\n" << output;
      // E, digits and a colon is the form of vim's numbered error messages.
      EXPECT_FALSE(std::regex_search(output, std::regex("E[0-9]+:"))) << name << "\n" << output;
    }
  }
}

TEST(SyntaxFiles, VimColoursEachPartOfARobotAsWhatItIs) {
  if (!have("vim")) GTEST_SKIP() << "vim is not installed (apt-get install vim)";
  Scratch scratch;
  // The 10 characters of code and 66 spaces fill columns 1 to 76, so the comment starts at column
  // 77, the first column past the listing.
  const std::string long_line = "var x = 1;" + std::string(66, ' ') + "// over";
  std::ofstream(scratch.path / "PARTS.rbc")
      << "include \"aiming.rin\";\n"          // 1
      << "const MAX_RANGE = 700; // far\n"    // 2
      << "FUNC main() { WHILE 1 { scan(0, 10); } }\n"  // 3
      << "/* a\n   comment */ var y;\n"       // 4, 5
      << long_line << "\n";                   // 6
  // Each case is a line and column of PARTS.rbc and the group expected there; "" means no group.
  struct Case {
    int line, column;
    const char* group;
  } cases[] = {
      {1, 1, "gearfrayInclude"}, {1, 9, "gearfrayString"},  {2, 1, "gearfrayKeyword"},
      {2, 7, "gearfrayConstant"}, {2, 19, "gearfrayNumber"}, {2, 24, "gearfrayComment"},
      {3, 1, "gearfrayKeyword"}, {3, 15, "gearfrayKeyword"}, {3, 25, "gearfrayBuiltin"},
      {3, 6, ""},                // a name of the robot's own
      {5, 3, "gearfrayComment"}, {5, 15, "gearfrayKeyword"},
      {6, 76, ""},               // the last column the listing shows
      {6, 77, "gearfrayLongLine"}, {6, 80, "gearfrayLongLine"},
  };
  std::vector<std::string> commands;
  for (const Case& c : cases) {
    // With trans set to 1, synID gives the group seen at that spot. The ";" ends each answer, so
    // an empty name can still be matched exactly.
    commands.push_back("echo 'at " + std::to_string(c.line) + "," + std::to_string(c.column) +
                       "=' . synIDattr(synID(" + std::to_string(c.line) + "," +
                       std::to_string(c.column) + ",1),'name') . ';'");
  }
  const std::string output = vim_output(scratch, scratch.path / "PARTS.rbc", commands);
  for (const Case& c : cases) {
    const std::string expected = "at " + std::to_string(c.line) + "," + std::to_string(c.column) +
                                 "=" + c.group + ";";
    EXPECT_NE(output.find(expected), std::string::npos) << expected << "\n" << output;
  }
}

// Runs nano with `rcfile` as its only settings on `file`, at a terminal of
// its own that shows colours, leaves it at once, and gives back every byte
// it wrote to the terminal (its messages about the rcfile among them).
std::string nano_terminal_output(const fs::path& rcfile, const fs::path& file) {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  int terminal = -1;
  const std::string rc_option = "--rcfile=" + rcfile.string();
  // The child gets a new pseudo-terminal as its standard streams, and the parent gets the other
  // side of it in `terminal`.
  pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
  if (child == 0) {
    // TERM and the removed NO_COLOR ask for colour. HOME and the working folder are the file's
    // folder, so nothing of the user's home is touched.
    setenv("TERM", "xterm-256color", 1);
    setenv("HOME", file.parent_path().c_str(), 1);
    unsetenv("NO_COLOR");
    // Exit statuses 126 and 127 tell a failed chdir from a failed exec.
    if (chdir(file.parent_path().c_str()) != 0) _exit(126);
    execl("/usr/bin/nano", "nano", rc_option.c_str(), "--",
          file.filename().c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string written;
  // Reads until the terminal stays quiet. The first wait is wait_ms and later ones are 200 ms, so
  // a slow start is waited out but a finished screen ends the drain soon.
  auto drain = [&](int wait_ms) {
    pollfd ready{terminal, POLLIN, 0};
    char buffer[4096];
    ssize_t n;
    while (poll(&ready, 1, wait_ms) > 0 && (n = read(terminal, buffer, sizeof buffer)) > 0) {
      written.append(buffer, static_cast<std::size_t>(n));
      wait_ms = 200;
    }
  };
  // Three seconds for nano to start and draw its first screen.
  drain(3000);
  EXPECT_EQ(write(terminal, "\x18", 1), 1);  // ^X: leave, nothing was changed
  int status = 0;
  bool ended = false;
  // Up to 100 rounds, each at least 100 ms of draining and sleeping, wait about ten seconds or
  // more for nano to exit. Reading meanwhile keeps nano from blocking on a full terminal.
  for (int waited = 0; waited < 100 && !ended; ++waited) {
    drain(50);
    usleep(50 * 1000);  // also when the terminal has hung up
    ended = waitpid(child, &status, WNOHANG) == child;
  }
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ADD_FAILURE() << "nano did not end";
  }
  // Collects what nano wrote last before the parent's side is closed.
  drain(100);
  close(terminal);
  return written;
}

bool has_colour(const std::string& written) {
  // An escape sequence whose last code is 3 or 9 followed by 0 to 7 sets a foreground colour, as
  // in ESC[1;33m.
  return std::regex_search(written, std::regex("\x1b\\[[0-9;]*[39][0-7]m"));
}

bool has_mistake(const std::string& written) {
  // The two phrases nano shows about a bad rcfile.
  return written.find("Mistakes in") != std::string::npos ||
         written.find("Error in") != std::string::npos;
}

TEST(SyntaxFiles, NanoLoadsTheSyntaxOnEverySampleWithoutAMistake) {
  if (!have("nano")) GTEST_SKIP() << "nano is not installed (apt-get install nano)";
  Scratch scratch;
  const fs::path rcfile = fs::path(GEARFRAY_SYNTAX_FOLDER) / "nano/gearfray.nanorc";
  for (const fs::path& sample : sample_robots()) {
    for (const std::string& name :
         {sample.filename().string(), lower_case(sample.filename().string())}) {
      fs::copy_file(sample, scratch.path / name, fs::copy_options::overwrite_existing);
      const std::string written = nano_terminal_output(rcfile, scratch.path / name);
      EXPECT_FALSE(has_mistake(written)) << name;
      EXPECT_TRUE(has_colour(written)) << name << ": no colour, so the syntax was not taken";
    }
  }
  // Another kind of file gets nothing of it; and the check sees a mistake
  // when there is one.
  fs::copy_file(sample_robots().front(), scratch.path / "notes.txt");
  fs::copy_file(sample_robots().front(), scratch.path / "notes.rbc");
  // The same text under a .txt name falls outside the syntax's name pattern and must show no
  // colour.
  EXPECT_FALSE(has_colour(nano_terminal_output(rcfile, scratch.path / "notes.txt")));
  // An unmatched "(" is a regex nano cannot compile, so this rcfile must bring a complaint.
  // notes.rbc makes the syntax apply.
  std::ofstream(scratch.path / "broken.nanorc") << read_text(rcfile) << "icolor red \"(\"\n";
  EXPECT_TRUE(has_mistake(nano_terminal_output(scratch.path / "broken.nanorc",
                                               scratch.path / "notes.rbc")));
}

}  // namespace
}  // namespace gearfray::syntax
