// The hub under hostile conditions, as a player at a terminal meets them:
// junk typed at every kind of question, robot files with names that a
// shell or a terminal would take for commands, hundreds of robots among
// thousands of other files, and exchange files and listings full of junk.
// Stand-ins for the companion programs record every command they are
// given, so nothing can run that nobody asked for.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "tests/e2e/play_folder.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/terminal_checks.h"

namespace gearfray::e2e {
namespace {

namespace fs = std::filesystem;
using Recorded = std::vector<std::string>;  // a program's name and its arguments

// Each stand-in writes its name and its arguments, one a line, then a
// line "--", into runs.log in the tools folder. compile leaves the
// tools folder's listing as ERROR.TXT; arena and fast leave score.dat from
// the tools folder's scores.N for match N (none: no score.dat at all) and
// let play go on.
constexpr char kRecorder[] =
    "#!/bin/sh\n"
    "tools=${0%/*} name=${0##*/}\n"
    "{ echo \"$name\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo --; } >> \"$tools/runs.log\"\n"
    "case $name in\n"
    "compile) cp \"$tools/listing\" ERROR.TXT 2>/dev/null ;;\n"
    "arena|fast) read n t < message.dat\n"
    "  if [ -e \"$tools/scores.$n\" ]; then cp \"$tools/scores.$n\" score.dat; fi\n"
    "  if [ -e \"$tools/noscores.$n\" ]; then rm -f score.dat; fi\n"
    "  echo 0 > message.dat ;;\n"
    "esac\n";

class Hostile : public testing::Test {
 protected:
  Hostile() : tools_(folder_.path() + "/tools") {
    fs::create_directory(tools_);
    for (const char* program : {"edit", "compile", "arena", "fast", "debug"}) {
      std::ofstream(tools_ + "/" + program) << kRecorder;
      fs::permissions(tools_ + "/" + program, fs::perms::owner_all);
    }
  }

  void put(const std::string& name, const std::string& text = "") {
    std::ofstream(folder_.path() + "/" + name, std::ios::binary) << text;
  }
  void put_tool_file(const std::string& name, const std::string& text) {
    std::ofstream(tools_ + "/" + name, std::ios::binary) << text;
  }

  std::unique_ptr<PtySession> start() {
    auto game = std::make_unique<PtySession>(
        GEARFRAY_BINARY, folder_.path(),
        std::vector<std::string>{"GEARFRAY_SOUND=off", "GEARFRAY_TOOLS=" + tools_});
    EXPECT_TRUE(game->wait_for(15, 21, "Option: ")) << game->screen();
    return game;
  }

  std::vector<Recorded> runs() {
    std::ifstream log(tools_ + "/runs.log", std::ios::binary);
    std::vector<Recorded> all;
    Recorded run;
    for (std::string line; std::getline(log, line);) {
      if (line == "--") {
        all.push_back(run);
        run.clear();
      } else {
        run.push_back(line);
      }
    }
    return all;
  }

  // Waits until the stand-ins have recorded `count` runs, reading the
  // screen meanwhile.
  bool wait_for_runs(PtySession& game, std::size_t count) {
    for (int i = 0; i < 500; ++i) {
      if (runs().size() >= count) return true;
      game.drain(std::chrono::milliseconds(20));
    }
    return false;
  }

  // The main menu stands as drawn, the cursor behind its prompt.
  static void expect_menu(PtySession& game) {
    static const struct {
      int column, row;
      const char* text;
    } kMenu[] = {{1, 1, "      GearFray Main Menu"}, {10, 3, "1) Create a new robot"},
                 {10, 5, "2) Edit a robot's source code"}, {10, 7, "3) Compile a robot's source code"},
                 {10, 9, "4) Run a set of matches"}, {10, 11, "5) Run a tournament"},
                 {10, 13, "6) Edit a robot include file"}, {10, 15, "7) Exit"},
                 {15, 21, "Option:                    "}};
    for (const auto& text : kMenu) {
      EXPECT_TRUE(game.wait_for(text.column, text.row, text.text)) << text.text << "\n" << game.screen();
    }
    EXPECT_EQ(game.cursor_column(), 23);
    EXPECT_EQ(game.cursor_row(), 21);
    for (int row : {2, 4, 16, 17, 18, 19, 20, 22, 23, 24, 25})
      EXPECT_EQ(game.row(row), std::string(80, ' ')) << row << "\n" << game.screen();
  }

  static void expect_left_normally(PtySession& game) {
    const int status = game.wait_exit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(terminal_restored(game));
  }

  PlayFolder folder_;
  std::string tools_;
};

// Bytes that the terminal's line discipline takes for itself (signals,
// end of input, flow control, line editing, line ends) are left out: what
// they do belongs to the terminal, not to the program.
bool terminal_special(char c) {
  return std::string("\x03\x04\x0a\x0d\x0f\x11\x12\x13\x15\x16\x17\x1a\x1c\x7f").find(c) !=
         std::string::npos;
}

// Lines of junk, none of which begins with a number or a sub-menu letter.
std::vector<std::string> junk_lines() {
  std::vector<std::string> lines;
  lines.push_back(std::string(5000, 'x'));  // more than the terminal keeps of a line
  lines.push_back("z" + std::string(3000, '9'));
  std::string controls = "z";
  for (int c = 0; c < 0x20; ++c) {
    if (!terminal_special(static_cast<char>(c))) controls += static_cast<char>(c);
  }
  lines.push_back(controls);
  lines.push_back(std::string("z\x1b[2J\x1b[H\x1b" "c\x1b]0;owned\x07\x1b[?1049h\x1b[31m") +
                  "\xff\xfe\xc3\x28\xed\xa0\x80\xc2\x9b" "2J" + std::string(1, '\0') + "end");
  std::mt19937 random(20261216);
  std::string binary = "z";
  while (binary.size() < 3000) {
    char c = static_cast<char>(random() & 0xff);
    if (!terminal_special(c)) binary += c;
  }
  lines.push_back(binary);
  return lines;
}

std::string typed(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\r";
  return all;
}

TEST_F(Hostile, KeyboardJunkAtEveryKindOfQuestionRunsNothingAndKeepsTheLayout) {
  put("TANK.RBC");
  put("ALPHA.rac");
  put("BETA.rac");
  auto game = start();
  const std::string junk = typed(junk_lines());
  std::vector<Recorded> expected;
  // After each group, the include-file command names a file SYNCn: once
  // its run is recorded, everything typed before has been answered.
  int syncs = 0;
  auto sync = [&] {
    const std::string name = "SYNC" + std::to_string(++syncs);
    game->type("6\r" + name + "\r");
    expected.push_back({"edit", name + ".RIN"});
    ASSERT_TRUE(wait_for_runs(*game, expected.size())) << name << ": " << runs().size() << " runs\n"
                                                << game->screen();
    expect_menu(*game);
  };

  game->type(junk);  // the main menu
  sync();
  game->type("2\r" + junk + "-1\r");  // the picker
  sync();
  game->type("5\r" + junk + junk);  // the fast question, then robots per game
  game->type("5\rn\r" + junk);       // robots per game
  game->type("5\rn\r2\r" + junk);    // the number of rounds
  sync();
  game->type("4\r" + junk + "x\r");  // the match-set sub-menu
  sync();
  game->type("4\ra\r" + junk + "-1\rx\r");  // the picker of the add command
  sync();

  // A typed robot name is cut to 8 bytes and reaches the editor as typed,
  // whatever those bytes are.
  game->type("1\r" + std::string(5000, 'L') + "\r");
  expected.push_back({"edit", "LLLLLLLL.RBC"});
  game->type("1\ra\x01\x1b[2J;$(touch P)\r");
  expected.push_back({"edit", "a\x01\x1b[2J;$.RBC"});
  game->type("6\r'; touch Q '\r");
  expected.push_back({"edit", "'; touch.RIN"});
  // A NUL byte cannot go on a command line: the editor is not started
  // (cut at the NUL, the line would have named the file "a'").
  game->type("1\ra'" + std::string(1, '\0') + "b\r");
  sync();

  // Junk at the key waits: each is taken as one key.
  put_tool_file("listing", "compiled\n");
  for (const char* key : {"\x1b[2J", "\x1b[?1049h", "\xc3\xa9", "\x01", "\xff"}) {
    game->type("3\r0\r");
    expected.push_back({"compile", "TANK"});
    ASSERT_TRUE(wait_for_runs(*game, expected.size())) << game->screen();
    ASSERT_TRUE(game->wait_for(1, 1, "compiled")) << game->screen();
    game->type(key);
    expect_menu(*game);
  }

  game->type("7\r");
  expect_left_normally(*game);
  EXPECT_EQ(runs(), expected);
  for (const char* planted : {"P", "Q"}) EXPECT_FALSE(fs::exists(folder_.path() + "/" + planted));
}

TEST_F(Hostile, OddNamesHundredsOfRobotsThousandsOfFilesAndAHugeBinaryListing) {
  const std::vector<std::string> odd = {"\x1b[2J", "$(>P)", "-n", "a b", "a;>Q", "it's", "x|>R",
                                        "\xc3\xa9t\xc3\xa9"};
  for (const std::string& name : odd) put(name + ".rac");
  for (int i = 0; i < 300; ++i) put("R" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i) + ".rac");
  for (int i = 0; i < 10000; ++i) put("F" + std::to_string(10000 + i) + ".TXT");
  put("not a robot at all.rac");
  fs::create_directory(folder_.path() + "/DIR.rac");
  put("TANK.RBC");
  put("$(>P).RBC");
  // A listing of a megabyte of random bytes, with the escapes that switch
  // the terminal to line-drawing characters among them.
  std::mt19937 random(7);
  std::string binary = "\x1b(0\x0e";
  // Nearly the most of a listing that is read (1 MiB), its end within it.
  const std::string end = "\nEnd of the listing.\n";
  while (binary.size() < (1 << 20) - end.size()) binary += static_cast<char>(random() & 0xff);
  binary += end;
  put_tool_file("listing", binary);
  auto game = start();

  // compile: the listing shows to its end, nothing of it reprograms the
  // terminal, and the menu comes back as drawn.
  game->type("3\r");
  ASSERT_TRUE(game->wait_for_anywhere("1:      TANK")) << game->screen();
  EXPECT_NE(game->screen().find("0:     $(>P)"), std::string::npos) << game->screen();
  game->type("0\r");
  ASSERT_TRUE(game->wait_for_anywhere("End of the listing.", std::chrono::seconds(60)))
      << game->screen();
  game->type(" ");
  expect_menu(*game);

  // The match set's picker lists the first 200 robots in byte order; the
  // names show with '?' for their odd bytes and reach the arena unchanged.
  game->type("4\ra\r");
  ASSERT_TRUE(game->wait_for_anywhere("199:      R196")) << game->screen();
  EXPECT_EQ(game->screen().find("200:"), std::string::npos);
  game->type("0\ra\r1\r");
  ASSERT_TRUE(game->wait_for(15, 6, "1: $(>P)")) << game->screen();
  EXPECT_TRUE(game->wait_for(15, 5, "0: ?[2J ")) << game->screen();
  game->type("d\r");
  ASSERT_TRUE(game->wait_for(1, 1, "Results from 1 matches.")) << game->screen();
  EXPECT_TRUE(game->wait_for(1, 5, "    ?[2J       0")) << game->screen();
  game->type(" ");
  expect_menu(*game);

  // The tournament takes the first 200 of the 308 with its message.
  game->type("5\ry\r5\r1\r");
  ASSERT_TRUE(game->wait_for(1, 1, "There are 308 robots in the directory. A tournament takes at most 200:"))
      << game->screen();
  game->type(" ");
  // One key once the 40 games have run: a key typed meanwhile is kept for
  // the final wait, and any more would be kept for the menu's prompt.
  bool played_all = false;
  for (int i = 0; i < 60 && !played_all; ++i) played_all = wait_for_runs(*game, 2u + 40u);
  ASSERT_TRUE(played_all) << game->screen();
  game->type(" ");
  expect_menu(*game);
  game->type("7\r");
  expect_left_normally(*game);

  const std::vector<Recorded> all = runs();
  ASSERT_EQ(all.size(), 2u + 40u);
  EXPECT_EQ(all[0], (Recorded{"compile", "$(>P)"}));
  EXPECT_EQ(all[1], (Recorded{"arena", "\x1b[2J", "$(>P)"}));
  std::multiset<std::string> played;
  for (std::size_t i = 2; i < all.size(); ++i) {
    ASSERT_EQ(all[i].size(), 6u);
    EXPECT_EQ(all[i][0], "fast");
    played.insert(all[i].begin() + 1, all[i].end());
  }
  std::multiset<std::string> first200 = {"\x1b[2J", "$(>P)", "-n"};
  for (int i = 0; i < 197; ++i) first200.insert("R" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i));
  EXPECT_EQ(played, first200);
  for (const char* planted : {"P", "Q", "R"}) EXPECT_FALSE(fs::exists(folder_.path() + "/" + planted));
  // The report keeps every name as its file has it.
  const std::string report = folder_.read("report.dat");
  EXPECT_NE(report.find("    \x1b[2J :"), std::string::npos) << report.substr(0, 200);
  EXPECT_NE(report.find("   $(>P) :"), std::string::npos);
}

TEST_F(Hostile, ScoreFilesWithJunkHugeNumbersOrNothingAddUpSafely) {
  put("ALPHA.rac");
  put("BETA.rac");
  // What the stand-in arena leaves as score.dat in each match (none: no file).
  const std::vector<std::optional<std::string>> scores = {
      "5 7",
      "junk",
      "",
      std::nullopt,
      "99999999999999999999 -99999999999999999999",
      std::string("\0\xff\x1b[2J 3 4", 10),
      "1\n" + std::string(1 << 20, '#'),
      "-5 -5",
  };
  for (std::size_t i = 0; i < scores.size(); ++i) {
    put_tool_file((scores[i] ? "scores." : "noscores.") + std::to_string(i + 1), scores[i].value_or(""));
  }
  auto game = start();
  game->type("4\ra\r0\ra\r1\rn 8\rf\rd\r");
  ASSERT_TRUE(game->wait_for(1, 1, "Results from 8 matches.")) << game->screen();
  // 5 + 32767 (at most) + 1 - 5, and 7 - 32768 (at least) - 5.
  EXPECT_EQ(game->row(5).substr(0, 22), "   ALPHA       32762  ") << game->screen();
  EXPECT_EQ(game->row(6).substr(0, 22), "    BETA       -32766 ") << game->screen();
  game->type(" ");
  expect_menu(*game);
  game->type("7\r");
  expect_left_normally(*game);
  EXPECT_EQ(runs().size(), 8u);
}

}  // namespace
}  // namespace gearfray::e2e
