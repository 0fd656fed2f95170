// Compiled robots on the robot machine: the loader that checks a .rac file
// and the controller that runs its program a tick at a time.
#ifndef GEARFRAY_PROGRAMS_ARENA_MACHINE_LOADER_H
#define GEARFRAY_PROGRAMS_ARENA_MACHINE_LOADER_H

#include <cstdint>
#include <memory>

#include "machine/machine.h"
#include "machine/memory_file.h"
#include "machine/program.h"
#include "programs/arena/session.h"

namespace gearfray::arena {

// Loads NAME.rac from the current directory, any letter case. With a
// match's memory, each robot plays with the match number and its memory
// from it; without one, as match 1 of 1 from an empty memory.
RobotLoader machine_loader(robots::MatchMemory* memory = nullptr);

// Runs a loaded program on the robot machine, its budget a tick.
class MachineController : public RobotController {
 public:
  // A robot of a match, with its match number and memory.
  MachineController(std::shared_ptr<const robots::Program> program, std::uint64_t seed,
                    robots::MatchContext context = {});
  // A robot on the dispatch given, as match 1 of 1 (for the tests that
  // hold both dispatches to one another).
  MachineController(std::shared_ptr<const robots::Program> program, std::uint64_t seed,
                    robots::Dispatch dispatch);

  void tick(RobotBody& body) override;
  ProgramState state() const override;
  std::string fault() const override;
  std::vector<PrintedValue> log() const override;
  std::optional<PrintedValue> last_printed() const override;

  // The robot as the machine holds it.
  const robots::Robot& robot() const { return robot_; }

 private:
  robots::Robot robot_;
};

// A controller that runs a loaded program on the machine.
std::unique_ptr<RobotController> machine_controller(std::shared_ptr<const robots::Program> program,
                                                    std::uint64_t seed,
                                                    robots::MatchContext context = {});

}  // namespace gearfray::arena

#endif
