// Speed of the robot machine and of the compiler. Each figure comes with a
// baseline measured in the same run:
//  - the machine: instructions per second on a typical robot loop, against
//    the same loop written in C++ and run through the same RobotWorld, and
//    against the baseline machine (machine/baseline_machine.h, the machine
//    before its threaded dispatch); the same for a robot that uses its
//    whole budget every tick, a tick at a time (a mix of arithmetic, arrays
//    and calls, and the counting robot of arena_bench's FiveBusyRobots);
//  - the compiler: a generated 1,000-line robot, compiled, against only
//    splitting the same text into tokens.
// Build and run: cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   && ninja -C build-release machine_bench && build-release/bin/machine_bench
#include <benchmark/benchmark.h>

#include "machine/baseline_machine.h"
#include "machine/builtins.h"
#include "lang/compiler.h"
#include "lang/machine_setup.h"
#include "lang/lexer.h"
#include "machine/machine.h"
#include "machine/rac_format.h"

namespace gearfray::robots {
namespace {

// An arena that answers at once: the robot's own work is what is timed.
class QuietWorld : public RobotWorld {
 public:
  Cell scan(Cell direction, Cell) override {
    ++scans;
    return direction % 90 == 0 ? 350 : 0;
  }
  bool fire(Cell, Cell) override { return true; }
  void drive(Cell, Cell) override {}
  Cell x() override { return 500; }
  Cell y() override { return 500; }
  Cell heading() override { return 0; }
  Cell speed() override { return 0; }
  Cell damage() override { return 0; }
  Cell time() override { return 0; }
  std::uint64_t scans = 0;
};

// The machine's counters, the same in every benchmark of the machine (a
// report in CSV needs them in all): instructions/s counts what a robot's
// budget counts (a scan as kScanCost), dispatched/s each instruction once,
// loops/s the robot's own count of its loops.
void count(benchmark::State& state, double instructions, double scans, double loops) {
  state.counters["instructions/s"] = benchmark::Counter(instructions, benchmark::Counter::kIsRate);
  state.counters["dispatched/s"] =
      benchmark::Counter(instructions - scans * (kScanCost - 1), benchmark::Counter::kIsRate);
  state.counters["loops/s"] = benchmark::Counter(loops, benchmark::Counter::kIsRate);
}

// Scan, aim, fire, keep a little score: what most robots do all match long.
const char* const kTypicalRobot = R"(
var dir; var hits[8]; var shots; var sweeps; var loops;
func aim(d) { return (d + 20) % 360; }
func main() {
  while true {
    var range = scan(dir, 10);
    if range > 0 and range < 700 {
      fire(dir, range);
      hits[dir % 8] += 1;
      shots += 1;
    } else {
      dir = aim(dir);
    }
    var i;
    for i = 0 to 7 { sweeps += hits[i] * i; }
    loops += 1;
  }
}
)";

// How a benchmark runs the robot: on the machine as it is built (threaded
// where it can be), on its switch dispatch, or on the baseline machine.
enum class Runner { kMachine, kSwitch, kBaseline };

// The robot as a match runs it: in the wide instructions of the newest
// .rac, or for the baseline machine in version 4's narrow ones.
std::shared_ptr<const Program> load(const std::string& source, Runner runner) {
  return set_up_robot("BENCH", "BENCH.RBC", source, runner == Runner::kBaseline ? 4 : kRacVersion)
      .program;
}

Dispatch dispatch_of(Runner runner) {
  return runner == Runner::kMachine ? default_dispatch() : Dispatch::kSwitch;
}

// The robot on the runner's machine.
class BenchRobot {
 public:
  BenchRobot(const std::shared_ptr<const Program>& program, Runner runner)
      : runner_(runner), machine_(program, 1, dispatch_of(runner)), baseline_(program, 1) {}
  RunReport run(RobotWorld& world, std::uint32_t budget) {
    return runner_ == Runner::kBaseline ? baseline_.run(world, budget) : machine_.run(world, budget);
  }
  const RobotCore& robot() const {
    if (runner_ == Runner::kBaseline) return baseline_;
    return machine_;
  }

 private:
  Runner runner_;
  Robot machine_;
  BaselineRobot baseline_;
};

// The global `name`'s value.
Cell global_named(const RobotCore& robot, const std::string& name) {
  for (const GlobalSymbol& g : robot.program().globals) {
    if (g.name == name) return robot.global(g.cell);
  }
  return 0;
}

void typical_loop(benchmark::State& state, Runner runner) {
  const auto program = load(kTypicalRobot, runner);
  if (!program) {
    state.SkipWithError("the benchmark robot does not compile");
    return;
  }
  BenchRobot robot(program, runner);
  QuietWorld world;
  std::uint64_t executed = 0;
  for (auto _ : state) executed += robot.run(world, 1'000'000).executed;
  count(state, static_cast<double>(executed), static_cast<double>(world.scans),
        static_cast<double>(global_named(robot.robot(), "loops")));
}
void BM_MachineTypicalLoop(benchmark::State& state) { typical_loop(state, Runner::kMachine); }
BENCHMARK(BM_MachineTypicalLoop);
void BM_MachineSwitchTypicalLoop(benchmark::State& state) { typical_loop(state, Runner::kSwitch); }
BENCHMARK(BM_MachineSwitchTypicalLoop);
void BM_BaselineTypicalLoop(benchmark::State& state) { typical_loop(state, Runner::kBaseline); }
BENCHMARK(BM_BaselineTypicalLoop);

// A robot that uses its whole budget every tick: arithmetic, arrays, an
// array parameter and calls, a scan now and then; run as a match runs it,
// kInstructionsPerTick at a time.
const char* const kBusyRobot = R"(
var table[32]; var total; var turns;
func mix(cells[], n, seed) {
  var i; var acc = seed;
  for i = 0 to n - 1 {
    cells[i] = (cells[i] * 31 + acc) % 1000 - 500;
    acc = (acc ^ (cells[i] << 3) | (acc >> 2)) & 65535;
  }
  return acc;
}
func fold(a, b) {
  if a < b { return b - a; }
  return (a / (b + 1)) + (a % 7) * b;
}
func main() {
  var local[16]; var dir;
  while true {
    var k;
    for k = 0 to 15 { local[k] = local[k] + fold(k * total, turns) % 97; }
    total = (total + mix(table, 32, turns) + mix(local, 16, total)) % 100000;
    turns += 1;
    if turns % 40 == 0 {
      var range = scan(dir, 10);
      if range > 0 { fire(dir, range); } else { dir = (dir + 20) % 360; }
    }
  }
}
)";

// The busy robot of arena_bench's FiveBusyRobots: one global counted up,
// for ever.
const char* const kCountingRobot = "var n;\nfunc main() {\n    while true {\n        n = n + 1;\n    }\n}\n";

void busy_robot(benchmark::State& state, Runner runner, const char* source = kBusyRobot) {
  const auto program = load(source, runner);
  if (!program) {
    state.SkipWithError("the busy robot does not compile");
    return;
  }
  BenchRobot robot(program, runner);
  QuietWorld world;
  std::uint64_t executed = 0;
  for (auto _ : state) {
    for (int tick = 0; tick < 1000; ++tick)
      executed += robot.run(world, kInstructionsPerTick).executed;
  }
  count(state, static_cast<double>(executed), static_cast<double>(world.scans),
        static_cast<double>(global_named(robot.robot(), "turns") + global_named(robot.robot(), "n")));
}
void BM_MachineBusyRobot(benchmark::State& state) { busy_robot(state, Runner::kMachine); }
BENCHMARK(BM_MachineBusyRobot);
void BM_MachineSwitchBusyRobot(benchmark::State& state) { busy_robot(state, Runner::kSwitch); }
BENCHMARK(BM_MachineSwitchBusyRobot);
void BM_BaselineBusyRobot(benchmark::State& state) { busy_robot(state, Runner::kBaseline); }
BENCHMARK(BM_BaselineBusyRobot);
void BM_MachineCountingRobot(benchmark::State& state) {
  busy_robot(state, Runner::kMachine, kCountingRobot);
}
BENCHMARK(BM_MachineCountingRobot);
void BM_MachineSwitchCountingRobot(benchmark::State& state) {
  busy_robot(state, Runner::kSwitch, kCountingRobot);
}
BENCHMARK(BM_MachineSwitchCountingRobot);
void BM_BaselineCountingRobot(benchmark::State& state) {
  busy_robot(state, Runner::kBaseline, kCountingRobot);
}
BENCHMARK(BM_BaselineCountingRobot);

// The same loop in C++, for the baseline: iterations per second.
void BM_NativeTypicalLoop(benchmark::State& state) {
  QuietWorld world;
  RobotWorld* arena = &world;
  benchmark::DoNotOptimize(arena);  // calls stay virtual, as the machine's are
  Cell dir = 0, shots = 0, sweeps = 0;
  Cell hits[8] = {};
  std::uint64_t loops = 0;
  for (auto _ : state) {
    for (int n = 0; n < 10'000; ++n) {
      const Cell range = arena->scan(dir, 10);
      if (range > 0 && range < 700) {
        arena->fire(dir, range);
        hits[dir % 8] += 1;
        shots += 1;
      } else {
        dir = (dir + 20) % 360;
      }
      for (int i = 0; i <= 7; ++i) sweeps += hits[i] * i;
      benchmark::DoNotOptimize(sweeps);
    }
    loops += 10'000;
  }
  benchmark::DoNotOptimize(shots);
  count(state, 0, 0, static_cast<double>(loops));
}
BENCHMARK(BM_NativeTypicalLoop);

// A robot of 1,000 lines: many functions with loops, tests, arrays.
std::string thousand_line_robot() {
  std::string source = "const LIMIT = 700;\nvar table[64];\nvar total;\n\n";
  int lines = 4;
  int function = 0;
  while (lines < 990) {
    const std::string n = std::to_string(function);
    source +=
        "// Helper number " + n + ": works on the table.\n"
        "func helper" + n + "(a, b) {\n"
        "    var i;\n"
        "    var sum = 0;\n"
        "    for i = 0 to 63 {\n"
        "        if table[i] > a and table[i] < LIMIT {\n"
        "            sum += table[i] * b - i;\n"
        "        } else if table[i] == b {\n"
        "            sum -= (a + b) / (i + 1);\n"
        "        } else {\n"
        "            table[i] = (table[i] + a * 3 + b) % 1000;\n"
        "        }\n"
        "    }\n"
        "    while sum > LIMIT {\n"
        "        sum = sum / 2 - scan(a % 360, 5);\n"
        "    }\n"
        "    return sum + atan2(a, b) + sqrt(abs(sum));\n"
        "}\n"
        "\n";
    lines += 19;
    ++function;
  }
  // Exactly 1,000 lines with the three of main().
  for (; lines < 997; ++lines) source += "// (spare line)\n";
  source += "func main() {\n    total = helper0(1, 2);\n}\n";
  return source;
}

void BM_CompileThousandLines(benchmark::State& state) {
  const std::string source = thousand_line_robot();
  for (auto _ : state) {
    CompileResult result = compile_source("BIG", "BIG.RBC", source, {});
    if (!result.program) {
      state.SkipWithError("the 1,000-line robot does not compile");
      return;
    }
    benchmark::DoNotOptimize(result);
  }
  state.counters["lines"] = static_cast<double>(std::count(source.begin(), source.end(), '\n'));
}
BENCHMARK(BM_CompileThousandLines)->Unit(benchmark::kMillisecond);

void BM_TokenizeThousandLines(benchmark::State& state) {
  const std::string source = thousand_line_robot();
  for (auto _ : state) {
    auto tokens = tokenize(source, 0);
    benchmark::DoNotOptimize(tokens);
  }
}
BENCHMARK(BM_TokenizeThousandLines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gearfray::robots

BENCHMARK_MAIN();
