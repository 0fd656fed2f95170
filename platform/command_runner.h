// Running a command line through the command processor, in the program's
// own environment, which every command inherits.
#ifndef GEARFRAY_PLATFORM_COMMAND_RUNNER_H
#define GEARFRAY_PLATFORM_COMMAND_RUNNER_H

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace gearfray {

// What the command processor reports: started and ended (whatever the
// command itself did), or could not be started at all.
inline constexpr int kCommandRan = 0;
inline constexpr int kCommandNotStarted = -1;

class CommandRunner {
 public:
  virtual ~CommandRunner() = default;

  // Runs one command line through the shell: kCommandRan or
  // kCommandNotStarted. The command gets the screen as drawn so far.
  virtual int run_command(std::string_view command_line) = 0;
  // The same with `variables` ("NAME=value") in the command's environment,
  // each in place of any variable of that name the program has.
  virtual int run_command_with(std::string_view command_line,
                               std::span<const std::string> variables) = 0;
  // A variable of the program's own environment, which the commands are
  // given too; nullopt when it is not set.
  virtual std::optional<std::string> environment_variable(std::string_view name) = 0;
};

}  // namespace gearfray

#endif
