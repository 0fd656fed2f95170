// Runs code under test that ends the program: on the FakeConsole, ending
// the program throws ProgramExit, which this catches.
#ifndef GEARFRAY_TESTS_SUPPORT_PROGRAM_EXIT_H
#define GEARFRAY_TESTS_SUPPORT_PROGRAM_EXIT_H

#include <functional>

namespace gearfray {

// Thrown where a fake ends the program (FakeConsole::exit_program).
struct ProgramExit {
  int status;
};

// Runs `code` and gives the status that it ended the program with. Code
// that returns instead is a test failure, and gives -1.
int exit_status_of(const std::function<void()>& code);

}  // namespace gearfray

#endif
