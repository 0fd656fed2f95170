// Compiled robots on the robot machine: the loader that checks a .rac file
// and the controller that runs its program a tick at a time.
#ifndef GEARFRAY_TOOLS_ARENA_MACHINE_LOADER_H
#define GEARFRAY_TOOLS_ARENA_MACHINE_LOADER_H

#include "tools/arena/session.h"

namespace gearfray::arena {

RobotLoader machine_loader();

}  // namespace gearfray::arena

#endif
