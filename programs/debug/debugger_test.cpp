// The debugger's stepping and its view, in-process, on small compiled robots.
#include "programs/debug/debugger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "programs/debug/call_stack.h"
#include "programs/debug/layout.h"

#include "lang/test_support.h"

namespace gearfray::debug {
namespace {

using robots::testing::build;
using robots::testing::global_cell;

// A reader that knows only TEST.RBC, the file name the test robots compile under, and finds
// nothing for any other name.
SourceReader reader_for(std::string source) {
  return [source](const std::string& file) -> std::optional<std::string> {
    if (file == "TEST.RBC") return source;
    return std::nullopt;
  };
}

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether any row of the screen holds `text` anywhere in it.
bool shows(const std::vector<std::string>& rows, const std::string& text) {
  return std::any_of(rows.begin(), rows.end(),
                     [&](const std::string& row) { return row.find(text) != std::string::npos; });
}

// Steps until the next instruction comes from a line ending in `text`;
// false after a bounded number of steps.
bool step_to(Debugger& debugger, const std::string& text) {
  // The 100-step bound turns a line that is never reached into a failed assertion instead of an
  // endless loop.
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

  // Standing on a line means its instructions have not run yet, so a is still 0 here and becomes 1
  // only once the cursor reaches b = 2.
  ASSERT_TRUE(step_to(debugger, "a = 1;"));
  EXPECT_EQ(debugger.current_line(), "TEST.RBC line 4:     a = 1;");
  EXPECT_EQ(debugger.robot().global(global_cell(*program, "a")), 0);

  ASSERT_TRUE(step_to(debugger, "b = 2;"));
  EXPECT_EQ(debugger.robot().global(global_cell(*program, "a")), 1);
  EXPECT_EQ(debugger.robot().global(global_cell(*program, "b")), 0);
  std::vector<std::string> rows = debugger.view("keys");
  // '>' marks the next instruction's line, with its number in brackets; the other source lines
  // carry their number unmarked.
  EXPECT_TRUE(shows(rows, "> [   5]     b = 2;")) << ::testing::PrintToString(rows);
  EXPECT_TRUE(shows(rows, "      4      a = 1;"));
  EXPECT_TRUE(shows(rows, "  a = 1"));
  EXPECT_TRUE(shows(rows, "  b = 0"));
  EXPECT_TRUE(shows(rows, "in main"));
  // The keys given to view() come back as the last row.
  EXPECT_EQ(rows.back(), "keys");
  EXPECT_LE(rows.size(), static_cast<std::size_t>(kScreenRows));
  for (const std::string& row : rows) EXPECT_LE(row.size(), static_cast<std::size_t>(kScreenColumns));

  // Both steps ran in the first tick.
  EXPECT_EQ(debugger.field().ticks(), 0);
  EXPECT_GT(debugger.used_this_tick(), 0u);
}

TEST(Debugger, TickRunsTheRestOfTheBudgetAndAWaitEndsIt) {
  // Counting to 5000 takes more than two ticks of instructions, so the first two tick() calls each
  // spend a whole budget.
  auto program = build(
      "var n;\n"
      "func main() {\n"
      "    while n < 5000 { n = n + 1; }\n"
      "    wait(3);\n"
      "}\n");
  ASSERT_TRUE(program);
  Debugger debugger(program, reader_for(""));
  for (int i = 0; i < 3; ++i) debugger.step();
  EXPECT_EQ(debugger.used_this_tick(), 3u);
  // After three steps, tick() runs the remaining budget, so one tick's worth is executed in total
  // and used_ starts again at 0.
  debugger.tick();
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
  // wait(3) ended the tick, so nothing of the next one is spent yet.
  ASSERT_EQ(debugger.robot().state(), robots::RobotState::kWaiting);
  EXPECT_EQ(debugger.used_this_tick(), 0u);
  const robots::Cell waited_from = debugger.field().ticks();
  debugger.step();
  EXPECT_EQ(debugger.field().ticks(), waited_from + 1);

  // After the wait main() returns: the robot halts and stepping does nothing.
  for (int i = 0; i < 10 && debugger.can_run(); ++i) debugger.step();
  EXPECT_EQ(debugger.robot().state(), robots::RobotState::kHalted);
  const robots::Cell halted_at = debugger.field().ticks();
  debugger.step();
  debugger.tick();
  // A halted robot neither steps nor ticks, so the field's clock stays put.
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
  // A reader that finds no file at all, so the source pane can only say so.
  Debugger debugger(program, [](const std::string&) { return std::optional<std::string>(); });
  // Five ticks are enough for list[1] = 7, the drive order and the shot to have run; the rows then
  // show the still target, the clock at 5 and one shell in the air.
  for (int i = 0; i < 5; ++i) debugger.tick();
  std::vector<std::string> rows = debugger.view("");
  EXPECT_TRUE(shows(rows, "(source file not found)")) << ::testing::PrintToString(rows);
  EXPECT_TRUE(shows(rows, "  list[3] = 0 7 0")) << ::testing::PrintToString(rows);
  EXPECT_TRUE(shows(rows, "the target that stands still"));
  EXPECT_TRUE(shows(rows, "tick 5"));
  EXPECT_TRUE(shows(rows, "heading 90  speed 40"));
  EXPECT_TRUE(shows(rows, "shells fired 1, in the air 1"));
  EXPECT_TRUE(shows(rows, "time 5"));
  EXPECT_TRUE(shows(rows, "Target  x 750  y 500  damage 0"));
}

TEST(Debugger, AFaultIsShownAndStopsTheRobot) {
  auto program = build(
      "var list[2];\n"
      "var i = 5;\n"
      "func main() { list[i] = 1; }\n");
  ASSERT_TRUE(program);
  // i = 5 indexes a two-element array, so the first tick faults and the robot cannot run on.
  Debugger debugger(program, reader_for(""));
  debugger.tick();
  EXPECT_EQ(debugger.robot().state(), robots::RobotState::kFaulted);
  EXPECT_FALSE(debugger.can_run());
  EXPECT_TRUE(shows(debugger.view(""), "Fault: array index 5"));
}

// True when every byte of every row lies between space and '~'.
bool all_printable(const std::vector<std::string>& rows) {
  return std::all_of(rows.begin(), rows.end(), [](const std::string& row) {
    return std::all_of(row.begin(), row.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
  });
}

// Names and source text come from files that anyone may have written: no
// byte of them reaches the terminal unless it is printable.
TEST(Debugger, ShowsUnprintableBytesOfNamesAndSourceAsQuestionMarks) {
  const std::string source =
      "var a;\n"
      "func main() {\n"
      "    a = 1; // \x1b]0;owned\x07\x1b[2J\xc3\xa9\n"
      "    while true { wait(1); }\n"
      "}\n";
  auto built = build(source);
  ASSERT_TRUE(built);
  // A mutable copy of the built program, so that its robot, file, global and function names can be
  // given unprintable bytes.
  auto program = std::make_shared<robots::Program>(*built);
  program->robot_name = "T\x1b[31m";
  program->files[0] = "\x9b" "2J.RBC";
  program->globals[0].name = "a\r\x1b[H";
  for (robots::Function& f : program->functions) f.name += "\x07";
  Debugger debugger(program, [&](const std::string& file) -> std::optional<std::string> {
    if (file == program->files[0]) return source;
    return std::nullopt;
  });
  ASSERT_TRUE(step_to(debugger, "[2J??"));
  const std::vector<std::string> rows = debugger.view("keys");
  EXPECT_TRUE(all_printable(rows)) << ::testing::PrintToString(rows);
  EXPECT_TRUE(all_printable({debugger.current_line()})) << debugger.current_line();
  EXPECT_TRUE(shows(rows, "Debugging T?[31m")) << ::testing::PrintToString(rows);
  EXPECT_TRUE(shows(rows, "?2J.RBC line 3")) << ::testing::PrintToString(rows);
  EXPECT_TRUE(shows(rows, "a = 1; // ?]0;owned??[2J??")) << ::testing::PrintToString(rows);
  // The global a, renamed with a carriage return and an escape sequence, shows each of those bytes
  // as '?'.
  EXPECT_TRUE(shows(rows, "  a??[H = 0")) << ::testing::PrintToString(rows);
  EXPECT_TRUE(shows(rows, "in main?")) << ::testing::PrintToString(rows);
}

// A line table of a damaged file may name any line: the view stays a
// screen of rows around it.
TEST(Debugger, AnyLineNumberGivesOneScreen) {
  auto built = build(kTwoAssignments);
  ASSERT_TRUE(built);
  // Every entry of the line table is set to 0, to values around 2^31, or to the top of the
  // unsigned range.
  for (const std::uint32_t line : {0u, 2147483645u, 2147483647u, 2147483648u, 4294967295u}) {
    auto program = std::make_shared<robots::Program>(*built);
    for (robots::LineEntry& entry : program->lines) entry.line = line;
    Debugger debugger(program, reader_for(kTwoAssignments));
    const std::vector<std::string> rows = debugger.view("keys");
    // The view has exactly kScreenRows rows, whatever the line.
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(kScreenRows)) << line;
    // The source pane is narrow: the place is told in full by current_line.
    EXPECT_TRUE(shows(rows, "Next instruction")) << line;
    // No source text follows, since each of these lines is 0 or past the end of the seven-line
    // file.
    EXPECT_EQ(debugger.current_line(), "TEST.RBC line " + std::to_string(line)) << line;
  }
}

TEST(Debugger, ShowsWhatTheRobotPrintedNewestLast) {
  // wait(1) ends tick 0, so the scan's result and target_id() are printed in tick 0 and -42 in
  // tick 1.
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
  // Before any tick, the printed pane says that nothing has been printed.
  EXPECT_TRUE(shows(debugger.view(""), "Printed nothing yet"));
  for (int i = 0; i < 3; ++i) debugger.tick();
  // The target stands 500 units east; it is robot 2 of the practice field.
  const std::vector<std::string> rows = debugger.view("");
  const auto row_of = [&](const std::string& text) {
    return std::find_if(rows.begin(), rows.end(),
                        [&](const std::string& row) { return row.find(text) != std::string::npos; }) -
           rows.begin();
  };
  EXPECT_TRUE(shows(rows, "Printed 3 values, newest last:")) << ::testing::PrintToString(rows);
  // Rows run oldest first: the scan's 500 and the target's id 2 in tick 0, then -42.
  EXPECT_LT(row_of("tick 0: 500"), row_of("tick 0: 2"));
  EXPECT_LT(row_of("tick 0: 2"), row_of("tick 1: -42"));
  // row_of gives rows.size() for a text it does not find, so this checks that the newest value is
  // on screen at all.
  EXPECT_LT(row_of("tick 1: -42"), static_cast<std::ptrdiff_t>(rows.size()));
}

// The senses of the third edition have a row of their own, and the
// robot's memory between matches shows under the globals, the slots that
// hold something, as the robot changes them.
TEST(Debugger, ShowsTheSensesAndTheMemorySlots) {
  // With slot 3 at 17, keep(5, kept(3) * 2) stores 34 in slot 5, and keep(63, -1) fills slot 63.
  auto program = build("func main() {\n    keep(5, kept(3) * 2);\n    keep(63, -1);\n    while true { wait(1); }\n}\n");
  ASSERT_TRUE(program);
  auto memory = std::make_shared<robots::RobotMemory>();
  memory->slots[3] = 17;
  // The context makes this match 2 of 4; the memory is shared with the test, so slot 3 can be set
  // before the robot runs.
  Debugger debugger(program, reader_for(""), {}, robots::MatchContext{2, 4, memory});
  std::vector<std::string> rows = debugger.view("keys");
  EXPECT_TRUE(shows(rows, "Senses  heard -  pinged -  reload 0  last shell -  died -"))
      << ::testing::PrintToString(rows);
  EXPECT_TRUE(shows(rows, "Memory (match 2 of 4):")) << ::testing::PrintToString(rows);
  // Before the first tick only slot 3 holds something; after it, slots 5 and 63 join, listed in
  // slot order.
  EXPECT_TRUE(shows(rows, "  [3] 17")) << ::testing::PrintToString(rows);
  debugger.tick();
  rows = debugger.view("keys");
  EXPECT_TRUE(shows(rows, "  [3] 17 [5] 34 [63] -1")) << ::testing::PrintToString(rows);
}

TEST(Debugger, ShowsEachSenseAsTheRobotWouldReadIt) {
  // What the view makes of the senses, from every one "never" to all set.
  EXPECT_EQ(sense_row(ShownSenses{}), "Senses  heard -  pinged -  reload 0  last shell -  died -");
  // Fields in order: heard 90 at tick 12, pinged 270 at tick 40, reload 7, shell damage 0 at tick
  // 33, died 4 at tick 50; the damage of 0 with tick 33 set shows as "did 0".
  EXPECT_EQ(sense_row(ShownSenses{90, 12, 270, 40, 7, 0, 33, 4, 50}),
            "Senses  heard 90 at tick 12  pinged 270 at tick 40  reload 7  last shell did 0 at "
            "tick 33  died 4 at tick 50");
}

// The practice field plays by the rules edition the debugger is given
// (GEARFRAY_RULES): at full speed the third edition's robot turns, the
// second edition's keeps its heading until it slows to 50.
TEST(Debugger, ThePracticeFieldPlaysByTheEditionItIsGiven) {
  const char* source =
      "func main() {\n    drive(0, 100);\n    wait(12);\n    drive(90, 100);\n"
      "    while true { wait(1); }\n}\n";
  auto program = build(source);
  ASSERT_TRUE(program);
  // Each edition is paired with whether the robot should face 90 after 30 ticks; it asks for the
  // turn only after wait(12), once it is at speed.
  for (const auto& [edition, turned] : {std::pair{robots::kRulesEditionSecond, false}, std::pair{3, true}}) {
    SCOPED_TRACE("edition " + std::to_string(edition));
    Debugger debugger(program, reader_for(source), {}, {}, edition);
    for (int tick = 0; tick < 30; ++tick) debugger.tick();
    ASSERT_EQ(debugger.field().wanted_heading(), 90) << "the robot asked for the turn";
    // Both editions keep the speed at kMaxSpeed; only the heading differs.
    EXPECT_EQ(debugger.field().world().robot(debugger.field().robot_index()).speed, robots::kMaxSpeed);
    EXPECT_EQ(debugger.field().world().robot(debugger.field().robot_index()).heading, turned ? 90 : 0);
  }
}

// Stepping spends the tick as a match does: a scan that does not fit in
// what is left of the tick's budget begins the next tick.
TEST(Debugger, AScanThatDoesNotFitWaitsForTheNextTick) {
  // An endless loop of width-10 scans, so tick 0 ends on a scan that does not fit.
  auto program = build("func main() {\n    while true { scan(0, 10); }\n}\n");
  ASSERT_TRUE(program);
  Debugger debugger(program, reader_for(""));
  while (debugger.field().ticks() == 0) {
    debugger.step();
    // No step may spend past the tick's budget.
    ASSERT_LE(debugger.used_this_tick(), static_cast<std::uint32_t>(robots::kInstructionsPerTick));
  }
  // A scan of width 10 costs 120.
  const std::uint32_t cost = static_cast<std::uint32_t>(robots::scan_cost(10));
  // The scan is still next: tick 0 ended with more than budget minus 120 but fewer than budget
  // instructions run, too few left for it.
  EXPECT_EQ(debugger.robot().next_cost(), cost);
  EXPECT_LT(debugger.robot().instructions_executed(),
            static_cast<std::uint64_t>(robots::kInstructionsPerTick));
  EXPECT_GT(debugger.robot().instructions_executed(),
            static_cast<std::uint64_t>(robots::kInstructionsPerTick - cost));
  debugger.step();
  // In the new tick the scan runs first and spends its whole cost.
  EXPECT_EQ(debugger.used_this_tick(), cost);
}

// A sample robot compiled from its files, with a reader for its sources.
struct Sample {
  std::shared_ptr<const robots::Program> program;
  std::map<std::string, std::string> files;
  SourceReader reader() const {
    // The lambda keeps its own copy of the files, so the reader still works after the Sample is
    // gone.
    return [files = files](const std::string& file) -> std::optional<std::string> {
      const auto found = files.find(file);
      if (found == files.end()) return std::nullopt;
      return found->second;
    };
  }
  // The line of `file` that holds `text`.
  std::uint32_t line_of(const std::string& file, const std::string& text) const {
    // Lines count from 1; a text that is not found fails the test and gives 0.
    std::istringstream in(files.at(file));
    std::string line;
    for (std::uint32_t number = 1; std::getline(in, line); ++number)
      if (line.find(text) != std::string::npos) return number;
    ADD_FAILURE() << text << " is not in " << file;
    return 0;
  }
};

std::string read_sample(const std::string& name) {
  // GEARFRAY_ROBOT_SAMPLES names the folder the sample robots are read from.
  std::ifstream in(std::string(GEARFRAY_ROBOT_SAMPLES) + "/" + name);
  EXPECT_TRUE(in) << name;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Sample tracker() {
  Sample sample;
  // TRACKER.RBC includes AIMING.RIN, which the compiler gets from memory; the program then goes
  // through write_rac and load_rac, so the debugger sees it as loaded from a .rac file.
  sample.files = {{"TRACKER.RBC", read_sample("TRACKER.RBC")}, {"AIMING.RIN", read_sample("AIMING.RIN")}};
  const robots::CompileResult compiled = robots::compile_source(
      "TRACKER", "TRACKER.RBC", sample.files["TRACKER.RBC"],
      robots::testing::memory_includes({{"AIMING.RIN", sample.files["AIMING.RIN"]}}));
  EXPECT_TRUE(compiled.program);
  if (compiled.program) sample.program = robots::load_rac(robots::write_rac(*compiled.program)).program;
  return sample;
}

// The index of `name` among the program's files, or 0 with a failure when it is not listed.
std::uint32_t file_index(const robots::Program& program, const std::string& name) {
  for (std::uint32_t i = 0; i < program.files.size(); ++i)
    if (program.files[i] == name) return i;
  ADD_FAILURE() << "no file " << name;
  return 0;
}

// Stops a run that goes on for longer than `ticks` ticks.
std::function<bool()> after_ticks(int ticks) {
  // run_on() asks the function once per tick, and the copy it is given counts those asks in
  // `seen`, saying stop on the ticks-th.
  return [ticks, seen = 0]() mutable { return ++seen >= ticks; };
}

TEST(DebuggerRunOn, StopsAtEachPassOverABreakpointWithTheCallsAndLocals) {
  const Sample sample = tracker();
  ASSERT_TRUE(sample.program);
  Debugger debugger(sample.program, sample.reader());
  const std::uint32_t fire_line = sample.line_of("TRACKER.RBC", "fire(target, range);");
  debugger.set_cursor(file_index(*sample.program, "TRACKER.RBC"), fire_line);
  debugger.toggle_breakpoint();
  EXPECT_EQ(debugger.message(), "Breakpoint set on line " + std::to_string(fire_line));

  // The run stops before the fire line runs, so no shot is fired yet, and only main and the
  // start-up code are on the stack.
  ASSERT_EQ(debugger.run_on(false, after_ticks(500)), Stop::kBreakpoint) << debugger.message();
  EXPECT_EQ(debugger.message(), "Stopped at the breakpoint on line " + std::to_string(fire_line));
  EXPECT_TRUE(ends_with(debugger.current_line(), "fire(target, range);")) << debugger.current_line();
  EXPECT_EQ(debugger.cursor_line(), fire_line) << "the cursor follows the robot";
  std::vector<ShownFrame> frames = shown_frames(debugger.robot());
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].function, "main");
  EXPECT_EQ(frames[0].place.line, fire_line);
  // The still target stands 500 units east of where the robot started.
  const std::vector<robots::Cell> range = find_variable(debugger.robot(), "range")->values;
  ASSERT_EQ(range.size(), 1u);
  EXPECT_NEAR(range[0], 500, 5);
  EXPECT_EQ(debugger.field().shots_fired(), 0);
  const std::uint64_t first_stop = debugger.robot().instructions_executed();

  // The loop comes round to the line again: one shot fired in between.
  ASSERT_EQ(debugger.run_on(false, after_ticks(500)), Stop::kBreakpoint) << debugger.message();
  EXPECT_EQ(debugger.field().shots_fired(), 1);
  // The second stop is a later pass over the same line, not a repeat of the first, because more
  // instructions have run.
  EXPECT_GT(debugger.robot().instructions_executed(), first_stop);

  // Cleared, it stops the robot no more.
  debugger.toggle_breakpoint();
  EXPECT_EQ(debugger.message(), "Breakpoint on line " + std::to_string(fire_line) + " cleared");
  // With the breakpoint cleared, only after_ticks(50) ends the run.
  EXPECT_EQ(debugger.run_on(false, after_ticks(50)), Stop::kInterrupted);
  EXPECT_EQ(debugger.message(), "Stopped by a key");
}

TEST(DebuggerRunOn, ABreakpointInAnIncludeFileShowsTheCallsThatLedThere) {
  const Sample sample = tracker();
  ASSERT_TRUE(sample.program);
  Debugger debugger(sample.program, sample.reader());
  const std::uint32_t aiming = file_index(*sample.program, "AIMING.RIN");
  // The comment above refine() has no code: the breakpoint goes to the
  // function's first line that has some.
  const std::uint32_t comment = sample.line_of("AIMING.RIN", "// Narrows a sighting");
  const std::uint32_t first_code = sample.line_of("AIMING.RIN", "var width = WIDEST / 2;");
  debugger.set_cursor(aiming, comment);
  debugger.toggle_breakpoint();
  EXPECT_EQ(debugger.message(), "Line " + std::to_string(comment) +
                                    " has no code: breakpoint set on line " + std::to_string(first_code));
  // Setting the breakpoint moved the cursor to the line that got it.
  EXPECT_EQ(debugger.cursor_line(), first_code);
  ASSERT_EQ(debugger.run_on(false, after_ticks(500)), Stop::kBreakpoint) << debugger.message();
  const std::vector<ShownFrame> frames = shown_frames(debugger.robot());
  // The frames are refine() in the include file, main at its call to refine, and the start-up
  // code.
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].function, "refine");
  EXPECT_EQ(frames[0].place.file, "AIMING.RIN");
  EXPECT_EQ(frames[1].function, "main");
  EXPECT_EQ(frames[1].place.line, sample.line_of("TRACKER.RBC", "target = refine(target);"));
  EXPECT_EQ(frames[2].function, "(start-up)");
  const std::vector<std::string> rows = debugger.view("");
  EXPECT_TRUE(shows(rows, "  refine  AIMING.RIN line " + std::to_string(first_code)))
      << ::testing::PrintToString(rows);
  // dir's value is read from the robot, so that the view's row for it, indented under refine's
  // frame, can be matched exactly.
  const robots::Cell dir = find_variable(debugger.robot(), "dir")->values.at(0);
  EXPECT_TRUE(shows(rows, "    dir = " + std::to_string(dir))) << ::testing::PrintToString(rows);
}

TEST(DebuggerRunOn, StopsWhenTheRobotFaultsOrEnds) {
  // i is 1 after the first wait and 2 after the second, so list[2] faults in tick 2; the faulting
  // step ends that tick and leaves the clock at 3.
  auto faulting = build("var list[2];\nvar i;\nfunc main() { while true { i = i + 1; wait(1); list[i] = 1; } }\n");
  ASSERT_TRUE(faulting);
  Debugger faults(faulting, reader_for(""));
  EXPECT_EQ(faults.run_on(false, after_ticks(100)), Stop::kFault);
  EXPECT_EQ(faults.message(), "Stopped: the robot faulted");
  EXPECT_EQ(faults.field().ticks(), 3) << "list[2] in tick 2, which has ended";
  EXPECT_EQ(faults.run_on(false, after_ticks(100)), Stop::kFault) << "and goes no further";

  // wait(4), then main returns and the robot halts.
  auto ending = build("func main() { wait(4); }\n");
  ASSERT_TRUE(ending);
  Debugger ends(ending, reader_for(""));
  EXPECT_EQ(ends.run_on(false, after_ticks(100)), Stop::kEnd);
  EXPECT_EQ(ends.message(), "Stopped: the robot's program ended");
  EXPECT_EQ(ends.robot().state(), robots::RobotState::kHalted);
}

TEST(DebuggerRunOn, RunsUntilTheWatchedVariableChanges) {
  // count goes up right after each wait(3), so its first change comes in tick 3; n changes a few
  // instructions later in that same tick.
  auto program = build(
      "var count;\n"
      "func main() {\n"
      "    var n = 10;\n"
      "    while true { wait(3); count = count + 1; n = n - 2; }\n"
      "}\n");
  ASSERT_TRUE(program);
  Debugger debugger(program, reader_for(""));
  EXPECT_EQ(debugger.watch_row(), "Watch: nothing (w chooses a variable)");
  debugger.watch("count");
  EXPECT_EQ(debugger.watch_row(), "Watch: count = 0");
  ASSERT_EQ(debugger.run_on(true, after_ticks(100)), Stop::kWatchChanged);
  EXPECT_EQ(debugger.message(), "count changed: 0 to 1");
  EXPECT_EQ(debugger.field().ticks(), 3);
  EXPECT_TRUE(shows(debugger.view(""), "Watch: count = 1"));

  debugger.watch("n");
  EXPECT_EQ(debugger.watch_row(), "Watch: n = 10");
  ASSERT_EQ(debugger.run_on(true, after_ticks(100)), Stop::kWatchChanged);
  EXPECT_EQ(debugger.message(), "n changed: 10 to 8");
  EXPECT_EQ(debugger.robot().global(global_cell(*program, "count")), 1) << "n changes in the same tick";

  // A name out of reach both before and after compares equal, so only the interruption ends the
  // next run.
  debugger.watch("missing");
  EXPECT_EQ(debugger.watch_row(), "Watch: missing is not in reach here");
  // Without a breakpoint or a change, only the interruption stops it.
  EXPECT_EQ(debugger.run_on(true, after_ticks(7)), Stop::kInterrupted);
}

TEST(DebuggerRunOn, AFirstEditionRecordingRunsAndShowsItsLocalsBySlot) {
  // GEARFRAY_FIRST_EDITION names the folder of a first-edition .rac file, whose locals can be
  // shown only by slot.
  std::ifstream in(std::string(GEARFRAY_FIRST_EDITION) + "/TRACKER.rac", std::ios::binary);
  ASSERT_TRUE(in);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const robots::LoadResult loaded = robots::load_rac(bytes);
  ASSERT_TRUE(loaded) << loaded.error;
  Debugger debugger(loaded.program, [](const std::string&) { return std::optional<std::string>(); });
  // After twenty ticks the robot is still running, so at least main and the start-up code are on
  // the stack.
  for (int i = 0; i < 20; ++i) debugger.tick();
  ASSERT_TRUE(debugger.can_run());
  const std::vector<ShownFrame> frames = shown_frames(debugger.robot());
  ASSERT_GE(frames.size(), 2u);
  bool by_slot = false;
  for (const ShownFrame& frame : frames)
    for (const ShownVariable& local : frame.locals) by_slot = by_slot || local.name == "local 0";
  EXPECT_TRUE(by_slot);
  // Locals named by slot are drawn in the variables pane like named ones, indented under their
  // call.
  EXPECT_TRUE(shows(debugger.view(""), "    local 0 = ")) << ::testing::PrintToString(debugger.view(""));
}

}  // namespace
}  // namespace gearfray::debug
