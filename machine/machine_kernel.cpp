// Runs one robot source on the robot machine from start to end, with an
// arena that answers nothing, and prints the global `checksum`, the CPU
// seconds the run took and the instructions it ran (as a budget counts
// them): the robot's side of scripts/bench.sh's machine section, beside the
// same kernels in Lua and C++ (scripts/machine/).
//
//   machine_kernel SOURCE.RBC          runs it
//   machine_kernel --list SOURCE.RBC   prints its compiled code instead
//
// Built on request, never run by ctest: ninja -C build machine_kernel
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "files/ordinary_file.h"
#include "lang/compiler.h"
#include "lang/machine_setup.h"
#include "machine/machine.h"
#include "machine/rac_format.h"

namespace {

using namespace gearfray::robots;

class SilentWorld : public RobotWorld {
 public:
  Cell scan(Cell, Cell) override { return 0; }
  bool fire(Cell, Cell) override { return false; }
  void drive(Cell, Cell) override {}
  Cell x() override { return 0; }
  Cell y() override { return 0; }
  Cell heading() override { return 0; }
  Cell speed() override { return 0; }
  Cell damage() override { return 0; }
  Cell time() override { return 0; }
};

}  // namespace

int main(int argc, char** argv) {
  const bool list = argc == 3 && std::string(argv[1]) == "--list";
  if (argc != 2 && !list) {
    std::fprintf(stderr, "usage: machine_kernel [--list] SOURCE.RBC\n");
    return 2;
  }
  const char* file = argv[argc - 1];
  // As the compiler reads a robot: an ordinary file, never through a link,
  // at most a source's size.
  const std::optional<std::string> text = gearfray::files::read_file(file, kMaxSourceBytes);
  if (!text || text->size() > kMaxSourceBytes) {
    std::fprintf(stderr, "machine_kernel: cannot read %s\n", file);
    return 1;
  }
  const MachineSetup loaded = set_up_robot("KERNEL", file, *text);
  if (!loaded.program) {
    std::fprintf(stderr, "machine_kernel: %s\n", loaded.error.c_str());
    return 1;
  }
  if (list) {
    for (std::uint32_t i = 0; i < loaded.program->code.size(); ++i) {
      std::printf("%5u  %s\n", i, instruction_text(*loaded.program, i).c_str());
    }
    return 0;
  }
  Robot robot(loaded.program, 1);
  SilentWorld world;
  const std::clock_t start = std::clock();
  while (robot.state() == RobotState::kRunning || robot.state() == RobotState::kWaiting) {
    robot.run(world, 100'000'000);
  }
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  if (robot.state() == RobotState::kFaulted) {
    std::fprintf(stderr, "machine_kernel: %s\n", robot.fault().describe().c_str());
    return 1;
  }
  Cell checksum = 0;
  for (const GlobalSymbol& global : robot.program().globals) {
    if (global.name == "checksum") checksum = robot.global(global.cell);
  }
  std::printf("%d %.6f %llu\n", checksum, seconds,
              static_cast<unsigned long long>(robot.instructions_executed()));
  return 0;
}
