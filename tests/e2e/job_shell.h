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

// The same for many stops: after each, the shell asks for its line and
// continues the program with fg, until the program ends. Its question
// counts the stops ("shell> #1 ", "shell> #2 "...), so that each can be
// told from the ones before, which may still be on the screen.
inline std::string repeating_job_shell(const std::string& path, const std::string& command) {
  // A job that stops gives the status 128 + SIGTSTP, at its start and at fg.
  std::ofstream(path) << "#!/bin/bash\nset -m\n" << command << "\nstatus=$?\nstops=0\n"
                      << "while [ \"$status\" -eq $((128 + $(kill -l TSTP))) ]; do\n"
                      << "  stops=$((stops + 1))\n  read -r -p \"" << kShellPrompt << " #$stops \" line\n  fg\n"
                      << "  status=$?\ndone\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

}  // namespace gearfray::e2e

#endif
