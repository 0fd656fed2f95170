// Speed of the robot machine and of the compiler. Each figure comes with a
// baseline measured in the same run:
//  - the machine: instructions per second on a typical robot loop, against
//    the same loop written in C++ and run through the same RobotWorld;
//  - the compiler: a generated 1,000-line robot, compiled, against only
//    splitting the same text into tokens.
// Build and run: cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   && ninja -C build-release robots_bench && build-release/bin/robots_bench
#include <benchmark/benchmark.h>

#include "robots/builtins.h"
#include "robots/compiler.h"
#include "robots/lexer.h"
#include "robots/machine.h"
#include "robots/rac_format.h"

namespace gearfray::robots {
namespace {

// An arena that answers at once: the robot's own work is what is timed.
class QuietWorld : public RobotWorld {
 public:
  Cell scan(Cell direction, Cell) override { return direction % 90 == 0 ? 350 : 0; }
  bool fire(Cell, Cell) override { return true; }
  void drive(Cell, Cell) override {}
  Cell x() override { return 500; }
  Cell y() override { return 500; }
  Cell heading() override { return 0; }
  Cell speed() override { return 0; }
  Cell damage() override { return 0; }
  Cell time() override { return 0; }
};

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

std::shared_ptr<const Program> load(const std::string& source) {
  const CompileResult compiled = compile_source("BENCH", "BENCH.RBC", source, {});
  if (!compiled.program) return nullptr;
  return load_rac(write_rac(*compiled.program)).program;
}

void BM_MachineTypicalLoop(benchmark::State& state) {
  const auto program = load(kTypicalRobot);
  if (!program) {
    state.SkipWithError("the benchmark robot does not compile");
    return;
  }
  Robot robot(program, 1);
  QuietWorld world;
  std::uint64_t executed = 0;
  for (auto _ : state) executed += robot.run(world, 1'000'000).executed;
  state.counters["instructions/s"] =
      benchmark::Counter(static_cast<double>(executed), benchmark::Counter::kIsRate);
  std::uint32_t loops_cell = 0;
  for (const GlobalSymbol& g : program->globals) {
    if (g.name == "loops") loops_cell = g.cell;
  }
  state.counters["loops/s"] = benchmark::Counter(static_cast<double>(robot.global(loops_cell)),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MachineTypicalLoop);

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
  state.counters["loops/s"] =
      benchmark::Counter(static_cast<double>(loops), benchmark::Counter::kIsRate);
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
