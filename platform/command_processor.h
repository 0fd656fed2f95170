// The command processor: one command line run by /bin/sh -c, with the
// game's companion directory first on PATH.
#ifndef GEARFRAY_PLATFORM_COMMAND_PROCESSOR_H
#define GEARFRAY_PLATFORM_COMMAND_PROCESSOR_H

#include <string>
#include <string_view>

namespace gearfray {

// The directory of the companion programs that the command processor puts
// first on PATH: GEARFRAY_TOOLS when it is set (empty: none), else the
// directory installed beside the program, when it exists.
std::string companion_directory();

// Starts /bin/sh -c `command_line` on the terminal as it stands and waits
// for it to end. kCommandRan once the shell has started and ended, whatever
// the command did (an unknown command, a non-zero exit status, a signal);
// kCommandNotStarted only when the shell itself cannot be started. While it
// waits, SIGINT and SIGQUIT are ignored here and keep their effect on the
// command, as with system().
int run_through_shell(std::string_view command_line);

}  // namespace gearfray

#endif
