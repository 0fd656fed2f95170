// The robot machine as it was before its instructions were decoded at load
// time and dispatched through threaded code: one switch over the loaded
// program's instructions, run on a Robot's own state. It is kept, the same
// in what it does, as the baseline that machine_bench measures the machine
// against and as the reference that the machine's tests compare it with;
// no program ships it.
#ifndef GEARFRAY_MACHINE_BASELINE_MACHINE_H
#define GEARFRAY_MACHINE_BASELINE_MACHINE_H

#include <cstdint>
#include <memory>
#include <utility>

#include "machine/machine.h"

namespace gearfray::robots {

// A robot on the baseline machine: the narrow instructions of .rac version
// 4 and older (a wide one faults), with the machine's own state and steps.
class BaselineRobot : public RobotCore {
 public:
  BaselineRobot(std::shared_ptr<const Program> program, std::uint64_t random_seed)
      : RobotCore(std::move(program), random_seed) {}
  // As Robot::run.
  RunReport run(RobotWorld& world, std::uint32_t budget);
};

}  // namespace gearfray::robots

#endif
