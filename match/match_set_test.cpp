/*
 * Tests the match set command by feeding set() typed lines through a FakeHub in advance, then
 * checking the screen, the raw output, the beeps and the command lines the fake arena received.
 * The fixture's fake arena records each command line together with the message file it found, the
 * number of clears so far and the screen. It then writes the next scripted score string and a stop
 * flag. Most tests never type 'x': the scripted input simply runs out, which leaves the sub-menu
 * as abort does. match_count and rank_by_total are also tested directly.
 */
#include "match/match_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "match/arena_run.h"
#include "platform/fake_hub.h"
#include "sound/fake_sound.h"
#include "match/commands.h"
#include "workshop/commands.h"
#include "tests/support/screen_dump.h"

namespace gearfray {
namespace {

// With an all-blank text, find_last_not_of returns npos and npos + 1 wraps to 0, so the whole text
// is erased and the result is empty.
std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// A whole screen of the given rows, the rest empty.
std::string padded(std::string rows) {
  // Appends newlines until there are 25, one per screen row; for example "a\nb\n" has 2, so 23
  // more are added, matching the form of a 25-row dump.
  for (auto n = std::count(rows.begin(), rows.end(), '\n'); n < 25; ++n) rows += '\n';
  return rows;
}

class MatchSetTest : public ::testing::Test {
 protected:
  // One run of the arena as the fake arena saw it.
  struct Run {
    // The command line the command runner was given, for example "arena ALPHA BETA ".
    std::string line;
    std::string message;        // "message.dat" as the run found it
    std::size_t clears = 0;     // screens cleared before the run started
    std::string screen;         // the screen while the arena ran
  };

  MatchSetTest() {
    // The fake arena: run k leaves scores[k - 1] in "score.dat" (when
    // given) and halts play at run halt_at.
    fake.commands.on_command = [this](const std::string& line) {
      // Recorded before anything is written, so the message is the one set() left for this run.
      runs.push_back({line, dir.get(kMessageFile).value_or(""),
                      fake.console.cleared_screens().size(), fake.console.screen().dump()});
      // The push_back has already happened, so k is this run's 1-based number.
      std::size_t k = runs.size();
      // Runs beyond the scripted scores leave "score.dat" as the previous run wrote it.
      if (k <= scores.size()) dir.put(kScoreFile, scores[k - 1]);
      // The stop flag is rewritten on every run; with halt_at at 0 no run halts, because k starts
      // at 1.
      dir.put(kMessageFile, k == halt_at ? "1\n" : "0\n");
      return kCommandRan;
    };
  }

  // Compiled robots in the directory; the picker numbers them in name order.
  void add_files(std::initializer_list<const char*> robots) {
    // Only the name and extension matter to the picker, so no content is given.
    for (const char* robot : robots) dir.put(std::string(robot) + ".rac");
  }
  void type(std::initializer_list<const char*> lines) {
    for (const char* line : lines) fake.console.type_line(line);
  }

  // The sub-menu as it stands: the slot rows, the count and fast mode.
  std::vector<std::string> slots() {
    std::vector<std::string> rows;
    // Rows 5 to 9 from column 15 hold the five slots "0:" to "4:", each followed by a name when
    // filled.
    for (int row = 5; row <= 9; ++row)
      rows.push_back(trimmed(fake.console.screen().text_at(15, row, 66)));
    return rows;
  }
  // The match count sits at column 50 of row 3, to the right of the header.
  std::string count_shown() { return trimmed(fake.console.screen().text_at(50, 3, 31)); }
  bool fast_shown() {
    // True only when the whole 31-character field holds exactly "Fast Mode", so a stale or partial
    // text does not count.
    return fake.console.screen().text_at(50, 4, 31) == "Fast Mode" + std::string(22, ' ');
  }
  bool menu_shown() {
    return fake.console.screen().text_at(10, 3, 24) == "Current robots selected:";
  }

  // Picks robots by their picker numbers, then lets the input end.
  void choose(std::initializer_list<const char*> picker_numbers) {
    // Each choice is "a" followed by the picker number; "-1" gives up in the picker without adding
    // anything.
    for (const char* number : picker_numbers) type({"a", number});
  }

  ScratchDirectory dir;
  FakeHub fake;
  std::vector<Run> runs;
  std::vector<std::string> scores;
  // Zero means the fake arena never raises the stop flag.
  std::size_t halt_at = 0;
};

TEST_F(MatchSetTest, TheSubMenuOnEntry) {
  type({"x"});
  set(fake.console, fake.commands, fake.folder, fake.clock);
  std::string expected;
  auto row = [&expected](const std::string& text) { expected += text + "\n"; };
  row("");
  row("");
  // Nine spaces put the header at column 10; 9 + 24 + 16 = 49 characters, so the count starts at
  // column 50, where count_shown reads it.
  row(std::string(9, ' ') + "Current robots selected:" + std::string(16, ' ') + "1 matches.");
  row("");
  // Fourteen spaces put each slot label at column 15, where slots() reads.
  for (const char* slot : {"0:", "1:", "2:", "3:", "4:"}) row(std::string(14, ' ') + slot);
  row("");
  row("");
  row("");
  for (const char* help : {"'d' for done", "'a' to add a robot", "'r #' to remove a robot",
                           "'n #' to set number of matches", "'f' to toggle fast mode"}) {
    row(std::string(9, ' ') + help);
  }
  row("");
  row(std::string(9, ' ') + "'x' to abort matches");
  row("");
  row(std::string(9, ' ') + "Option: x");
  // Rows 22 to 25 are empty, giving 25 rows in all.
  for (int r = 22; r <= 25; ++r) row("");
  EXPECT_EQ(fake.console.screen().dump(), expected);
  // Drawn in this order, each text placed by the cursor, none ending a line.
  EXPECT_EQ(fake.console.output(),
            "Current robots selected:0: 1: 2: 3: 4: 1 matches.'d' for done'a' to add a robot"
            "'r #' to remove a robot'n #' to set number of matches'f' to toggle fast mode"
            "'x' to abort matches"
            "Option: ");
  ASSERT_EQ(fake.console.read_positions.size(), 1u);
  // The only read happens at column 18 of row 21: "Option: " starts at column 10 and is 8
  // characters long.
  EXPECT_EQ(fake.console.read_positions[0], std::make_pair(18, 21));
  EXPECT_EQ(fake.console.cleared_screens().size(), 1u);
  // Abort: nothing run, written or waited for.
  EXPECT_TRUE(runs.empty());
  // No message file exists, so no match was set up.
  EXPECT_FALSE(dir.get(kMessageFile));
  EXPECT_EQ(fake.sound->beeps(), 0);
}

TEST_F(MatchSetTest, EndOfInputLeavesAsTheAbortCommandDoes) {
  add_files({"ALPHA", "BETA"});
  // The input ends here without 'd', so set() must return without running the arena.
  choose({"0", "1"});
  set(fake.console, fake.commands, fake.folder, fake.clock);
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(fake.sound->beeps(), 0);
  EXPECT_EQ(slots(), (std::vector<std::string>{"0: ALPHA", "1: BETA", "2:", "3:", "4:"}));

  // Input that ends in the picker gives up there, then leaves the sub-menu.
  FakeHub in_picker;
  // The picker is opened but gets no answer, because the input ends straight after "a".
  in_picker.console.type_line("a");
  set(in_picker.console, in_picker.commands, in_picker.folder, in_picker.clock);
  EXPECT_TRUE(in_picker.commands.lines.empty());
  EXPECT_EQ(in_picker.sound->beeps(), 0);
  // Cleared for the sub-menu, the picker and the sub-menu again.
  ASSERT_EQ(in_picker.console.cleared_screens().size(), 3u);
  EXPECT_NE(in_picker.console.cleared_screens()[2].find("Currently compiled robots"),
            std::string::npos);
  // Slot 0 is still empty: giving up in the picker adds nothing.
  EXPECT_EQ(trimmed(in_picker.console.screen().text_at(15, 5, 66)), "0:");
}

TEST_F(MatchSetTest, UnknownCommandsBeepAndChangeNothing) {
  // Commands are matched on the first character and are case-sensitive, so capitals, a leading
  // space, an empty line and control bytes are all refused.
  const char* refused[] = {"", "A", "D", "X", "F", "N 5", "R 0", " d", "q", "?", "\x7f"};
  for (const char* line : refused) fake.console.type_line(line);
  set(fake.console, fake.commands, fake.folder, fake.clock);
  const int count = static_cast<int>(std::size(refused));
  EXPECT_EQ(fake.sound->beeps(), count);
  // The sub-menu drawn afresh after each, every time as on entry.
  ASSERT_EQ(fake.console.cleared_screens().size(), static_cast<std::size_t>(count) + 1);
  for (int i = 1; i <= count; ++i) {
    const std::string& screen = fake.console.cleared_screens()[static_cast<std::size_t>(i)];
    // Row 3, with the header and count, must match the final screen after every redraw, so no
    // refusal changed the count.
    EXPECT_EQ(row_of(screen, 3), row_of(fake.console.screen().dump(), 3)) << i;
    EXPECT_EQ(row_of(screen, 5), std::string(14, ' ') + "0:") << i;
  }
  EXPECT_EQ(count_shown(), "1 matches.");
  EXPECT_FALSE(fast_shown());
}

TEST_F(MatchSetTest, AddingTakesThePickersAnswerAndFiveIsTheMost) {
  add_files({"GAMMA", "ALPHA", "BETA"});
  // In name order the picker lists 0 ALPHA, 1 BETA, 2 GAMMA; the choices fill GAMMA, ALPHA, (give
  // up), BETA, GAMMA, GAMMA, which is five robots.
  choose({"2", "0", "-1", "1", "2", "2"});
  // This add finds all five slots full and is refused before the picker opens.
  type({"a"});  // a sixth: refused before the picker is shown
  set(fake.console, fake.commands, fake.folder, fake.clock);
  EXPECT_EQ(slots(), (std::vector<std::string>{"0: GAMMA", "1: ALPHA", "2: BETA", "3: GAMMA",
                                               "4: GAMMA"}));
  // Only the sixth add beeps; giving up in the picker does not.
  EXPECT_EQ(fake.sound->beeps(), 1);
  // Six pickers shown: one per add except the last.
  std::size_t pickers = 0;
  for (const std::string& screen : fake.console.cleared_screens()) {
    pickers += screen.find("Currently compiled robots available are:") != std::string::npos;
  }
  // The six choose() entries each open a picker; the seventh "a" does not.
  EXPECT_EQ(pickers, 6u);
  EXPECT_TRUE(menu_shown());
}

TEST_F(MatchSetTest, DoneNeedsTwoRobotsAndAtLeastOneMatch) {
  add_files({"ALPHA", "BETA"});
  type({"d"});        // no robots
  choose({"0"});
  type({"d"});        // one robot
  choose({"1"});
  // n accepts zero and negative counts, but d refuses them, so each of these two d lines beeps
  // once.
  type({"n 0", "d", "n -3", "d"});  // two robots, but no matches
  set(fake.console, fake.commands, fake.folder, fake.clock);
  EXPECT_EQ(fake.sound->beeps(), 4);
  // The refused d leaves the last typed count in place, shown as is.
  EXPECT_EQ(count_shown(), "-3 matches.");
  EXPECT_TRUE(runs.empty());

  FakeHub again;
  for (const char* line : {"a", "0", "a", "1", "d"}) again.console.type_line(line);
  set(again.console, again.commands, again.folder, again.clock);
  EXPECT_EQ(again.sound->beeps(), 0);
  // The default count of 1 lets d run at once; each name is followed by a space, trailing one
  // included.
  EXPECT_EQ(again.commands.lines, std::vector<std::string>{"arena ALPHA BETA "});
}

TEST_F(MatchSetTest, FastModeToggles) {
  type({"f"});
  set(fake.console, fake.commands, fake.folder, fake.clock);
  EXPECT_TRUE(fast_shown());
  // The prompt is redrawn at column 10 of row 21 after the toggle.
  EXPECT_EQ(fake.console.screen().text_at(10, 21, 8), "Option: ");

  FakeHub again;
  again.console.type_line("f");
  again.console.type_line("f");
  set(again.console, again.commands, again.folder, again.clock);
  // A second toggle blanks the whole field again, and toggling never beeps.
  EXPECT_EQ(again.console.screen().text_at(50, 4, 31), std::string(31, ' '));
  EXPECT_EQ(again.sound->beeps(), 0);
}

TEST_F(MatchSetTest, TheCountSkipsTwoCharactersThenReadsANumber) {
  struct Case {
    const char* line;
    const char* shown;
  } cases[] = {
      {"n 12", "12 matches."},
      {"n25", "5 matches."},   // the character after the letter is always skipped
      {"n7", "0 matches."},
      {"n -3", "-3 matches."},
      {"n", "0 matches."},
      {"n ", "0 matches."},
      {"n x5", "0 matches."},
      {"n   42abc", "42 matches."},
      {"nn+8", "8 matches."},
      {"n\t\t9", "9 matches."},
      // Beyond 16 bits: the nearest limit, never a wrapped count.
      {"n 65537", "32767 matches."},
      {"n 9999999", "32767 matches."},
      {"n -40000", "-32768 matches."},
      // Only the first 9 characters of a line count.
      {"n 0000000012", "0 matches."},
      {"n 1234567890", "32767 matches."},
      {"n 12     34", "12 matches."},
  };
  for (const Case& c : cases) {
    FakeHub local;
    // A non-default count first, so each case visibly replaces it rather than coinciding with the
    // initial 1.
    local.console.type_line("n 77");  // a count to be replaced
    local.console.type_line(c.line);
    set(local.console, local.commands, local.folder, local.clock);
    EXPECT_EQ(trimmed(local.console.screen().text_at(50, 3, 31)), c.shown) << c.line;
    EXPECT_EQ(local.sound->beeps(), 0) << c.line;
  }
}

TEST(MatchCount, ReadsTheRestOfTheLineAfterTwoCharacters) {
  EXPECT_EQ(match_count("n 12"), 12);
  EXPECT_EQ(match_count("n25"), 5);
  // After skipping "n-" nothing is left, so the result is 0.
  EXPECT_EQ(match_count("n-"), 0);
  EXPECT_EQ(match_count(""), 0);
  EXPECT_EQ(match_count("n 32767"), 32767);
  // 32768 is one past INT16_MAX and clamps down, just as -32769 clamps up to INT16_MIN.
  EXPECT_EQ(match_count("n 32768"), 32767);
  EXPECT_EQ(match_count("n -32768"), -32768);
  EXPECT_EQ(match_count("n -32769"), -32768);
}

TEST_F(MatchSetTest, RemovingMovesTheLaterRobotsUp) {
  add_files({"A", "B", "C"});
  struct Case {
    const char* line;
    std::vector<std::string> slots;  // after the line, from A, B, C
    int beeps;
  } cases[] = {
      {"r 1", {"0: A", "1: C", "2:", "3:", "4:"}, 0},
      {"r 12", {"0: A", "1: C", "2:", "3:", "4:"}, 0},  // nothing after the third counts
      {"rx0", {"0: B", "1: C", "2:", "3:", "4:"}, 0},   // the second is not looked at
      {"r 2", {"0: A", "1: B", "2:", "3:", "4:"}, 0},
      {"r 2 and a long tail", {"0: A", "1: B", "2:", "3:", "4:"}, 0},
      {"r1", {"0: A", "1: B", "2: C", "3:", "4:"}, 1},  // no third character
      {"r", {"0: A", "1: B", "2: C", "3:", "4:"}, 1},
      {"r 3", {"0: A", "1: B", "2: C", "3:", "4:"}, 1},  // only slots 0 to 2 hold robots
      {"r 9", {"0: A", "1: B", "2: C", "3:", "4:"}, 1},
      {"r x", {"0: A", "1: B", "2: C", "3:", "4:"}, 1},
      {"r -1", {"0: A", "1: B", "2: C", "3:", "4:"}, 1},
  };
  for (const Case& c : cases) {
    FakeHub local;
    // Picker numbers 0, 1 and 2 pick A, B and C in name order.
    for (const char* line : {"a", "0", "a", "1", "a", "2"}) local.console.type_line(line);
    local.console.type_line(c.line);
    set(local.console, local.commands, local.folder, local.clock);
    std::vector<std::string> shown;
    for (int row = 5; row <= 9; ++row)
      shown.push_back(trimmed(local.console.screen().text_at(15, row, 66)));
    EXPECT_EQ(shown, c.slots) << c.line;
    EXPECT_EQ(local.sound->beeps(), c.beeps) << c.line;
  }
}

TEST_F(MatchSetTest, RemovingFromAnEmptySetAndRefillingIt) {
  add_files({"A", "B"});
  type({"r 0"});
  choose({"0", "1"});
  // Slots go A B, then B, then empty; the third "r 0" beeps, which is the second beep after the
  // very first "r 0" on the empty set.
  type({"r 0", "r 0", "r 0"});  // the last finds no robot
  choose({"1", "0"});
  type({"d"});
  set(fake.console, fake.commands, fake.folder, fake.clock);
  EXPECT_EQ(fake.sound->beeps(), 2);
  ASSERT_EQ(runs.size(), 1u);
  // The refill is in the order chosen, so B leads even though A sorts first.
  EXPECT_EQ(runs[0].line, "arena B A ");
}

// Three robots, ten matches, halted by the arena after the third.
class HaltedMatchSetTest : public MatchSetTest, public ::testing::WithParamInterface<bool> {
 protected:
  void play_ten_halted_after_three() {
    add_files({"ALPHA", "BETA", "GAMMA"});
    // Selection order is BETA, ALPHA, GAMMA; run 2 gives four numbers, and only the first three
    // count, leaving totals of 11, -3 and 3. The fourth string is never used because play halts
    // after run 3.
    scores = {"1 2 3", "10 -5 0 99", "0 7 2", "100 100 100"};
    halt_at = 3;
    choose({"1", "0", "2"});
    type({"n 10"});
    if (GetParam()) type({"f"});
    type({"d"});
    // A single keypress with no newline, consumed by the final table's wait.
    fake.console.type("k");
    set(fake.console, fake.commands, fake.folder, fake.clock);
  }
};

TEST_P(HaltedMatchSetTest, PlaysUntilTheStopFlagAndRanksTheTotals) {
  const bool fast = GetParam();
  play_ten_halted_after_three();
  ASSERT_EQ(runs.size(), 3u);
  for (std::size_t k = 0; k < runs.size(); ++k) {
    EXPECT_EQ(runs[k].line, fast ? "fast BETA ALPHA GAMMA " : "arena BETA ALPHA GAMMA ");
    // Before each run the message file holds the match number and the requested count, for example
    // "2 10".
    EXPECT_EQ(runs[k].message, std::to_string(k + 1) + " 10");
  }
  // BETA 11, ALPHA 4, GAMMA 5: match 3's scores are in.
  EXPECT_EQ(fake.console.screen().dump(), padded("Results from 10 matches.\n\n"
                                                 "   Robot     Score\n"
                                                 "--------     -----\n"
                                                 "    BETA       11\n"
                                                 "   GAMMA       5\n"
                                                 "   ALPHA       4\n"));
  // The final table waits for the key, with the cursor below it.
  EXPECT_EQ(fake.console.read_positions.back(), std::make_pair(1, 8));
  EXPECT_TRUE(fake.console.keyboard_empty());

  std::size_t tables_from = fake.console.output().find("Results after");
  if (fast) {
    // No clear before a run: the arena starts under the sub-menu, then
    // under the last table.
    EXPECT_EQ(row_of(runs[0].screen, 21), std::string(9, ' ') + "Option: d");
    EXPECT_EQ(row_of(runs[1].screen, 1), "Results after 1 matches");
    EXPECT_EQ(row_of(runs[2].screen, 1), "Results after 2 matches");
    // Between matches the tables list robots in selection order, unranked: after match 1 ALPHA's 2
    // sits above GAMMA's 3.
    std::string tables =
        "Results after 1 matches\n"
        "\nRobot         Score\n"
        "-----         -----\n"
        "    BETA         1\n"
        "   ALPHA         2\n"
        "   GAMMA         3\n"
        "Results after 2 matches\n"
        "\nRobot         Score\n"
        "-----         -----\n"
        "    BETA         11\n"
        "   ALPHA         -3\n"
        "   GAMMA         3\n"
        "Results after 3 matches\n"
        "\nRobot         Score\n"
        "-----         -----\n"
        "    BETA         11\n"
        "   ALPHA         4\n"
        "   GAMMA         5\n";
    EXPECT_EQ(fake.console.output().substr(tables_from, tables.size()), tables);
  } else {
    // A clear just before every run, and no tables between matches.
    for (const Run& run : runs) EXPECT_EQ(run.screen, std::string(25, '\n'));
    // Exactly one clear between consecutive runs.
    EXPECT_EQ(runs[1].clears, runs[0].clears + 1);
    EXPECT_EQ(runs[2].clears, runs[1].clears + 1);
    EXPECT_EQ(tables_from, std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(NormalAndFast, HaltedMatchSetTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Fast" : "Normal"; });

TEST_F(MatchSetTest, TheSameRobotTwiceIsTwoRobotsInPlay) {
  add_files({"TANK", "ZAP"});
  // The three slots are TANK, ZAP, TANK; the totals are TANK 4+4=8, ZAP 9-9=0 and TANK 1+1=2.
  scores = {"4 9 1", "4 -9 1"};
  choose({"0", "1", "0"});
  type({"n 2", "f", "d"});
  set(fake.console, fake.commands, fake.folder, fake.clock);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].line, "fast TANK ZAP TANK ");
  // The second run found "2 2": match 2 of 2.
  EXPECT_EQ(runs[1].message, "2 2");
  EXPECT_EQ(row_of(fake.console.cleared_screens().back(), 1), "Results after 2 matches");
  EXPECT_EQ(row_of(fake.console.cleared_screens().back(), 5), "    TANK         8");
  EXPECT_EQ(row_of(fake.console.cleared_screens().back(), 6), "     ZAP         0");
  EXPECT_EQ(row_of(fake.console.cleared_screens().back(), 7), "    TANK         2");
  // The final ranking puts the second TANK (2) above ZAP (0); each slot keeps its own total.
  EXPECT_EQ(fake.console.screen().dump(), padded("Results from 2 matches.\n\n"
                                                 "   Robot     Score\n"
                                                 "--------     -----\n"
                                                 "    TANK       8\n"
                                                 "    TANK       2\n"
                                                 "     ZAP       0\n"));
}

TEST_F(MatchSetTest, ControlBytesInNamesGoToTheArenaButShowAsQuestionMarks) {
  add_files({"\x1b[2J", "B\x07\x01"});
  scores = {"4 9"};
  choose({"0", "1"});
  type({"f", "d"});
  set(fake.console, fake.commands, fake.folder, fake.clock);
  ASSERT_EQ(runs.size(), 1u);
  // Names holding control bytes reach the arena in single quotes, bytes unchanged.
  EXPECT_EQ(runs[0].line, "fast '\x1b[2J' 'B\x07\x01' ");
  // Every character written to the console is printable or a newline; each control byte appears as
  // '?'.
  for (char c : fake.console.output()) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << int(c);
  EXPECT_NE(fake.console.output().find("0: ?[2J"), std::string::npos);
  EXPECT_NE(fake.console.output().find("1: B??"), std::string::npos);
  EXPECT_EQ(row_of(fake.console.cleared_screens().back(), 5), "    ?[2J         4");
  EXPECT_EQ(fake.console.screen().dump(), padded("Results from 1 matches.\n\n"
                                                 "   Robot     Score\n"
                                                 "--------     -----\n"
                                                 "     B??       9\n"
                                                 "    ?[2J       4\n"));
}

TEST_F(MatchSetTest, EqualTotalsKeepTheOrderOfSelectionAndNegativesRankBelowZero) {
  add_files({"A", "B", "C", "D", "E"});
  // Totals are A -1, B 5, C 0, D 5, E -7; B stays ahead of D on equal totals.
  scores = {"-1 5 0 5 -7"};
  choose({"0", "1", "2", "3", "4"});
  type({"d"});
  set(fake.console, fake.commands, fake.folder, fake.clock);
  EXPECT_EQ(fake.console.screen().dump(), padded("Results from 1 matches.\n\n"
                                                 "   Robot     Score\n"
                                                 "--------     -----\n"
                                                 "       B       5\n"
                                                 "       D       5\n"
                                                 "       C       0\n"
                                                 "       A       -1\n"
                                                 "       E       -7\n"));
}

TEST(RankByTotal, HighestFirstEqualsInTheirOrderSignedCompare) {
  std::vector<std::string> names = {"a", "b", "c", "d", "e"};
  // Extreme totals check that the comparison is signed: INT16_MIN must rank last.
  std::vector<std::int16_t> totals = {INT16_MIN, 0, INT16_MAX, 0, -1};
  rank_by_total(names, totals);
  // b and d both hold 0 and keep their input order.
  EXPECT_EQ(names, (std::vector<std::string>{"c", "b", "d", "e", "a"}));
  EXPECT_EQ(totals, (std::vector<std::int16_t>{INT16_MAX, 0, 0, -1, INT16_MIN}));
  // Fully reversed input needs every pass.
  names = {"e", "d", "c", "b", "a"};
  totals = {1, 2, 3, 4, 5};
  rank_by_total(names, totals);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST_F(MatchSetTest, ARunThatCannotStartReadsNothingAndPlayGoesOn) {
  add_files({"A", "B"});
  // An old score file and a message file that would halt play if read.
  dir.put(kScoreFile, "50 60");
  fake.commands.on_command = [this](const std::string& line) {
    runs.push_back({line, dir.get(kMessageFile).value_or(""), 0, ""});
    return kCommandNotStarted;
  };
  choose({"0", "1"});
  type({"n 3", "f", "d"});
  set(fake.console, fake.commands, fake.folder, fake.clock);
  ASSERT_EQ(runs.size(), 3u);
  // The message file is still written for match 3 of 3, even after two failed runs.
  EXPECT_EQ(runs[2].message, "3 3");
  // No per-match table: the failure texts stay on the screen together.
  const std::string& last = fake.console.cleared_screens().back();
  // Fast mode clears nothing here, so the three failure lines stack on rows 22 to 24, below the
  // prompt.
  EXPECT_EQ(row_of(last, 21), std::string(9, ' ') + "Option: d");
  for (int row = 22; row <= 24; ++row) {
    EXPECT_EQ(row_of(last, row), "Could not run arena.exe or fast.exe") << row;
  }
  EXPECT_EQ(fake.console.output().find("Results after"), std::string::npos);
  // No score was read, so both totals stay 0 and equal totals keep their selection order.
  EXPECT_EQ(fake.console.screen().dump(), padded("Results from 3 matches.\n\n"
                                                 "   Robot     Score\n"
                                                 "--------     -----\n"
                                                 "       A       0\n"
                                                 "       B       0\n"));
}

TEST_F(MatchSetTest, MissingExchangeFilesDoNotEndPlay) {
  add_files({"A", "B"});
  fake.commands.on_command = [this](const std::string& line) {
    runs.push_back({line, "", 0, ""});
    return kCommandRan;
  };
  // Refused reads make score and message file access fail, yet both matches are still played.
  fake.folder.refuse_read.insert(kScoreFile);
  fake.folder.refuse_read.insert(kMessageFile);
  choose({"0", "1"});
  type({"n 2", "f", "d"});
  set(fake.console, fake.commands, fake.folder, fake.clock);
  ASSERT_EQ(runs.size(), 2u);
  // Each failing run still gets its table, which clears away its texts.
  const auto& screens = fake.console.cleared_screens();
  ASSERT_GE(screens.size(), 2u);
  EXPECT_EQ(row_of(screens[screens.size() - 2], 1), "Results after 1 matches");
  // The two error texts appear on the per-match table, below the robots on rows 5 and 6.
  EXPECT_EQ(row_of(screens[screens.size() - 2], 7), "Error getting scores");
  EXPECT_EQ(row_of(screens[screens.size() - 2], 8), "Error opening message");
  EXPECT_EQ(row_of(screens.back(), 1), "Results after 2 matches");
  // With scores unreadable, the final table shows a total of 0.
  EXPECT_EQ(row_of(fake.console.screen().dump(), 5), "       A       0");
}

TEST_F(MatchSetTest, NormalModeFailureTextsAreClearedByTheNextRun) {
  add_files({"A", "B"});
  // A failed write of the message file is reported before each run's clear.
  fake.folder.refuse_write.insert(kMessageFile);
  fake.commands.on_command = [this](const std::string& line) {
    runs.push_back({line, "", fake.console.cleared_screens().size(), fake.console.screen().dump()});
    return runs.size() == 1 ? kCommandNotStarted : kCommandRan;
  };
  choose({"0", "1"});
  type({"n 2", "d"});
  set(fake.console, fake.commands, fake.folder, fake.clock);
  ASSERT_EQ(runs.size(), 2u);
  // The message file could not be written before either clear.
  EXPECT_EQ(row_of(fake.console.cleared_screens()[runs[0].clears - 1], 22),
            "Error opening message");
  EXPECT_EQ(runs[0].screen, std::string(25, '\n'));
  // The "could not run" text from run 1 is still on screen at row 1 when run 2's clear happens,
  // with run 2's write error below it on row 2.
  EXPECT_EQ(row_of(fake.console.cleared_screens()[runs[1].clears - 1], 1),
            "Could not run arena.exe or fast.exe");
  EXPECT_EQ(row_of(fake.console.cleared_screens()[runs[1].clears - 1], 2), "Error opening message");
}

}  // namespace
}  // namespace gearfray
