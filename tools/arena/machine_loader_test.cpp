/*
 * Tests that compiled robot programs load and run through machine_loader. The same seed plays the
 * same match and report twice, and broken, foreign or missing .rac files are each refused with a
 * report line while the rest still play. Names find files in any letter case and may repeat. A
 * run-time fault stops a program and shows its reason in the side panel, and a program's drive
 * call moves its body. Each test works in a fresh scratch directory that holds the compiled files
 * and the .dat files a run reads and writes.
 */
#include "tools/arena/machine_loader.h"

#include <gtest/gtest.h>

#include "tools/arena/screen.h"
#include "tools/arena/test_support.h"

namespace gearfray::arena {
namespace {

using testing_support::compile_robot;
using testing_support::compile_samples;
using testing_support::ScratchDirectory;
using testing_support::ScriptedKeys;

// One fixed seed for every run, so a second run with the same names must replay the first match
// exactly.
constexpr SeedChoice kSeed{20261216, true, {}};

class CompiledRobots : public testing::Test {
 protected:
  // The false argument plays in fast mode, and the empty writer throws away anything meant for the
  // screen.
  RunOutcome fast(const std::vector<std::string>& names) {
    return run(names, machine_loader(), kSeed, false, keys, [](std::string_view) {});
  }
  ScratchDirectory dir;
  ScriptedKeys keys;
};

TEST_F(CompiledRobots, TheSampleRobotsPlayTheSameMatchForTheSameSeed) {
  compile_samples();
  std::vector<std::string> names(std::begin(testing_support::kSampleRobots),
                                 std::end(testing_support::kSampleRobots));
  // "4 9" makes this match 4 of 9, which the report line repeats back.
  dir.put("message.dat", "4 9");
  RunOutcome first = fast(names);
  ASSERT_EQ(first.report.size(), 1u) << first.report[0];
  EXPECT_EQ(first.report[0].rfind("Match 4 of 9, seed 20261216, ", 0), 0u) << first.report[0];
  std::vector<int> sorted = first.scores;
  // Sorting puts the best score last, whichever place earned it.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted.back(), 4) << first.report[0] << ": somebody outlives all the others";
  EXPECT_EQ(dir.get("message.dat"), "0\n");

  // The first run rewrote message.dat to 0, so it is put back for the second run to print the same
  // match number.
  dir.put("message.dat", "4 9");
  RunOutcome again = fast(names);
  EXPECT_EQ(again.report, first.report);
  // The scores repeat too, written in the form score_text gives them.
  EXPECT_EQ(dir.get("score.dat"), score_text(first.scores));
}

TEST_F(CompiledRobots, TruncatedForeignAndMissingFilesAreRefused) {
  compile_samples();
  std::string tracker = dir.get("TRACKER.rac").value();
  // HALF starts as a valid file but stops halfway, TEXT is plain text, and NOBODY has no file at
  // all.
  dir.put("HALF.rac", tracker.substr(0, tracker.size() / 2));
  dir.put("TEXT.rac", "this is not a robot\n");
  RunOutcome outcome = fast({"TRACKER", "HALF", "TEXT", "NOBODY", "SITTER"});
  // Refused entrants keep their place in score.dat with 0, and only TRACKER and SITTER play.
  EXPECT_EQ(dir.get("score.dat"), "1 0 0 0 0\n");
  // One line for each of the three refusals, then the outcome line; HALF and TEXT name their file
  // right after the robot's name.
  ASSERT_EQ(outcome.report.size(), 4u);
  EXPECT_EQ(outcome.report[0].rfind("HALF: HALF.rac: ", 0), 0u) << outcome.report[0];
  EXPECT_EQ(outcome.report[1].rfind("TEXT: TEXT.rac: ", 0), 0u) << outcome.report[1];
  EXPECT_EQ(outcome.report[2].rfind("NOBODY: ", 0), 0u) << outcome.report[2];
  EXPECT_NE(outcome.report[2].find("NOBODY.rac"), std::string::npos) << outcome.report[2];
}

TEST_F(CompiledRobots, FoundInAnotherLetterCaseAndTwiceOver) {
  compile_samples();
  std::filesystem::rename("SITTER.rac", "sitter.RAC");
  // "Tracker" and "TRACKER" load the same file as two entrants.
  RunOutcome outcome = fast({"sitter", "Tracker", "TRACKER"});
  EXPECT_EQ(outcome.report.size(), 1u) << outcome.report[0];
  EXPECT_EQ(outcome.scores[0], 0) << "the sitting target goes first";
}

TEST_F(CompiledRobots, AFaultIsShownWithItsReason) {
  compile_robot("BAD", "var cells[10];\nfunc main() {\n    var i = 12;\n    cells[i] = 1;\n}\n");
  compile_robot("IDLE", "func main() {\n}\n");
  MatchSetup setup = prepare({"BAD", "IDLE"}, machine_loader(), 1);
  Match match(std::move(setup.entrants), setup.seed, 5);
  while (!match.over()) match.tick();
  const RobotController& bad = *match.entrant(0).controller;
  EXPECT_EQ(bad.state(), ProgramState::kFaulted);
  EXPECT_NE(bad.fault().find("BAD.RBC line 4"), std::string::npos) << bad.fault();
  EXPECT_EQ(match.entrant(1).controller->state(), ProgramState::kEnded);

  const Layout layout = layout_for({kScreenColumns, kScreenRows}, 2);
  Frame frame = compose(match, View{}, layout);
  std::string panel;
  // The panel is the part of each row from panel_column onward (1-based, hence the -1); rows 4 to
  // 11 are searched for both programs' states.
  for (int row = 4; row <= 11; ++row) {
    panel += frame.row_text(row).substr(static_cast<std::size_t>(layout.panel_column - 1)) + "\n";
  }
  EXPECT_NE(panel.find("program fault:"), std::string::npos) << panel;
  EXPECT_NE(panel.find("program ended"), std::string::npos) << panel;
  // Only a prefix of the fault is sought, so the check does not depend on how much of the text the
  // panel fits.
  EXPECT_NE(panel.find(bad.fault().substr(0, 20)), std::string::npos) << panel;
}

TEST_F(CompiledRobots, ProgramsDriveTheirBodies) {
  // NORTH drives at heading 90 and speed 100, then only waits; STILL only waits.
  compile_robot("NORTH", "func main() {\n    drive(90, 100);\n    while true {\n        wait(1);\n    }\n}\n");
  compile_robot("STILL", "func main() {\n    while true {\n        wait(1);\n    }\n}\n");
  MatchSetup setup = prepare({"NORTH", "STILL"}, machine_loader(), 3);
  Match match(std::move(setup.entrants), setup.seed, 20);
  std::int64_t y = match.body(0)->at.y;
  Point still = match.body(1)->at;
  while (!match.over()) match.tick();
  EXPECT_EQ(match.body(0)->heading, 90);
  // Over 20 ticks NORTH gains more than 50 units of y; kSubunits converts units to body
  // coordinates.
  EXPECT_GT(match.body(0)->at.y, y + 50 * kSubunits);
  EXPECT_EQ(match.body(1)->at.x, still.x);
  EXPECT_EQ(match.body(1)->at.y, still.y);
}

}  // namespace
}  // namespace gearfray::arena
