/*
 * Tests the robot machine by compiling small robot programs, running each on a Robot against a
 * RecordingWorld, and checking globals, run reports, faults, the print log and the actions the
 * arena received. Most value checks go through result_of, which declares a global `result`, runs
 * the program with one large budget and reads `result` back. Two parameterised suites,
 * ProgramResults and Faults, each take tables of cases whose `name` becomes the test's name. Every
 * Robot here is built with testing::dispatch_under_test(), so all cases exercise the dispatch that
 * this call gives.
 */
#include "machine/machine.h"

#include <gtest/gtest.h>

#include "machine/recording_world.h"
#include "lang/test_support.h"

namespace gearfray::robots {
namespace {

using testing::build;
using testing::global_cell;

// Big enough that these programs are expected to end within one run; result_of checks for kHalted,
// so a program that outruns it fails there rather than giving a partial `result`.
constexpr std::uint32_t kPlenty = 10'000'000;

// One program and what its global `result` should hold when it ends.
struct ProgramCase {
  // Becomes the gtest name through each INSTANTIATE lambda, so it must be a valid test name and
  // unique within its table.
  const char* name;
  const char* source;  // sets the global `result`
  Cell expected;
};

// Runs the program to its end and gives the value of `result`.
Cell result_of(const std::string& source) {
  const auto program = build("var result;\n" + source);
  // A value no case expects, so a program that fails to build shows up as a mismatch instead of a
  // crash.
  if (!program) return -12345;
  // Seed 1 for every case; only the Random tests vary it.
  Robot robot(program, 1, testing::dispatch_under_test());
  RecordingWorld world;
  const RunReport report = robot.run(world, kPlenty);
  // On any end but kHalted, prints the fault's description and the source beside the failure.
  EXPECT_EQ(report.state, RobotState::kHalted) << robot.fault().describe() << "\n" << source;
  // Looks up `result`'s cell by name in the built program, so its position among the globals does
  // not matter.
  return robot.global(global_cell(*program, "result"));
}

class ProgramResults : public ::testing::TestWithParam<ProgramCase> {};

// Reports the source with a mismatch, since the name alone does not show what the program was.
TEST_P(ProgramResults, GiveTheExpectedResult) {
  EXPECT_EQ(result_of(GetParam().source), GetParam().expected) << GetParam().source;
}

// Each case runs twice: as written, where the compiler may fold constants,
// and with the numbers passed through variables, so the machine works.
const ProgramCase kArithmetic[] = {
    {"TruncatingDivision", "func main() { var a = -7; result = a / 2; }", -3},
    {"RemainderTakesTheDividendsSign", "func main() { var a = -7; result = a % 2; }", -1},
    {"RemainderByNegative", "func main() { var a = 7; result = a % -2; }", 1},
    {"DivisionByZeroIsZero", "func main() { var a = 42; var b = 0; result = a / b; }", 0},
    {"RemainderByZeroIsZero", "func main() { var a = 42; var b = 0; result = a % b; }", 0},
    {"FoldedDivisionByZeroIsZero", "func main() { result = 42 / 0 + 1; }", 1},
    {"AdditionWraps", "func main() { var a = 2147483647; result = a + 1; }", -2147483647 - 1},
    {"SubtractionWraps", "func main() { var a = -2147483647; result = a - 2; }", 2147483647},
    {"MultiplicationWraps", "func main() { var a = 65536; result = a * a; }", 0},
    {"MultiplicationWrapsToNegative", "func main() { var a = 46341; result = a * a; }",
     -2147479015},
    {"SmallestDividedByMinusOneWraps",
     "func main() { var a = -2147483647 - 1; var b = -1; result = a / b; }", -2147483647 - 1},
    {"SmallestRemainderMinusOneIsZero",
     "func main() { var a = -2147483647 - 1; var b = -1; result = a % b; }", 0},
    {"NegatingTheSmallestWraps", "func main() { var a = -2147483647 - 1; result = -a; }",
     -2147483647 - 1},
    {"FoldedOverflowWrapsToo", "func main() { result = 2147483647 + 1; }", -2147483647 - 1},
    {"Precedence", "func main() { var a = 2; result = a + 3 * 4 - 10 / 5; }", 12},
    {"Brackets", "func main() { var a = 2; result = (a + 3) * 4; }", 20},
    {"SubtractionIsLeftToRight", "func main() { var a = 10; result = a - 4 - 3; }", 3},
    {"ComparisonGivesOne", "func main() { var a = 3; result = (a < 4) + (a <= 3) + (a == 3); }", 3},
    {"ComparisonGivesZero", "func main() { var a = 3; result = (a > 4) + (a >= 4) + (a != 3); }", 0},
    {"NotIsOneOrZero", "func main() { var a = 7; result = not a + !0 * 10; }", 10},
    {"AndOrGiveOneOrZero", "func main() { var a = 7; var b = 5; result = (a and b) * 10 + (0 or b); }", 11},
    {"AndDoesNotRunItsRightSideAfterZero",
     "var calls; func f() { calls += 1; return 1; }\n"
     "func main() { var z = 0; var r = z and f(); result = calls * 10 + r; }", 0},
    {"OrDoesNotRunItsRightSideAfterNonZero",
     "var calls; func f() { calls += 1; return 0; }\n"
     "func main() { var one = 1; var r = one or f(); result = calls * 10 + r; }", 1},
    {"OrRunsItsRightSideAfterZero",
     "var calls; func f() { calls += 1; return 3; }\n"
     "func main() { var z = 0; var r = z or f(); result = calls * 10 + r; }", 11},
    {"AndBindsTighterThanOr",
     "func main() { var a = 0; var b = 1; var c = 0;\n"
     "  result = (a or b and c) * 100 + (b or a and c) * 10 + (a and b or b); }", 11},
    {"AndOrChains",
     "func main() { var z = 0; var one = 1;\n"
     "  result = (z or z or one) * 100 + (one and one and z) * 10 + (z and one or one and one); }", 101},
    {"FoldedAndBindsTighterThanOr", "func main() { result = (0 or 1 and 0) * 10 + (1 or 0 and 0); }", 1},
    {"CompoundAssignment",
     "func main() { var a = 10; a += 5; a -= 3; a *= 4; a /= 6; a %= 5; result = a; }", 3},
    {"NamedConstants", "const A = 6, B = A * 7; func main() { result = B; }", 42},
    {"TrueAndFalse", "func main() { result = true * 10 + false; }", 10},
};
// Worked example: 46341 * 46341 is 2147488281, which wraps by 2^32 to -2147479015; and -7 / 2
// truncates toward zero to -3, leaving -7 % 2 as -1, with the dividend's sign.
INSTANTIATE_TEST_SUITE_P(Arithmetic, ProgramResults, ::testing::ValuesIn(kArithmetic),
                         [](const auto& info) { return std::string(info.param.name); });

// Worked examples: 1 + ... + 100 is 5050; the odd numbers up to 9 sum to 25; a for loop up to
// 2147483647 must stop after its two rounds even though stepping past the bound would overflow;
// raising n inside the body still gives three rounds.
const ProgramCase kControlFlow[] = {
    {"WhileSums", "func main() { var i = 1; while i <= 100 { result += i; i += 1; } }", 5050},
    {"ForIncludesBothEnds", "func main() { var i; for i = 1 to 10 { result += i; } }", 55},
    {"ForWithFirstAfterLastRunsNever", "func main() { var i; for i = 5 to 4 { result += 1; } }", 0},
    {"ForLastValueIsWorkedOutOnce",
     "func main() { var i; var n = 3; for i = 1 to n { n += 1; result += 1; } }", 3},
    {"ForUpToTheLargestNumberEnds",
     "func main() { var i; for i = 2147483646 to 2147483647 { result += 1; } }", 2},
    {"ForWithGlobalVariable", "var g; func main() { for g = 1 to 4 { result += g; } }", 10},
    {"BreakLeavesTheLoop",
     "func main() { var i = 0; while true { i += 1; if i == 7 { break; } } result = i; }", 7},
    {"ContinueInWhile",
     "func main() { var i = 0; while i < 10 { i += 1; if i % 2 == 0 { continue; } result += i; } }",
     25},
    {"ContinueInForSteps",
     "func main() { var i; for i = 1 to 10 { if i > 3 { continue; } result += i; } }", 6},
    {"ElseIfChain",
     "func pick(n) { if n < 0 { return 1; } else if n == 0 { return 2; } else { return 3; } }\n"
     "func main() { result = pick(-5) * 100 + pick(0) * 10 + pick(9); }", 123},
    {"NestedLoops",
     "func main() { var i; var j; for i = 1 to 3 { for j = 1 to 3 { if j > i { break; } result += 1; } } }",
     6},
    {"BlockScopeShadows",
     "func main() { var x = 1; if true { var x = 5; result = x; } result = result * 10 + x; }", 51},
};
// The same fixture and test as Arithmetic, under its own prefix.
INSTANTIATE_TEST_SUITE_P(ControlFlow, ProgramResults, ::testing::ValuesIn(kControlFlow),
                         [](const auto& info) { return std::string(info.param.name); });

// Worked examples: fact(10) is 3628800; even(10) is 1 and odd(7) is 1, giving 11; find stops at 8,
// the first i with i * i above 50 (49 is not, 64 is).
const ProgramCase kCalls[] = {
    {"Recursion",
     "func fact(n) { if n <= 1 { return 1; } return n * fact(n - 1); }\n"
     "func main() { result = fact(10); }", 3628800},
    {"ParametersInOrder", "func sub(a, b) { return a - b; }\nfunc main() { result = sub(10, 3); }", 7},
    {"CalledBeforeItsDefinition", "func main() { result = later(4); }\nfunc later(x) { return x * x; }",
     16},
    {"NoReturnGivesZero", "func nothing() { } func main() { result = nothing() + 9; }", 9},
    {"ProcedureChangesGlobals", "var g; func bump(n) { g += n; } func main() { bump(2); bump(5); result = g; }",
     7},
    {"LocalsAreFreshInEachCall",
     "func count() { var c; c += 1; return c; } func main() { count(); count(); result = count(); }", 1},
    {"MutualRecursion",
     "func even(n) { if n == 0 { return 1; } return odd(n - 1); }\n"
     "func odd(n) { if n == 0 { return 0; } return even(n - 1); }\n"
     "func main() { result = even(10) * 10 + odd(7); }", 11},
    {"GlobalInitialisersRunInOrder",
     "var a = 3; var b = a * 2; func main() { result = b; }", 6},
    {"ReturnFromInsideLoops",
     "func find() { var i; for i = 1 to 100 { if i * i > 50 { return i; } } return -1; }\n"
     "func main() { result = find(); }", 8},
};
INSTANTIATE_TEST_SUITE_P(Calls, ProgramResults, ::testing::ValuesIn(kCalls),
                         [](const auto& info) { return std::string(info.param.name); });

// Worked examples: a[3] + a[9] is 9 + 81 = 90; a[next()] += 5 calls next once, so n is 1 and a[1]
// is 5, giving 51.
const ProgramCase kArrays[] = {
    {"GlobalArray",
     "var a[10]; func main() { var i; for i = 0 to 9 { a[i] = i * i; } result = a[3] + a[9]; }", 90},
    {"LocalArray",
     "func main() { var a[5]; var i; for i = 0 to 4 { a[i] = i + 1; } result = a[0] * a[4]; }", 5},
    {"ArrayElementsStartAtZero", "var a[3]; func main() { result = a[0] + a[1] + a[2]; }", 0},
    {"CompoundOnElementWorksOutTheIndexOnce",
     "var a[4]; var n; func next() { n += 1; return n; }\n"
     "func main() { a[next()] += 5; result = a[1] * 10 + n; }", 51},
    {"ArraysNextToEachOtherStaySeparate",
     "var a[2]; var b[2]; func main() { a[1] = 7; b[0] = 3; result = a[1] * 10 + b[0]; }", 73},
};
INSTANTIATE_TEST_SUITE_P(Arrays, ProgramResults, ::testing::ValuesIn(kArrays),
                         [](const auto& info) { return std::string(info.param.name); });

// Worked examples: 12 & 10 = 8, 12 | 10 = 14, 12 ^ 10 = 6, giving 81406; in the precedence case 5
// << 1 = 10, 3 & 10 = 2, 6 ^ 2 = 4, 1 | 4 = 5, plus (1 + 1) << 2 = 8, giving 508; shifts by 32 or
// more give 0 leftwards and keep the sign rightwards, and a negative count shifts the other way (8
// >> -2 is 32).
const ProgramCase kBitOperators[] = {
    {"AndOrXor", "func main() { var a = 12; var b = 10; result = (a & b) * 10000 + (a | b) * 100 + (a ^ b); }",
     81406},
    {"NotFlipsEveryBit", "func main() { var a = 0; result = ~a + ~-1 * 10; }", -1},
    {"ShiftsOfEveryCount",
     "func main() { var one = 1; var m = -1; var n = 32;\n"
     "  result = (one << 31 == -2147483647 - 1) + (one << n == 0) * 10 + (m >> n == -1) * 100\n"
     "         + ((m - 15) >> 2 == -4) * 1000 + (one << -n == 0) * 10000 + (8 >> -2 == 32) * 100000; }",
     111111},
    {"FoldedShiftsAgreeWithTheMachine",
     "func main() { result = (1 << 31 == -2147483647 - 1) + (-1 >> 40 == -1) * 10 + (~0 == -1) * 100; }",
     111},
    // Among themselves as in C: shifts, then &, then ^, then |; all of
    // them after + and - and before the comparisons.
    {"PrecedenceAmongThemselves",
     "func main() { var a = 1; result = (a | 6 ^ 3 & 5 << 1) * 100 + (a + 1 << 2); }", 508},
    {"BitOperatorsBindTighterThanComparisons",
     "func main() { var x = 6; result = (x & 1 == 0) * 10 + (x & 4 != 0); }", 11},
    {"MinMaxTan",
     "func main() { var a = -3; result = min(a, 4) * 1000000 + max(a, 4) * 100000 + tan(45 + a * 0); }",
     -2590000},
};
// In MinMaxTan, min and max give -3000000 + 400000, so the expected -2590000 leaves 10000 for
// tan(45).
INSTANTIATE_TEST_SUITE_P(BitOperators, ProgramResults, ::testing::ValuesIn(kBitOperators),
                         [](const auto& info) { return std::string(info.param.name); });

// Worked examples: fill writes v[i] = 2i, so a[4] * 10 + a[1] is 80 + 2 = 82; depth stores n * 10
// in b[n] from each frame's own array, giving 0 + 10 + 20 + 3000 = 3030.
const ProgramCase kArrayParameters[] = {
    {"GlobalArrayByReference",
     "var a[5]; func fill(v[], n) { var i; for i = 0 to n - 1 { v[i] = i * 2; } }\n"
     "func main() { fill(a, 5); result = a[4] * 10 + a[1]; }", 82},
    {"LocalArrayByReference",
     "func sum(v[], n) { var i; var s; for i = 0 to n - 1 { s += v[i]; } return s; }\n"
     "func main() { var b[3]; b[0] = 1; b[1] = 20; b[2] = 300; result = sum(b, 3); }", 321},
    {"PassedOnToAnotherFunction",
     "func set(v[], i, x) { v[i] = x; } func twice(w[], i) { set(w, i, 7); w[i] *= 2; }\n"
     "func main() { var b[4]; twice(b, 3); result = b[3]; }", 14},
    {"TheCallerSeesTheCalleesWrites",
     "func bump(v[]) { v[0] += 5; } func main() { var b[1]; bump(b); bump(b); result = b[0]; }", 10},
    {"RecursionKeepsEachFramesArray",
     "func depth(v[], n) { var mine[1]; mine[0] = n; if n > 0 { depth(v, n - 1); }\n"
     "  v[n] = mine[0] * 10; }\n"
     "func main() { var b[4]; depth(b, 3); result = b[0] + b[1] + b[2] + b[3] * 100; }", 3030},
};
INSTANTIATE_TEST_SUITE_P(ArrayParameters, ProgramResults, ::testing::ValuesIn(kArrayParameters),
                         [](const auto& info) { return std::string(info.param.name); });

// A program that must stop the robot, the start of the reason it must give, and the source line
// (from 1) of the statement that faults.
struct FaultCase {
  const char* name;
  const char* source;
  const char* reason;
  std::uint32_t line;
};

class Faults : public ::testing::TestWithParam<FaultCase> {};

// Builds the source as it stands, without result_of's prefix, so each case's line numbers count
// from its own first line.
TEST_P(Faults, StopTheRobotWithAReason) {
  const auto program = build(GetParam().source);
  ASSERT_TRUE(program);
  Robot robot(program, 1, testing::dispatch_under_test());
  RecordingWorld world;
  EXPECT_EQ(robot.run(world, kPlenty).state, RobotState::kFaulted);
  // Compares only as many characters as the expected reason has, so "calls nested more than"
  // matches whatever limit the machine names after it.
  EXPECT_EQ(robot.fault().reason.substr(0, std::string(GetParam().reason).size()),
            GetParam().reason);
  // The file name that build gives every test program.
  EXPECT_EQ(robot.fault().place.file, "TEST.RBC");
  EXPECT_EQ(robot.fault().place.line, GetParam().line);
  // A stopped robot stays stopped.
  EXPECT_EQ(robot.run(world, kPlenty).executed, 0u);
  // A second run after a fault still reports kFaulted, not a fresh start.
  EXPECT_EQ(robot.run(world, kPlenty).state, RobotState::kFaulted);
}

const FaultCase kFaults[] = {
    {"IndexPastTheEnd", "var a[10];\nfunc main() {\n var i = 10;\n a[i] = 1;\n}",
     "array index 10 is outside 0..9", 4},
    {"NegativeIndex", "func main() {\n var a[3]; var i = -1;\n var x = a[i];\n}",
     "array index -1 is outside 0..2", 3},
    {"EndlessRecursion", "func down(n) {\n return down(n + 1);\n}\nfunc main() { down(0); }",
     "calls nested more than", 2},
    {"RecursionWithLargeFrames",
     "func down(n) {\n var big[4000];\n return down(n + 1);\n}\nfunc main() { down(0); }",
     "out of stack memory", 3},
    {"IndexPastTheEndOfAPassedArray",
     "var a[4];\nfunc poke(v[], i) {\n v[i] = 1;\n}\nfunc main() { poke(a, 4); }",
     "array index 4 is outside 0..3", 3},
    {"NegativeIndexOfAPassedLocalArray",
     "func peek(v[], i) {\n return v[i];\n}\nfunc main() { var b[2]; peek(b, -1); }",
     "array index -1 is outside 0..1", 2},
};
INSTANTIATE_TEST_SUITE_P(Machine, Faults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// The expected text shows the format: reason, " in " and the function, then the file and line in
// brackets.
TEST(Fault, DescribesReasonFunctionAndPlace) {
  const auto program = build("var a[2];\nfunc poke(i) {\n  a[i] = 1;\n}\nfunc main() { poke(5); }");
  ASSERT_TRUE(program);
  Robot robot(program, 1, testing::dispatch_under_test());
  RecordingWorld world;
  robot.run(world, kPlenty);
  EXPECT_EQ(robot.fault().describe(), "array index 5 is outside 0..1 in poke (TEST.RBC line 3)");
}

// The loop never ends, so each run must use the whole budget and no more; executed counts
// instructions as the budget does, whatever handlers carried them out.
TEST(Budget, AnEndlessLoopUsesExactlyTheBudgetEachTime) {
  const auto program = build("var n; func main() { while true { n += 1; } }");
  ASSERT_TRUE(program);
  Robot robot(program, 1, testing::dispatch_under_test());
  RecordingWorld world;
  for (int tick = 0; tick < 3; ++tick) {
    const RunReport report = robot.run(world, 1000);
    EXPECT_EQ(report.state, RobotState::kRunning);
    EXPECT_EQ(report.executed, 1000u);
  }
  // The machine's own counter adds up across runs: three runs of 1000.
  EXPECT_EQ(robot.instructions_executed(), 3000u);
  // Picking up where it stopped: the counter keeps growing.
  const Cell before = robot.global(global_cell(*program, "n"));
  robot.run(world, 1000);
  // The fourth run goes on from where the third stopped, so n keeps rising.
  EXPECT_GT(robot.global(global_cell(*program, "n")), before);
}

// f(15) is 610; a budget of 7 splits the recursion over more than 100 runs, so the frames and the
// stack must survive between runs unchanged.
TEST(Budget, AProgramSplitOverManySmallBudgetsGivesTheSameResult) {
  const std::string source =
      "var result; func f(n) { if n < 2 { return n; } return f(n - 1) + f(n - 2); }\n"
      "func main() { result = f(15); }";
  const auto program = build(source);
  ASSERT_TRUE(program);
  Robot robot(program, 1, testing::dispatch_under_test());
  RecordingWorld world;
  int runs = 0;
  while (robot.run(world, 7).state == RobotState::kRunning) ++runs;
  EXPECT_EQ(robot.state(), RobotState::kHalted);
  EXPECT_GT(runs, 100);
  EXPECT_EQ(robot.global(global_cell(*program, "result")), 610);
}

// With a budget of 0 not even the first store runs, so n keeps its starting 0.
TEST(Budget, AZeroBudgetRunsNothing) {
  const auto program = build("var n; func main() { n = 1; }");
  ASSERT_TRUE(program);
  Robot robot(program, 1, testing::dispatch_under_test());
  RecordingWorld world;
  EXPECT_EQ(robot.run(world, 0).executed, 0u);
  EXPECT_EQ(robot.global(global_cell(*program, "n")), 0);
}

// The one drive reaches the arena; once halted, a further run executes nothing and adds no action.
TEST(Halt, AHaltedRobotDoesNothingMore) {
  const auto program = build("func main() { drive(0, 50); }");
  ASSERT_TRUE(program);
  Robot robot(program, 1, testing::dispatch_under_test());
  RecordingWorld world;
  EXPECT_EQ(robot.run(world, 1000).state, RobotState::kHalted);
  EXPECT_EQ(robot.run(world, 1000).executed, 0u);
  EXPECT_EQ(world.actions.size(), 1u);
}

using Action = RecordingWorld::Action;
using Kind = RecordingWorld::Kind;

// The expected actions show how arguments are brought into range: directions are taken modulo 360
// into 0..359 (-2147483648 is 232), scan widths into 0..10, fire ranges into 0..700 and drive
// speeds into 0..100.
TEST(Senses, ActionsReachTheArenaWithArgumentsInRange) {
  const auto program = build(
      "func main() {\n"
      "  scan(-10, 50); scan(725, -3);\n"
      "  fire(370, 1000); fire(-1, -5);\n"
      "  drive(90, 150); drive(-2147483647 - 1, -1);\n"
      "}");
  ASSERT_TRUE(program);
  Robot robot(program, 1, testing::dispatch_under_test());
  RecordingWorld world;
  robot.run(world, kPlenty);
  const std::vector<Action> expected = {
      {Kind::kScan, 350, 10},  {Kind::kScan, 5, 0},   {Kind::kFire, 10, 700},
      {Kind::kFire, 359, 0},   {Kind::kDrive, 90, 100}, {Kind::kDrive, 232, 0}};
  EXPECT_EQ(world.actions, expected);
}

// on_scan answers 321 only for (45, 5); with cannon_ready false fire gives 0; 12 * 1000000 + 34 *
// 1000 + 270 is 12034270, and the other senses are called only for their multiplication by 0.
TEST(Senses, AnswersComeFromTheArena) {
  const auto program = build(
      "var seen; var shot; var where;\n"
      "func main() {\n"
      "  seen = scan(45, 5); shot = fire(45, seen);\n"
      "  where = xpos() * 1000000 + ypos() * 1000 + heading();\n"
      "  where += speed() * 0 + damage() * 0 + time() * 0;\n"
      "}");
  ASSERT_TRUE(program);
  Robot robot(program, 1, testing::dispatch_under_test());
  RecordingWorld world;
  world.on_scan = [](Cell direction, Cell width) { return direction == 45 && width == 5 ? 321 : 0; };
  world.cannon_ready = false;
  world.position_x = 12;
  world.position_y = 34;
  world.current_heading = 270;
  robot.run(world, kPlenty);
  EXPECT_EQ(robot.global(global_cell(*program, "seen")), 321);
  EXPECT_EQ(robot.global(global_cell(*program, "shot")), 0);
  EXPECT_EQ(robot.global(global_cell(*program, "where")), 12034270);
}

// 35 * 10000 + 12 * 100 + 77 is 351277.
TEST(Senses, SpeedDamageAndTimeAreRead) {
  const auto program =
      build("var r; func main() { r = speed() * 10000 + damage() * 100 + time(); }");
  ASSERT_TRUE(program);
  Robot robot(program, 1, testing::dispatch_under_test());
  RecordingWorld world;
  world.current_speed = 35;
  world.current_damage = 12;
  world.ticks = 77;
  robot.run(world, kPlenty);
  EXPECT_EQ(robot.global(global_cell(*program, "r")), 351277);
}

// wait(3) ends the first run with kWaiting; the next two runs execute nothing, after which the
// robot is kRunning again and the fourth run goes round the loop once more.
TEST(Wait, EndsTheTickAndSkipsTheNextOnes) {
  const auto program = build("var n; func main() { while true { n += 1; wait(3); } }");
  ASSERT_TRUE(program);
  Robot robot(program, 1, testing::dispatch_under_test());
  RecordingWorld world;
  const std::uint32_t n = global_cell(*program, "n");
  EXPECT_EQ(robot.run(world, 1000).state, RobotState::kWaiting);
  EXPECT_EQ(robot.global(n), 1);
  EXPECT_EQ(robot.run(world, 1000).executed, 0u);
  EXPECT_EQ(robot.run(world, 1000).executed, 0u);
  // After the two skipped runs the robot is back to kRunning, before any instruction of the next
  // run.
  EXPECT_EQ(robot.state(), RobotState::kRunning);
  robot.run(world, 1000);
  EXPECT_EQ(robot.global(n), 2);
}

// wait(0) reports kRunning rather than kWaiting, and the very next run goes on, so two runs give n
// = 2.
TEST(Wait, OneTickOnlyEndsThisRun) {
  const auto program = build("var n; func main() { while true { n += 1; wait(0); } }");
  ASSERT_TRUE(program);
  Robot robot(program, 1, testing::dispatch_under_test());
  RecordingWorld world;
  EXPECT_EQ(robot.run(world, 1000).state, RobotState::kRunning);
  robot.run(world, 1000);
  EXPECT_EQ(robot.global(global_cell(*program, "n")), 2);
}

// The expected values show send answering 2, the team_mates given, and three receives taking 11
// and -1 from the inbox and then -1 once it is drained.
TEST(Senses, TheSecondEditionsSensesComeFromTheArena) {
  const auto program = build(
      "var r[12];\n"
      "func main() {\n"
      "  r[0] = id(); r[1] = alive(); r[2] = target_id(); r[3] = target_heading();\n"
      "  r[4] = target_speed(); r[5] = hit_time(); r[6] = hit_direction(); r[7] = bumped();\n"
      "  r[8] = send(-7); r[9] = receive(); r[10] = receive(); r[11] = receive();\n"
      "}");
  ASSERT_TRUE(program);
  Robot robot(program, 1, testing::dispatch_under_test());
  RecordingWorld world;
  world.own_id = 3;
  world.robots_alive = 4;
  world.seen_id = 5;
  world.seen_heading = 270;
  world.seen_speed = 60;
  world.last_hit_time = 99;
  world.last_hit_direction = 180;
  world.bumped_last_tick = 1;
  world.team_mates = 2;
  world.inbox = {11, -1};
  robot.run(world, kPlenty);
  const std::vector<Cell> expected = {3, 4, 5, 270, 60, 99, 180, 1, 2, 11, -1, -1};
  std::vector<Cell> got;
  // Reads r through cells 0..11, where the test expects the program's only global array to lie.
  for (std::uint32_t i = 0; i < 12; ++i) got.push_back(robot.global(i));
  EXPECT_EQ(got, expected);
  EXPECT_EQ(world.sent, std::vector<Cell>{-7});
}

// The second run prints 1002 values on top of the first run's 7: 1003 in all, of which the oldest
// 3 (7, -1, -2) are dropped, so the log holds kLogEntries with -3 first.
TEST(Print, KeepsValuesWithTheirTickAndDropsTheOldest) {
  const auto program =
      build("func main() { print(7); wait(1); var i; for i = 1 to 1002 { print(-i); } }");
  ASSERT_TRUE(program);
  Robot robot(program, 1, testing::dispatch_under_test());
  RecordingWorld world;
  world.ticks = 8;
  robot.run(world, kPlenty);
  ASSERT_EQ(robot.log().size(), 1u);
  // The entry keeps the tick the world reported when print ran, 8 here.
  EXPECT_EQ(robot.log().front(), (LogEntry{8, 7}));
  world.ticks = 9;
  robot.run(world, kPlenty);
  EXPECT_EQ(robot.log().size(), kLogEntries);
  EXPECT_EQ(robot.log_dropped(), 3u);
  EXPECT_EQ(robot.log().front(), (LogEntry{9, -3}));
  EXPECT_EQ(robot.log().back(), (LogEntry{9, -1002}));
}

// A second-edition robot's scan costs kScanCost instructions of the tick;
// one that does not fit waits for the next run and comes first there.
TEST(Budget, AScanCostsMoreThanAStep) {
  // Writes the compiled program in the last second-edition format and loads it back, so the
  // machine applies that edition's scan cost.
  const CompileResult compiled =
      testing::compile_text("var n; func main() { while true { scan(0, 10); n += 1; } }");
  ASSERT_TRUE(compiled.program);
  const std::shared_ptr<const Program> program =
      load_rac(write_rac_version(*compiled.program, kLastSecondEditionRacVersion)).program;
  ASSERT_TRUE(program);
  Robot robot(program, 1, testing::dispatch_under_test());
  RecordingWorld world;
  const RunReport first = robot.run(world, 1000);
  const std::size_t scans = world.actions.size();
  // Each round is a scan and eight steps.
  EXPECT_EQ(scans, 1000u / (kScanCost + 8));
  EXPECT_LE(scans, 1000u / kScanCost);
  EXPECT_LE(first.executed, 1000u);
  EXPECT_GT(first.executed, 1000u - kScanCost);
  // The scan that did not fit is where the robot stopped, so it is the next thing to pay for.
  EXPECT_EQ(robot.next_cost(), static_cast<std::uint32_t>(kScanCost));
  // A budget too small for the scan runs nothing; a budget of exactly its
  // cost runs it.
  EXPECT_EQ(robot.run(world, kScanCost - 1).executed, 0u);
  // The run that was too small left no scan in the arena.
  EXPECT_EQ(world.actions.size(), scans);
  EXPECT_EQ(robot.run(world, kScanCost).executed, static_cast<std::uint32_t>(kScanCost));
  EXPECT_EQ(world.actions.size(), scans + 1);
  // With the scan done, the next instruction costs one step.
  EXPECT_EQ(robot.next_cost(), 1u);
}

TEST(Budget, AFirstEditionRobotsScanCostsOneStepAsItDid) {
  const CompileResult compiled =
      testing::compile_text("func main() { while true { scan(0, 10); } }");
  ASSERT_TRUE(compiled.program);
  Program first_edition = *compiled.program;
  // Marks the program first-edition before writing it, and checks that load_rac keeps that
  // edition.
  first_edition.edition = 1;
  const LoadResult loaded = load_rac(write_rac(first_edition));
  ASSERT_TRUE(loaded) << loaded.error;
  EXPECT_EQ(loaded.program->edition, 1);
  Robot robot(loaded.program, 1, testing::dispatch_under_test());
  RecordingWorld world;
  EXPECT_EQ(robot.run(world, 1000).executed, 1000u);
  // Five steps a round with the scan as one of them: 1000 / 5 is 200 scans.
  EXPECT_EQ(world.actions.size(), 200u) << "five steps a round, the scan one of them";
  EXPECT_EQ(robot.next_cost(), 1u);
}

// Runs a program that stores twenty random(1000) values in r and gives them in order; an empty
// list if the program fails to build.
std::vector<Cell> random_numbers(std::uint64_t seed) {
  const auto program = build(
      "var r[20]; func main() { var i; for i = 0 to 19 { r[i] = random(1000); } }");
  std::vector<Cell> numbers;
  if (!program) return numbers;
  Robot robot(program, seed, testing::dispatch_under_test());
  RecordingWorld world;
  robot.run(world, kPlenty);
  // r is the only global, so its elements are read from cells 0..19.
  for (std::uint32_t i = 0; i < 20; ++i) numbers.push_back(robot.global(i));
  return numbers;
}

// The seed fully decides the numbers: seed 99 twice gives the same twenty, seed 100 another list,
// and each lies in 0..999.
TEST(Random, TheSameSeedGivesTheSameNumbers) {
  const std::vector<Cell> first = random_numbers(99);
  EXPECT_EQ(first, random_numbers(99));
  EXPECT_NE(first, random_numbers(100));
  for (Cell n : first) {
    EXPECT_GE(n, 0);
    EXPECT_LT(n, 1000);
  }
}

TEST(Random, ALimitOfZeroOrLessGivesZero) {
  // random(1) gives 0 as well, as its only value below the limit, so the sum is 0 only if all
  // three are 0.
  EXPECT_EQ(result_of("func main() { result = random(0) + random(-5) + random(1); }"), 0);
}

// A compiled Program that has not been through load_rac leaves the Robot faulted from the start,
// and so does a null program.
TEST(Machine, RefusesAProgramThatDidNotComeThroughTheLoader) {
  const CompileResult compiled = testing::compile_text("func main() { }");
  ASSERT_TRUE(compiled.program);
  Robot robot(std::make_shared<Program>(*compiled.program), 1, testing::dispatch_under_test());
  RecordingWorld world;
  EXPECT_EQ(robot.state(), RobotState::kFaulted);
  EXPECT_EQ(robot.run(world, 1000).executed, 0u);
  Robot nothing(nullptr, 1, testing::dispatch_under_test());
  EXPECT_EQ(nothing.run(world, 1000).state, RobotState::kFaulted);
}

}  // namespace
}  // namespace gearfray::robots
