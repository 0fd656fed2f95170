// Compiled robots on the robot machine: the loader that checks a .rac file
// and the controller that runs its program a tick at a time.
#ifndef GEARFRAY_TOOLS_ARENA_MACHINE_LOADER_H
#define GEARFRAY_TOOLS_ARENA_MACHINE_LOADER_H

#include <cstdint>
#include <memory>

#include "robots/program.h"
#include "tools/arena/session.h"

namespace gearfray::arena {

// Loads NAME.rac from the current directory, any letter case.
RobotLoader machine_loader();

// A controller that runs a loaded program on the machine.
std::unique_ptr<RobotController> machine_controller(std::shared_ptr<const robots::Program> program,
                                                    std::uint64_t seed);

}  // namespace gearfray::arena

#endif
