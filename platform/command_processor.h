// The command processor: one command line run by /bin/sh -c, with the
// game's companion directory first on PATH.
#ifndef GEARFRAY_PLATFORM_COMMAND_PROCESSOR_H
#define GEARFRAY_PLATFORM_COMMAND_PROCESSOR_H

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gearfray {

// The directory of the companion programs that the command processor puts
// first on PATH, as an absolute name: GEARFRAY_TOOLS when it is set (empty:
// none), else the directory installed beside the program; empty when the
// directory does not exist, so that PATH is left as it is. A GEARFRAY_TOOLS
// that names no folder, or a folder whose name holds a ':' (PATH would
// take it as two), is not used: the directory beside the program is, and
// `warning` (when given) says why. A directory is only ever put on PATH
// whole: one whose name holds a ':' is not put there at all.
// Worked out once for each GEARFRAY_TOOLS value.
std::string companion_directory(std::string* warning = nullptr);
// The same for a given GEARFRAY_TOOLS value (nullptr: not set) and the
// program's own file name.
std::string companion_directory_for(const char* tools, const std::string& executable,
                                    std::string* warning = nullptr);

// The variable that tells a companion program that the hub runs it: the
// words of the hub's command lines are names (a robot may be called "-x"),
// never options.
inline constexpr const char* kHubMarker = "GEARFRAY_HUB=1";

// The environment `variables` (ending with nullptr) for a command, with the
// directory `tools` first on PATH (unchanged when `tools` is empty) and
// kHubMarker in place of any GEARFRAY_HUB that was set; then each of
// `extra` ("NAME=value"), in place of any variable of that name.
std::vector<std::string> command_environment(char** variables, const std::string& tools,
                                             std::span<const std::string> extra = {});

// Starts /bin/sh -c `command_line` on the terminal as it stands and waits
// for it to end. kCommandRan once the shell has started and ended, whatever
// the command did (an unknown command, a non-zero exit status, a signal);
// kCommandNotStarted only when the shell itself cannot be started, or the
// line holds a NUL byte, which the shell could not be given. While it
// waits, SIGINT and SIGQUIT are ignored here and keep their effect on the
// command, as with system().
// `extra` ("NAME=value") goes into the command's environment as above.
int run_through_shell(std::string_view command_line, std::span<const std::string> extra = {});

// For a signal handler that is about to end the program while a command
// runs, so that no program it started is left running: passes the signal
// on to the command (to the whole process group when the program leads its
// own, which takes in whatever the shell started, else to the shell) and
// waits up to two seconds for the shell to end. true when no command runs
// any more. Async-signal-safe.
bool end_running_command(int signal_number);
// For a command that did not end so: kills it with SIGKILL. When the
// program leads its process group that is the whole group, this program
// included, so the program itself ends by SIGKILL; else only the shell.
// Async-signal-safe.
void kill_running_command();

}  // namespace gearfray

#endif
