// The machine's two dispatches against the baseline machine (one switch
// over the loaded instructions), run side by side on the same robots with
// budgets that end anywhere, superinstructions included: after every run
// each must stand at the same instruction with the same memory, the same
// count of instructions and the same fault.
#include <gtest/gtest.h>

#include "machine/baseline_machine.h"
#include "machine/recording_world.h"
#include "lang/test_support.h"

namespace gearfray::robots {
namespace {

// Everything a run can change, for comparing two machines: the stack up to
// `stack_cells` cells.
std::string state_of(const RobotCore& robot, std::uint32_t stack_cells = 4096) {
  std::string text = "state " + std::to_string(static_cast<int>(robot.state())) + " pc " +
                     std::to_string(robot.next_instruction()) + " executed " +
                     std::to_string(robot.instructions_executed()) + " fault '" +
                     robot.fault().describe() + "'\nglobals";
  for (std::uint32_t cell = 0; cell < robot.program().global_cells; ++cell)
    text += " " + std::to_string(robot.global(cell));
  text += "\nstack";
  std::uint32_t used = stack_cells;
  while (used > 0 && robot.stack_cell(used - 1) == 0) --used;
  for (std::uint32_t cell = 0; cell < used; ++cell) text += " " + std::to_string(robot.stack_cell(cell));
  text += "\ncalls";
  for (const CallFrame& call : robot.call_stack())
    text += " " + std::to_string(call.function) + "@" + std::to_string(call.pc) + "/" +
            std::to_string(call.frame_base);
  for (const LogEntry& entry : robot.log()) text += " print " + std::to_string(entry.value);
  text += "\nmemory";
  for (Cell slot : robot.memory().slots) text += " " + std::to_string(slot);
  return text;
}

RecordingWorld world_for_test() {
  RecordingWorld world;
  world.on_scan = [](Cell direction, Cell) { return direction % 3 == 0 ? 400 : 0; };
  return world;
}

// Runs the robot on the three machines with `budget` a run, until it
// stops or `runs` runs have passed, comparing them after every run.
void expect_same_runs(const std::string& source, std::uint32_t budget, int runs) {
  // The baseline machine runs the narrow instructions of version 4.
  const auto program = testing::build_version(source, 4);
  ASSERT_TRUE(program);
  BaselineRobot baseline(program, 5);
  Robot threaded(program, 5, Dispatch::kThreaded);
  Robot switched(program, 5, Dispatch::kSwitch);
  RecordingWorld worlds[3] = {world_for_test(), world_for_test(), world_for_test()};
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE("budget " + std::to_string(budget) + ", run " + std::to_string(run));
    const RunReport expected = baseline.run(worlds[0], budget);
    const RunReport by_threads = threaded.run(worlds[1], budget);
    const RunReport by_switch = switched.run(worlds[2], budget);
    EXPECT_EQ(by_threads.executed, expected.executed);
    EXPECT_EQ(by_switch.executed, expected.executed);
    const std::string want = state_of(baseline);
    EXPECT_EQ(state_of(threaded), want);
    EXPECT_EQ(state_of(switched), want);
    EXPECT_EQ(worlds[1].actions, worlds[0].actions);
    EXPECT_EQ(worlds[2].actions, worlds[0].actions);
    if (::testing::Test::HasFailure()) return;
    if (expected.state == RobotState::kHalted || expected.state == RobotState::kFaulted) break;
    for (RecordingWorld& world : worlds) ++world.ticks;
  }
  const std::string want = state_of(baseline, kStackCells);
  EXPECT_EQ(state_of(threaded, kStackCells), want);
  EXPECT_EQ(state_of(switched, kStackCells), want);
}

// Robots whose code is full of the runs of instructions that the machine
// takes as one step: loops over arrays, tests of locals against
// constants, sums into globals, calls; and robots that fault inside them.
const struct {
  const char* name;
  const char* source;
} kRobots[] = {
    {"loops over arrays",
     "var g[8]; var total; var n;\n"
     "func weigh(cells[], k) { var i; var s = 0; for i = 0 to k - 1 { s += cells[i] * i; } return s; }\n"
     "func main() {\n"
     "  var local[6]; var i; var j;\n"
     "  while n < 40 {\n"
     "    for i = 0 to 7 { g[i] = g[i] + i * n - (n % 3); total += g[i] / (i + 1); }\n"
     "    for j = 0 to 5 { local[j] = local[j] ^ (total << j) | g[j] >> 1; }\n"
     "    if n > 10 and n <= 30 { total = total - weigh(local, 6) + weigh(g, 8); }\n"
     "    if n != 20 { total += 3; } else { total -= n == 20; }\n"
     "    if n >= 35 { var r = scan(n, 5); if r < 500 { fire(n, r); } }\n"
     "    total = total & 1048575;\n"
     "    n += 1;\n"
     "  }\n"
     "  print(total);\n"
     "}\n"},
    {"a global index past the end",
     "var a[4]; var g;\n"
     "func main() { var i = 0; while true { g += a[i] + 1; a[i] = g; i += 1; } }\n"},
    {"a negative local index",
     "var g;\n"
     "func main() { var b[3]; var i = 2; while true { g = g + b[i]; b[i] = g; i -= 1; } }\n"},
    {"an index through an array parameter",
     "var a[5]; var g;\n"
     "func at(cells[], k) { return cells[k]; }\n"
     "func main() { var i = 0; while true { g = g + at(a, i); i += 1; } }\n"},
    {"the benchmark's sieve, on a global and a local array",
     "var flags[60]; var checksum;\n"
     "func sieve(f[], n) {\n"
     "  var count = 0; var i;\n"
     "  for i = 2 to n - 1 { f[i] = 1; }\n"
     "  for i = 2 to n - 1 { if f[i] == 1 { count += 1; var j = i + i; while j < n { f[j] = 0; j += i; } } }\n"
     "  return count;\n"
     "}\n"
     "func main() {\n"
     "  var mine[50]; var r;\n"
     "  for r = 1 to 6 { checksum = (checksum * 31 + sieve(flags, 60 - r % 2) + sieve(mine, 50) + r) % 1000003; }\n"
     "}\n"},
    {"the benchmark's targeting loop",
     "var seed = 1; var checksum;\n"
     "func rand(limit) { seed = (seed * 75 + 74) % 65537; return seed % limit; }\n"
     "func distance2(ax, ay, bx, by) { var dx = ax - bx; var dy = ay - by; return dx * dx + dy * dy; }\n"
     "func main() {\n"
     "  var r;\n"
     "  for r = 1 to 40 {\n"
     "    var x = rand(1000); var y = rand(1000); var best = 3000000; var nearest = -1; var k;\n"
     "    for k = 0 to 7 { var d = distance2(x, y, rand(1000), rand(1000)); if d < best { best = d; nearest = k; } }\n"
     "    checksum = (checksum + best + nearest) % 1000000;\n"
     "    var q = checksum; q = q - r; q = q * r; q = q / 3; q = q % 97; q = q & 255; q = q | 4; q = q ^ 9;\n"
     "    q = q << 2; q = q >> 1; seed = seed - 1; seed = seed * 1; seed = seed / 1; seed = seed % 65537;\n"
     "    seed = seed & 65535; seed = seed | 1; seed = seed ^ 2; seed = seed << 0; seed = seed >> 0;\n"
     "    if q != 3 { checksum += q; } if q <= 40 { checksum += 1; } if q > 50 { checksum -= 1; }\n"
     "    if q >= 60 { checksum += 2; } if q < 7 { checksum += 5; } if q == 8 { checksum += 6; }\n"
     "    var w = q; var step = r % 5 + 1; while w > 0 { checksum += 1; w -= step; }\n"
     "  }\n"
     "}\n"},
    {"a store through an array parameter past its end",
     "var a[5]; var g;\n"
     "func put(cells[], k) { cells[k] = 7; cells[k] = g; return cells[k]; }\n"
     "func main() { var i = 0; while true { g = g + put(a, i); i += 1; } }\n"},
    {"loops that step through an array parameter, the second past its start",
     "var a[10]; var g;\n"
     "func fill(cells[], step) {\n"
     "  var v = g; var j = 0; var n = 10; var low = -5;\n"
     "  while j < n { cells[j] = v; j += step; }\n"
     "  j = 9;\n"
     "  while low < j { cells[j] = 1; j -= step; }\n"
     "  return 0;\n"
     "}\n"
     "func main() { var k = 0; while k < 30 { g += 1; fill(a, 7 + k % 2); k += 1; } fill(a, 3); }\n"},
    {"the third edition's built-ins, and scans of every width",
     "var g; var n;\n"
     "func main() {\n"
     "  while n < 200 {\n"
     "    g += scan(n * 7, n % 13) + reload() + heard() + pinged_time() + teammate(n % 7);\n"
     "    keep(n % 70, g); g = g ^ kept((n + 3) % 66);\n"
     "    if n % 5 == 0 { fire(n, g % 800, n % 5); send(g, n); g += receive() + sender() + message(n % 6); }\n"
     "    n += 1;\n"
     "  }\n"
     "  print(g);\n"
     "}\n"},
    {"calls nested too deep",
     "var g;\n"
     "func down(n) { g += 1; if n < 1 { return 0; } return down(n - 1) + 1; }\n"
     "func main() { while true { g = down(g * 7); } }\n"},
};

// What the world and the robot's owner can see of a run: its state, the
// instructions it paid for, the globals, the locals of every call, the
// fault, what it printed and kept; not which instruction it stands at
// nor the operand cells that a wide instruction's parts use on the way.
std::string seen_of(const RobotCore& robot) {
  std::string text = "state " + std::to_string(static_cast<int>(robot.state())) + " executed " +
                     std::to_string(robot.instructions_executed()) + " fault '" +
                     robot.fault().describe() + "'\nglobals";
  for (std::uint32_t cell = 0; cell < robot.program().global_cells; ++cell)
    text += " " + std::to_string(robot.global(cell));
  text += "\ncalls";
  for (const CallFrame& call : robot.call_stack()) {
    const Function& f = robot.program().functions[call.function];
    text += " " + std::to_string(call.function) + "/" + std::to_string(call.frame_base) + ":";
    for (std::uint32_t local = 0; local < f.locals; ++local)
      text += " " + std::to_string(robot.stack_cell(call.frame_base + local));
  }
  for (const LogEntry& entry : robot.log()) text += " print " + std::to_string(entry.value);
  text += "\nmemory";
  for (Cell slot : robot.memory().slots) text += " " + std::to_string(slot);
  return text;
}

// The same robots written with wide instructions (version 5) against the
// baseline machine on their narrow ones (version 4): budgets that end
// inside a wide instruction, and faults inside one, must leave the world
// and the robot's memory as its parts would, run for run.
TEST(MachineDispatch, WideInstructionsPlayAsTheirParts) {
  for (const auto& robot : kRobots) {
    SCOPED_TRACE(robot.name);
    const auto narrow = testing::build_version(robot.source, 4);
    const auto wide = testing::build_version(robot.source, 5);
    ASSERT_TRUE(narrow && wide);
    ASSERT_LT(wide->code.size(), narrow->code.size()) << "no wide instruction was written";
    for (const std::uint32_t budget : {1u, 2u, 3u, 4u, 5u, 7u, 50u, 51u, 1000u}) {
      SCOPED_TRACE("budget " + std::to_string(budget));
      BaselineRobot baseline(narrow, 5);
      Robot threaded(wide, 5, Dispatch::kThreaded);
      Robot switched(wide, 5, Dispatch::kSwitch);
      RecordingWorld worlds[3] = {world_for_test(), world_for_test(), world_for_test()};
      const int runs = budget < 10 ? 2500 : 300;
      for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const RunReport expected = baseline.run(worlds[0], budget);
        EXPECT_EQ(threaded.run(worlds[1], budget).executed, expected.executed);
        EXPECT_EQ(switched.run(worlds[2], budget).executed, expected.executed);
        const std::string want = seen_of(baseline);
        EXPECT_EQ(seen_of(threaded), want);
        EXPECT_EQ(seen_of(switched), want);
        EXPECT_EQ(worlds[1].actions, worlds[0].actions);
        EXPECT_EQ(worlds[2].actions, worlds[0].actions);
        if (::testing::Test::HasFailure()) return;
        if (expected.state == RobotState::kHalted || expected.state == RobotState::kFaulted) break;
        for (RecordingWorld& world : worlds) ++world.ticks;
      }
    }
  }
}

TEST(MachineDispatch, MatchesTheBaselineInstructionForInstruction) {
  for (const auto& robot : kRobots) {
    SCOPED_TRACE(robot.name);
    for (const std::uint32_t budget : {1u, 2u, 3u, 4u, 5u, 7u, 50u, 51u, 1000u})
      expect_same_runs(robot.source, budget, budget < 10 ? 2500 : 300);
  }
}

}  // namespace
}  // namespace gearfray::robots
