/*
 * Checks the robot picker through a fake console, a fake play folder over a scratch directory, and
 * a fake sound that counts beeps. The tests cover the list's layout, its byte order and its cap,
 * which answers are accepted, refused or give up, and the end of input. robot_list is also tested
 * on its own. Answers are typed before select_robot runs, so a test that types too few meets the
 * end of input.
 */
#include "workshop/select.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/fake_platform.h"
#include "sound/fake_sound.h"

namespace gearfray {
namespace {

const char* kCompiledHeading = "\nCurrently compiled robots available are:\n\n";
const char* kSourceHeading = "\nRobots with code on disk:\n\n";
// Written after the list's own closing newline, with no newline after the question, so the answer
// is read behind it.
const char* kPrompt = "\n-1 to Abort.\n\nEnter the number of the desired robot: ";

class PickerTest : public ::testing::Test {
 protected:
  void put_all(std::initializer_list<const char*> names) {
    for (const char* name : names) dir.put(name);
  }

  // The picker shows and asks on the console and lists the folder's robot
  // files; it runs nothing.
  ScratchDirectory dir;
  FakeConsole console;
  FakePlayFolder folder;
  FakeSoundScope sound;
};

// Each entry prints as "%3d: %9s     ": the number right-aligned in 3 columns, the name
// right-aligned in 9, then 5 blanks. Three entries leave the row open, so only the list's closing
// newline follows.
TEST_F(PickerTest, ThreeEntriesSortedNumberedAndRightAligned) {
  put_all({"BETA.RAC", "ALPHA.RAC", "GAMMA.RAC"});
  console.type_line("1");
  EXPECT_EQ(select_robot(console, folder, kCompiledRobots), "BETA ");
  EXPECT_EQ(console.output(), std::string(kCompiledHeading) +
                                       "  0:     ALPHA       1:      BETA       2:     GAMMA     " +
                                       "\n" + kPrompt);
  EXPECT_EQ(console.cleared_screens().size(), 1u);
  EXPECT_EQ(sound->beeps(), 0);
  // Heading on row 2, list on row 4, "-1 to Abort." on row 6, the prompt on
  // row 8 with the cursor behind it.
  EXPECT_EQ(console.screen().row_text(2).substr(0, 40),
            "Currently compiled robots available are:");
  EXPECT_EQ(console.screen().text_at(1, 4, 19), "  0:     ALPHA     ");
  EXPECT_EQ(console.screen().text_at(1, 6, 12), "-1 to Abort.");
  const std::string prompt = "Enter the number of the desired robot: ";
  EXPECT_EQ(console.screen().text_at(1, 8, static_cast<int>(prompt.size())), prompt);
  ASSERT_EQ(console.read_positions.size(), 1u);
  // Column 40 of row 8 is one past the 39-character prompt.
  EXPECT_EQ(console.read_positions[0], std::make_pair(static_cast<int>(prompt.size()) + 1, 8));
}

// Each odd byte becomes one '?', so "\x1b[2J" shows as "?[2J" and each of the two bytes of
// "\xc3\xa9" shows as its own '?'.
TEST_F(PickerTest, NamesThatWouldReprogramTheTerminalShowEachOddByteAsAQuestionMark) {
  put_all({"A\x1b[2J.rac", "B\x07\x01.rac", "\xc3\xa9T\xc3\xa9.rac"});
  console.type_line("0");
  // The real name comes back, for the command line.
  EXPECT_EQ(select_robot(console, folder, kCompiledRobots), "A\x1b[2J ");
  EXPECT_EQ(console.output(), std::string(kCompiledHeading) +
                                       "  0:     A?[2J       1:       B??       2:     ??T??     " +
                                       "\n" + kPrompt);
}

// The fourth entry ends its row, and the list then adds its closing newline, so "-1 to Abort."
// moves down to row 7.
TEST_F(PickerTest, FourEntriesEndTheirRowAndLeaveOneMoreEmptyLine) {
  put_all({"D.RBC", "C.RBC", "B.RBC", "A.RBC"});
  console.type_line("3");
  EXPECT_EQ(select_robot(console, folder, kRobotSources), "D ");
  EXPECT_EQ(console.output(),
            std::string(kSourceHeading) +
                "  0:         A       1:         B       2:         C       3:         D     \n" +
                "\n" + kPrompt);
  EXPECT_EQ(console.screen().text_at(1, 7, 12), "-1 to Abort.");
}

// Entry 4 opens row 5, so the abort line is again on row 7.
TEST_F(PickerTest, FiveEntriesWrapAfterTheFourth) {
  put_all({"A.RBC", "B.RBC", "C.RBC", "D.RBC", "E.RBC"});
  console.type_line("4");
  EXPECT_EQ(select_robot(console, folder, kRobotSources), "E ");
  EXPECT_EQ(console.screen().text_at(1, 5, 20), "  4:         E      ");
  EXPECT_EQ(console.screen().text_at(1, 7, 12), "-1 to Abort.");
}

// With no entries, 0 is out of range and beeps, so only -1 leaves the picker.
TEST_F(PickerTest, NoEntriesOnlyMinusOneLeads) {
  dir.put("OTHER.RIN");
  console.type_line("0");
  console.type_line("-1");
  EXPECT_EQ(select_robot(console, folder, kCompiledRobots), "abort");
  std::string screen = std::string(kCompiledHeading) + "\n" + kPrompt;
  EXPECT_EQ(console.output(), screen + screen);
  EXPECT_EQ(sound->beeps(), 1);
  EXPECT_EQ(console.cleared_screens().size(), 2u);
}

// Extensions match in any letter case. LIB.RIN, NOTES.TXT and the bare "RBC", which has no dot,
// are never listed.
TEST_F(PickerTest, EachKindListsOnlyItsOwnFilesWhateverTheirCase) {
  put_all({"TANK.RBC", "tank.rac", "Scout.Rac", "LIB.RIN", "NOTES.TXT", "RBC"});
  console.type_line("-1");
  select_robot(console, folder, kRobotSources);
  EXPECT_EQ(console.screen().text_at(1, 4, 80).find_first_not_of(' ', 19), std::string::npos);
  EXPECT_EQ(console.screen().text_at(1, 4, 19), "  0:      TANK     ");

  console.type_line("1");
  // Capitals sort first, so "Scout" is 0 and "tank" is 1.
  EXPECT_EQ(select_robot(console, folder, kCompiledRobots), "tank ");
  EXPECT_EQ(console.screen().text_at(1, 4, 38), "  0:     Scout       1:      tank     ");
}

// Type 7 behaves like kCompiledRobots, so only ONE.RAC is offered.
TEST_F(PickerTest, AnyNonZeroTypeListsCompiledRobots) {
  put_all({"ONE.RAC", "TWO.RBC"});
  console.type_line("0");
  EXPECT_EQ(select_robot(console, folder, 7), "ONE ");
}

// Unsigned byte order puts '9' before 'A' before 'Z' before '_' before 'r' before 0xC4. "ROBOT10"
// precedes "ROBOT2" because '1' is less than '2' at the sixth byte.
TEST(RobotList, SortsByByteValueAfterCuttingTheExtension) {
  EXPECT_EQ(robot_list({"ROBOT2.RAC", "ROBOT10.RAC", "robot1.rac", "Zed.rac", "9LIVES.RAC",
                        "ROBOT1.RAC", "A.RAC", "_X.RAC", "\xC4RN.RAC"}),
            (std::vector<std::string>{"9LIVES", "A", "ROBOT1", "ROBOT10", "ROBOT2", "Zed", "_X",
                                      "robot1", "\xC4RN"}));
  // A name without a dot is kept whole, and a prefix sorts before the longer name.
  EXPECT_EQ(robot_list({"AB.RAC", "A.RAC", "NOEXT"}),
            (std::vector<std::string>{"A", "AB", "NOEXT"}));
  EXPECT_TRUE(robot_list({}).empty());
}

// The files are made from R250 down to R001, so keeping the first 200 found would keep R051 to
// R250. The smallest names must be kept instead.
TEST(RobotList, KeepsTheFirstEntriesInNameOrderWhenMoreMatch) {
  std::vector<std::string> files;
  for (int i = 250; i > 0; --i) {
    char name[16];
    std::snprintf(name, sizeof name, "R%03d.RAC", i);
    files.push_back(name);
  }
  std::vector<std::string> list = robot_list(files);
  ASSERT_EQ(list.size(), kMaxPickerEntries);
  EXPECT_EQ(list.front(), "R001");
  EXPECT_EQ(list.back(), "R200");
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
}

// 203 files are capped at 200, so the answer 200 is out of range and beeps, while 199 picks R200,
// the last one listed.
TEST_F(PickerTest, MoreThanTwoHundredFilesOfferTheFirstTwoHundred) {
  for (int i = 1; i <= 203; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "R%03d.RAC", i);
    dir.put(name);
  }
  console.type_line("200");
  console.type_line("199");
  EXPECT_EQ(select_robot(console, folder, kCompiledRobots), "R200 ");
  EXPECT_EQ(sound->beeps(), 1);
  EXPECT_EQ(console.output().find("R201"), std::string::npos);
}

TEST_F(PickerTest, RefusedAnswersBeepAndShowTheSameListAgain) {
  put_all({"A.RAC", "B.RAC", "C.RAC", "D.RAC", "E.RAC"});
  // Each answer is out of 0 to 4 and is not -1: past the end, below -1, holding no leading number,
  // or too large.
  const char* refused[] = {"5", "-2", "1000", "", "x2", "99999999999", "-99999999999", "65535"};
  for (const char* answer : refused) console.type_line(answer);
  console.type_line("  2");
  EXPECT_EQ(select_robot(console, folder, kCompiledRobots), "C ");
  const int refusals = static_cast<int>(std::size(refused));
  EXPECT_EQ(sound->beeps(), refusals);
  ASSERT_EQ(console.cleared_screens().size(), static_cast<std::size_t>(refusals) + 1);
  // Every screen after a refusal is the first one again, with the answer
  // typed behind the prompt.
  auto without_answer = [](const std::string& screen) {
    // The answer echoed behind the prompt differs from screen to screen, so the text is cut just
    // after "robot:".
    return screen.substr(0, screen.find("robot:") + 6);
  };
  // cleared_screens()[0] holds the screen as it was before the picker's first clear, so [1] is the
  // first list shown.
  const std::string first = without_answer(console.cleared_screens()[1]);
  EXPECT_NE(first.find("  4:         E"), std::string::npos);
  for (int i = 2; i <= refusals; ++i) {
    EXPECT_EQ(without_answer(console.cleared_screens()[i]), first) << i;
  }
  EXPECT_EQ(without_answer(console.screen().dump()), first);
}

TEST_F(PickerTest, AcceptedAnswers) {
  put_all({"A.RAC", "B.RAC", "C.RAC", "D.RAC", "E.RAC"});
  struct Case {
    const char* answer;
    const char* picked;
  } cases[] = {{"0", "A "}, {"4", "E "}, {"  2", "C "}, {"2abc", "C "}, {"+3", "D "},
               {"\t1", "B "}, {"-1", "abort"}, {" -1 and more", "abort"}};
  for (const Case& c : cases) {
    console.type_line(c.answer);
    EXPECT_EQ(select_robot(console, folder, kCompiledRobots), c.picked) << c.answer;
  }
  EXPECT_EQ(sound->beeps(), 0);
}

// 253 blanks and "2" fit in the 254 characters kept. With 254 blanks the "2" is cut off, the
// answer holds no number and beeps, and the next answer read is "1".
TEST_F(PickerTest, TheAnswerKeeps254Characters) {
  put_all({"A.RAC", "B.RAC", "C.RAC"});
  console.type_line(std::string(253, ' ') + "2");
  EXPECT_EQ(select_robot(console, folder, kCompiledRobots), "C ");
  console.type_line(std::string(254, ' ') + "2");
  console.type_line("1");
  EXPECT_EQ(select_robot(console, folder, kCompiledRobots), "B ");
  EXPECT_EQ(sound->beeps(), 1);
}

// With nothing typed the picker gives up at once without a beep. Later, "7" is refused with one
// beep before the input ends.
TEST_F(PickerTest, EndOfInputGivesUp) {
  put_all({"A.RAC"});
  EXPECT_EQ(select_robot(console, folder, kCompiledRobots), "abort");
  console.type_line("7");
  EXPECT_EQ(select_robot(console, folder, kCompiledRobots), "abort");
  EXPECT_EQ(sound->beeps(), 1);
}

TEST_F(PickerTest, ARobotNamedAbortIsPickedLikeAnyOther) {
  put_all({"abort.rbc"});
  console.type_line("0");
  // The returned "abort " keeps its blank, so it differs from kAbort and the caller goes on.
  EXPECT_EQ(select_robot(console, folder, kRobotSources), "abort ");
}

}  // namespace
}  // namespace gearfray
