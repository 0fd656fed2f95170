/*
 * Drives gearfray_main on a FakeHub: lines typed before the run are its input, and each run ends
 * when the program exits, which exit_status_of turns into a status. The checks read back the
 * screens as they stood when cleared, the clock's pauses, the beeps and the command lines run.
 * Screen indexes follow the order of clears: 0 before the title, 1 the title, 2 the empty screen
 * the menu clears, 3 the menu itself.
 */
#include "shell/gearfray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/fake_hub.h"
#include "sound/fake_sound.h"
#include "platform/random.h"
#include "sound/sound.h"
#include "tests/support/program_exit.h"
#include "tests/support/screen_dump.h"

namespace gearfray {
namespace {

class MenuTest : public ::testing::Test {
 protected:
  // gearfray_main sets the global soundOn to 1; resetting it keeps that from reaching the next
  // test.
  void TearDown() override { soundOn = 0; }

  // Runs the program on what has been typed; returns its exit status.
  int run() {
    return exit_status_of(
        [&] { gearfray_main(fake.console, fake.commands, fake.folder, fake.clock); });
  }

  // The screens that were drawn, in order (each as it stood when cleared).
  const std::vector<std::string>& screens() { return fake.console.cleared_screens(); }

  FakeHub fake;
};

TEST_F(MenuTest, TitleStandsThreeSecondsThenTheMenuIsDrawn) {
  // Typing only 7 leaves at the first menu, so the run draws just the title and one menu.
  fake.console.type_line("7");
  EXPECT_EQ(run(), 0);
  ASSERT_GE(screens().size(), 4u);
  // The four title lines, each from its own column, and nothing else.
  std::map<int, std::string> expected = {
      {8, std::string(29, ' ') + "Gearfray"},
      {10, std::string(27, ' ') + "by the Gearfray developers"},
      {12, std::string(26, ' ') + "Copyright (c) 2026 the developers"},
      {24, std::string(9, ' ') + "Inspired by the robot-programming battle games of early PCs"}};
  const std::string& title = screens()[1];
  // Rows missing from the map read back as the map's default empty string, so every other row must
  // be blank.
  for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(row_of(title, row), expected[row]) << "row " << row;
  EXPECT_EQ(fake.clock.pauses, std::vector<int>{3000});
  // The title is cleared away and the menu drawn on an empty screen.
  EXPECT_EQ(screens()[2], std::string(kScreenRows, '\n'));
  EXPECT_EQ(row_of(screens()[3], 1), "      GearFray Main Menu");
  EXPECT_EQ(soundOn, 1);
}

TEST_F(MenuTest, MenuLayoutAndCursorBehindThePrompt) {
  fake.console.type_line("7");
  run();
  const std::string& menu = screens()[3];
  const char* expected[] = {"      GearFray Main Menu",
                            "",
                            "         1) Create a new robot",
                            "",
                            "         2) Edit a robot's source code",
                            "",
                            "         3) Compile a robot's source code",
                            "",
                            "         4) Run a set of matches",
                            "",
                            "         5) Run a tournament",
                            "",
                            "         6) Edit a robot include file",
                            "",
                            "         7) Exit"};
  for (int row = 1; row <= 15; ++row) EXPECT_EQ(row_of(menu, row), expected[row - 1]) << row;
  EXPECT_EQ(row_of(menu, 21), "              Option: 7");
  // The prompt starts at column 15 and "Option: " is 8 characters long, so the read starts at
  // column 23.
  EXPECT_EQ(fake.console.read_positions.front(), std::make_pair(23, 21));
}

TEST_F(MenuTest, SeedsTheGeneratorWithTheLow16BitsOfTheClock) {
  // Only 0x5678, the low 16 bits, should reach the seed: a draw after reseeding with it must give
  // the same number.
  fake.clock.seconds = 0x12345678;
  fake.console.type_line("7");
  run();
  int drawn = next_random();
  seed_random(0x5678);
  EXPECT_EQ(drawn, next_random());
}

TEST_F(MenuTest, EntriesThatNameNoOptionBeepAndRedraw) {
  struct Case {
    const char* line;
    int beeps;
  } cases[] = {{"", 1},    {"   ", 1}, {"abc", 1},   {"0", 1},   {"8", 1},     {"-1", 1},
               {"65543", 1}, {"+", 1}, {"  4", 0},   {"3abc", 0}, {"3 4", 0},  {"1", 0},
               {"2", 0},   {"6", 0}};
  for (const auto& c : cases) {
    FakeHub local;
    local.console.type_line(c.line);
    EXPECT_EQ(exit_status_of(
                  [&] { gearfray_main(local.console, local.commands, local.folder, local.clock); }),
              0)
        << '"' << c.line << '"';
    EXPECT_EQ(local.sound->beeps(), c.beeps) << '"' << c.line << '"';
    // The menu is drawn again after the entry, whether refused or done:
    // twice in all, each time cleared away (by the command or by leaving).
    const auto& screens = local.console.cleared_screens();
    EXPECT_EQ(std::count_if(screens.begin(), screens.end(),
                            [](const std::string& screen) {
                              return screen.starts_with("      GearFray Main Menu\n");
                            }),
              2)
        << '"' << c.line << '"';
  }
}

TEST_F(MenuTest, SevenEndsTheProgramWhateverFollowsIt) {
  // The "1" behind each 7 must stay unread, proving the program leaves without another read.
  for (const char* line : {"7", "007", "7 now", " +7"}) {
    FakeHub local;
    local.console.type_line(line);
    local.console.type_line("1");
    EXPECT_EQ(exit_status_of(
                  [&] { gearfray_main(local.console, local.commands, local.folder, local.clock); }),
              0)
        << line;
    EXPECT_FALSE(local.console.keyboard_empty()) << line << ": read past the 7";
    EXPECT_EQ(local.console.screen().dump(),
              "Thank you for playing Gearfray\n" + std::string(24, '\n'))
        << line;
    EXPECT_EQ(local.sound->beeps(), 0);
  }
}

TEST_F(MenuTest, EndOfInputAtTheMenuLeavesAsSevenDoes) {
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(fake.console.screen().row_text(1).substr(0, 30), "Thank you for playing Gearfray");
}

TEST_F(MenuTest, LongLineIsOneAnswerOnly) {
  // The 300 nines are one refused answer: a single beep before the 7 leaves.
  fake.console.type_line(std::string(300, '9') + "\n7");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(fake.sound->beeps(), 1);
}

TEST_F(MenuTest, OptionFiveAsksTheFastQuestionOnRowTwo) {
  fake.console.type_line("5");
  fake.console.type_line("y");
  // The input ends at the tournament's first question: back to the menu,
  // which then ends the program.
  EXPECT_EQ(run(), 0);
  // Index 4 is the question screen as the tournament's first clear left it; the leading newline
  // puts it on row 2, and the read starts after its 12 characters, at column 13.
  const std::string& question = screens()[4];
  EXPECT_EQ(row_of(question, 1), "");
  EXPECT_EQ(row_of(question, 2), "Fast? (y/N) y");
  EXPECT_EQ(fake.console.read_positions[1], std::make_pair(13, 2));
  EXPECT_EQ(fake.sound->beeps(), 0);
}

TEST(FastAnswer, OnlyALeadingYChoosesFastMode) {
  struct Case {
    const char* line;
    bool fast;
  } cases[] = {{"y", true}, {"Y", true}, {"yes", true}, {"Yes", true}, {"n", false},
               {"N", false}, {"", false}, {" y", false}, {"x", false}};
  for (const auto& c : cases) EXPECT_EQ(fast_answer(c.line), c.fast) << '"' << c.line << '"';
}

// Option 4 opens the match set, and each visit starts it afresh.
TEST_F(MenuTest, OptionFourOpensTheMatchSetAndEveryCallStartsAfresh) {
  ScratchDirectory dir;
  dir.put("A.rac");
  dir.put("B.rac");
  for (const char* line : {"4", "a", "0", "n 5", "f", "x", "4", "x", "7"}) fake.console.type_line(line);
  EXPECT_EQ(run(), 0);
  // The second visit shows the sub-menu as on entry.
  const std::string* second = nullptr;
  int visits = 0;
  // Counts the sub-menu screens that were left with x; the second one belongs to the later visit.
  for (const std::string& screen : screens()) {
    if (screen.find("Current robots selected:") != std::string::npos &&
        screen.find("Option: x") != std::string::npos && ++visits == 2) {
      second = &screen;
    }
  }
  ASSERT_NE(second, nullptr);
  // The second visit must show the starting match count and no robots selected, whatever the first
  // visit changed.
  EXPECT_EQ(row_of(*second, 3).substr(49), "1 matches.");
  EXPECT_EQ(row_of(*second, 4), "");
  EXPECT_EQ(row_of(*second, 5), std::string(14, ' ') + "0:");
  // Neither visit ran any command line.
  EXPECT_TRUE(fake.commands.lines.empty());
}

TEST_F(MenuTest, OptionFiveRunsTheTournament) {
  ScratchDirectory dir;
  dir.put("A.rac");
  dir.put("B.rac");
  for (const char* line : {"5", "y", "2", "1"}) fake.console.type_line(line);
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(fake.commands.lines.size(), 1u);
  // Answering y to the fast question must make the tournament's single command line start with
  // "fast ".
  EXPECT_EQ(fake.commands.lines[0].substr(0, 5), "fast ");
  EXPECT_TRUE(dir.get("report.dat"));
}

}  // namespace
}  // namespace gearfray
