// The command processor: one command line run by /bin/sh -c, with the
// game's companion directory first on PATH.
#ifndef GEARFRAY_PLATFORM_COMMAND_PROCESSOR_H
#define GEARFRAY_PLATFORM_COMMAND_PROCESSOR_H

#include <string>
#include <string_view>
#include <vector>

namespace gearfray {

// The directory of the companion programs that the command processor puts
// first on PATH, as an absolute name: GEARFRAY_TOOLS when it is set (empty:
// none), else the directory installed beside the program; empty when the
// directory does not exist, so that PATH is left as it is.
std::string companion_directory();
// The same for a given GEARFRAY_TOOLS value (nullptr: not set) and the
// program's own file name.
std::string companion_directory_for(const char* tools, const std::string& executable);

// The environment `variables` (ending with nullptr) for a command, with the
// directory `tools` first on PATH; unchanged when `tools` is empty.
std::vector<std::string> command_environment(char** variables, const std::string& tools);

// Starts /bin/sh -c `command_line` on the terminal as it stands and waits
// for it to end. kCommandRan once the shell has started and ended, whatever
// the command did (an unknown command, a non-zero exit status, a signal);
// kCommandNotStarted only when the shell itself cannot be started. While it
// waits, SIGINT and SIGQUIT are ignored here and keep their effect on the
// command, as with system().
int run_through_shell(std::string_view command_line);

}  // namespace gearfray

#endif
