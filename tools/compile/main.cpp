// compile NAME: compiles the robot NAME.RBC of the current directory into
// NAME.rac and leaves its listing in ERROR.TXT.
#include <cstdio>
#include <exception>

#include "robots/compile_command.h"

int main(int argc, char** argv) {
  try {
    return gearfray::robots::compile_command(argc > 1 ? argv[1] : "");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "compile: %s\n", e.what());
    return gearfray::robots::kCompileFailure;
  }
}
