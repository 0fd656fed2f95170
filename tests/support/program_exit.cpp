/*
 * Turns code that ends the program by throwing ProgramExit into its exit status. Exceptions of any
 * other type pass through.
 */
#include "tests/support/program_exit.h"

#include <gtest/gtest.h>

namespace gearfray {

int exit_status_of(const std::function<void()>& code) {
  try {
    code();
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  ADD_FAILURE() << "the program returned instead of ending";
  return -1;
}

}  // namespace gearfray
