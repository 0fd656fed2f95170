// The `compile NAME` program, as a function over the current directory:
// reads NAME.RBC (found whatever its letter case) and the .RIN files it
// includes from this directory only, writes the compiled robot when there
// are no errors, and always writes ERROR.TXT.
#ifndef GEARFRAY_ROBOTS_COMPILE_COMMAND_H
#define GEARFRAY_ROBOTS_COMPILE_COMMAND_H

#include <string_view>

#include "robots/folder.h"

namespace gearfray::robots {

inline constexpr const char* kListingFile = "ERROR.TXT";

// Exit statuses of `compile`.
inline constexpr int kCompiled = 0;
inline constexpr int kCompileErrors = 1;   // errors in the robot, or a file missing
inline constexpr int kCompileUsage = 2;    // no usable robot name
inline constexpr int kCompileFailure = 3;  // a file could not be written

// Runs the compiler on the robot `argument` names and returns the exit
// status. The compiled robot is written as the robot name as given
// followed by ".rac", unless a compiled robot of that name already exists
// in another letter case, which is then replaced under its own name.
int compile_command(std::string_view argument);

}  // namespace gearfray::robots

#endif
