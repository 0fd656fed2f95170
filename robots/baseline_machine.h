// The robot machine as it was before its instructions were decoded at load
// time and dispatched through threaded code: one switch over the loaded
// program's instructions, run on a Robot's own state. It is kept, the same
// in what it does, as the baseline that robots_bench measures the machine
// against and as the reference that the machine's tests compare it with;
// no program ships it.
#ifndef GEARFRAY_ROBOTS_BASELINE_MACHINE_H
#define GEARFRAY_ROBOTS_BASELINE_MACHINE_H

#include "robots/machine.h"

namespace gearfray::robots {

// As robot.run(world, budget).
RunReport run_baseline(Robot& robot, RobotWorld& world, std::uint32_t budget);

}  // namespace gearfray::robots

#endif
