// A shell with job control around a program under test, as a player's
// shell is: Ctrl-Z stops the program, and the shell then asks for one line
// ("shell> ", what is typed echoed when the terminal is in the shell's mode again) before
// it continues the program with fg. The program runs in its own process
// group with the terminal, so the stop is a real one.
#ifndef GEARFRAY_TESTS_E2E_JOB_SHELL_H
#define GEARFRAY_TESTS_E2E_JOB_SHELL_H

#include <filesystem>
#include <fstream>
#include <string>

namespace gearfray::e2e {

// The shell's question, as the screen shows it (a blank follows it).
inline constexpr char kShellPrompt[] = "shell>";

// Writes the script to `path` and returns it; `command` is a shell command
// line that starts the program.
inline std::string job_shell(const std::string& path, const std::string& command) {
  std::ofstream(path) << "#!/bin/bash\nset -m\n" << command
                      << "\nread -r -p '" << kShellPrompt << " ' line\necho \"[read: $line]\"\nfg\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

// The same for up to `stops` stops: after each, the shell asks for its
// line and continues the program with fg. Its question counts the stops
// ("shell> #1 ", "shell> #2 "...). The steps are written out one after
// another: bash leaves any loop in which a job stops.
inline std::string repeating_job_shell(const std::string& path, const std::string& command, int stops) {
  std::ofstream script(path);
  script << "#!/bin/bash\nset -m\n" << command << "\n";
  for (int stop = 1; stop <= stops; ++stop) {
    // Another stop gives 128 + SIGTSTP; the program's end, its own status.
    script << "read -r -p '" << kShellPrompt << " #" << stop << " ' line\nfg\nstatus=$?\n"
           << "[ \"$status\" -eq $((128 + $(kill -l TSTP))) ] || exit \"$status\"\n";
  }
  script.close();
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

}  // namespace gearfray::e2e

#endif
