// challenge: a robot of this folder against every rung of the ladder; see
// programs/challenge/challenge.h for its forms.
#include <cstdio>
#include <exception>

#include "cli/options.h"
#include "programs/challenge/challenge.h"

int main(int argc, char** argv) {
  try {
    return gearfray::challenge::challenge_main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "challenge: %s\n", e.what());
    return gearfray::cli::kFailed;
  }
}
