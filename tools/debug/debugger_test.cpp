// The debugger's stepping and its view, in-process, on small compiled robots.
#include "tools/debug/debugger.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "robots/test_support.h"

namespace gearfray::debug {
namespace {

using robots::testing::build;
using robots::testing::global_cell;

// The lambda captures the text by value, so it outlives the caller's argument. Any file name other
// than TEST.RBC gets nullopt, the same as a source the debugger cannot find.
SourceReader reader_for(std::string source) {
  return [source](const std::string& file) -> std::optional<std::string> {
    if (file == "TEST.RBC") return source;
    return std::nullopt;
  };
}

// The size test comes first so the compare offset cannot underflow: text "ab" with end "xab" is
// false without calling compare.
bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Matches a substring anywhere in any row, so expectations such as "in main" need not be a whole
// row.
bool shows(const std::vector<std::string>& rows, const std::string& text) {
  return std::any_of(rows.begin(), rows.end(),
                     [&](const std::string& row) { return row.find(text) != std::string::npos; });
}

// Steps until the next instruction comes from a line ending in `text`;
// false after a bounded number of steps.
bool step_to(Debugger& debugger, const std::string& text) {
  // Checking before stepping means a line that is already next is returned without running it. The
  // 100-step bound turns a line that never comes into a failed assert instead of a hang.
  for (int i = 0; i < 100; ++i) {
    if (ends_with(debugger.current_line(), text)) return true;
    debugger.step();
  }
  return false;
}

const char* kTwoAssignments =
    "var a;\n"
    "var b;\n"
    "func main() {\n"
    "    a = 1;\n"
    "    b = 2;\n"
    "    while true { wait(3); }\n"
    "}\n";

TEST(Debugger, StepsThroughSourceLinesAndShowsVariables) {
  auto program = build(kTwoAssignments);
  ASSERT_TRUE(program);
  Debugger debugger(program, reader_for(kTwoAssignments));

  ASSERT_TRUE(step_to(debugger, "a = 1;"));
  EXPECT_EQ(debugger.current_line(), "TEST.RBC line 4:     a = 1;");
  EXPECT_EQ(debugger.robot().global(global_cell(*program, "a")), 0);

  ASSERT_TRUE(step_to(debugger, "b = 2;"));
  EXPECT_EQ(debugger.robot().global(global_cell(*program, "a")), 1);
  EXPECT_EQ(debugger.robot().global(global_cell(*program, "b")), 0);
  std::vector<std::string> rows = debugger.view("keys");
  // The next line is marked with ">" before its number, while the line above it is listed with no
  // mark.
  EXPECT_TRUE(shows(rows, ">    5      b = 2;")) << ::testing::PrintToString(rows);
  EXPECT_TRUE(shows(rows, "     4      a = 1;"));
  EXPECT_TRUE(shows(rows, "  a = 1"));
  EXPECT_TRUE(shows(rows, "  b = 0"));
  EXPECT_TRUE(shows(rows, "in main"));
  // The keys argument comes back unchanged as the bottom row.
  EXPECT_EQ(rows.back(), "keys");
  EXPECT_LE(rows.size(), static_cast<std::size_t>(kScreenRows));
  for (const std::string& row : rows) EXPECT_LE(row.size(), static_cast<std::size_t>(kScreenColumns));

  // Both steps ran in the first tick.
  EXPECT_EQ(debugger.field().ticks(), 0);
  EXPECT_GT(debugger.used_this_tick(), 0u);
}

TEST(Debugger, TickRunsTheRestOfTheBudgetAndAWaitEndsIt) {
  // The 5000-pass loop keeps the robot running through more than two ticks, so each tick below
  // spends its whole budget.
  auto program = build(
      "var n;\n"
      "func main() {\n"
      "    while n < 5000 { n = n + 1; }\n"
      "    wait(3);\n"
      "}\n");
  ASSERT_TRUE(program);
  Debugger debugger(program, reader_for(""));
  for (int i = 0; i < 3; ++i) debugger.step();
  // Each step runs exactly one instruction, and each one is counted in the current tick.
  EXPECT_EQ(debugger.used_this_tick(), 3u);
  debugger.tick();
  // tick() finishes the begun tick rather than running a fresh one. The three stepped instructions
  // plus the rest add up to exactly one budget, and the counter resets to 0.
  EXPECT_EQ(debugger.field().ticks(), 1);
  EXPECT_EQ(debugger.used_this_tick(), 0u);
  EXPECT_EQ(debugger.robot().instructions_executed(),
            static_cast<std::uint64_t>(robots::kInstructionsPerTick));
  debugger.tick();
  EXPECT_EQ(debugger.robot().instructions_executed(),
            2u * static_cast<std::uint64_t>(robots::kInstructionsPerTick));

  // Run to the wait: the tick ends there, and each step of a waiting robot
  // passes a whole tick.
  while (debugger.robot().state() == robots::RobotState::kRunning) debugger.tick();
  ASSERT_EQ(debugger.robot().state(), robots::RobotState::kWaiting);
  // The wait ended the tick early, so nothing is yet counted for the next one.
  EXPECT_EQ(debugger.used_this_tick(), 0u);
  const robots::Cell waited_from = debugger.field().ticks();
  debugger.step();
  EXPECT_EQ(debugger.field().ticks(), waited_from + 1);

  // After the wait main() returns: the robot halts and stepping does nothing.
  for (int i = 0; i < 10 && debugger.can_run(); ++i) debugger.step();
  EXPECT_EQ(debugger.robot().state(), robots::RobotState::kHalted);
  const robots::Cell halted_at = debugger.field().ticks();
  // On a halted robot, both step and tick must leave the field's tick count where it was.
  debugger.step();
  debugger.tick();
  EXPECT_EQ(debugger.field().ticks(), halted_at);
  EXPECT_TRUE(shows(debugger.view(""), "halted"));
}

TEST(Debugger, ViewShowsTheRobotsStateArraysAndAMissingSource) {
  auto program = build(
      "var list[3];\n"
      "func main() {\n"
      "    list[1] = 7;\n"
      "    drive(90, 40);\n"
      "    fire(0, 500);\n"
      "    while true { wait(1); }\n"
      "}\n");
  ASSERT_TRUE(program);
  // This reader finds no file at all, so the view falls back to the missing-source text.
  Debugger debugger(program, [](const std::string&) { return std::optional<std::string>(); });
  for (int i = 0; i < 5; ++i) debugger.tick();
  std::vector<std::string> rows = debugger.view("");
  EXPECT_TRUE(shows(rows, "(source file not found)")) << ::testing::PrintToString(rows);
  // All three cells are listed in index order, with the 7 at index 1.
  EXPECT_TRUE(shows(rows, "  list[3] = 0 7 0")) << ::testing::PrintToString(rows);
  EXPECT_TRUE(shows(rows, "tick 5"));
  EXPECT_TRUE(shows(rows, "heading 90  speed 40"));
  EXPECT_TRUE(shows(rows, "shells fired 1, in the air 1"));
  EXPECT_TRUE(shows(rows, "time 5"));
  // The target's expected place is its start at kTargetX, kTargetY; a still target has not moved
  // and took no damage.
  EXPECT_TRUE(shows(rows, "Target  x 750  y 500  damage 0"));
}

TEST(Debugger, AFaultIsShownAndStopsTheRobot) {
  auto program = build(
      "var list[2];\n"
      "var i = 5;\n"
      "func main() { list[i] = 1; }\n");
  ASSERT_TRUE(program);
  Debugger debugger(program, reader_for(""));
  debugger.tick();
  EXPECT_EQ(debugger.robot().state(), robots::RobotState::kFaulted);
  EXPECT_FALSE(debugger.can_run());
  EXPECT_TRUE(shows(debugger.view(""), "Fault: array index 5"));
}

TEST(Debugger, ShowsWhatTheRobotPrintedNewestLast) {
  auto program = build(
      "func main() {\n"
      "    print(scan(0, 5));\n"
      "    print(target_id());\n"
      "    wait(1);\n"
      "    print(-42);\n"
      "    while true { wait(1); }\n"
      "}\n");
  ASSERT_TRUE(program);
  Debugger debugger(program, reader_for(""));
  // Before anything has run, the printed list says so instead of being empty.
  EXPECT_TRUE(shows(debugger.view(""), "Printed nothing yet"));
  // The two prints before wait(1) both land in tick 0, and -42 lands after the wait in tick 1.
  for (int i = 0; i < 3; ++i) debugger.tick();
  // The target stands 500 units east; it is robot 2 of the practice field.
  EXPECT_TRUE(shows(debugger.view(""), "Printed  500 (tick 0)  2 (tick 0)  -42 (tick 1)"))
      << ::testing::PrintToString(debugger.view(""));
}

// Stepping spends the tick as a match does: a scan that does not fit in
// what is left of the tick's budget begins the next tick.
TEST(Debugger, AScanThatDoesNotFitWaitsForTheNextTick) {
  // The loop does nothing but scan, so the budget runs out in the middle of a run of scans.
  auto program = build("func main() {\n    while true { scan(0, 10); }\n}\n");
  ASSERT_TRUE(program);
  Debugger debugger(program, reader_for(""));
  while (debugger.field().ticks() == 0) {
    debugger.step();
    // A step never charges more than the tick's budget, even across a costly instruction.
    ASSERT_LE(debugger.used_this_tick(), static_cast<std::uint32_t>(robots::kInstructionsPerTick));
  }
  EXPECT_EQ(debugger.robot().next_cost(), static_cast<std::uint32_t>(robots::kScanCost));
  // The tick ended with less than a full budget used, but more than the budget minus kScanCost. So
  // what was left was too little for the scan, and it was deferred.
  EXPECT_LT(debugger.robot().instructions_executed(),
            static_cast<std::uint64_t>(robots::kInstructionsPerTick));
  EXPECT_GT(debugger.robot().instructions_executed(),
            static_cast<std::uint64_t>(robots::kInstructionsPerTick - robots::kScanCost));
  debugger.step();
  // The first step of the new tick runs that deferred scan, charging its whole cost.
  EXPECT_EQ(debugger.used_this_tick(), static_cast<std::uint32_t>(robots::kScanCost));
}

}  // namespace
}  // namespace gearfray::debug
