// league: rates every compiled robot of the folder from many games played
// on every core; see programs/league/command.h for its forms.
#include <cstdio>
#include <exception>

#include "programs/league/command.h"

int main(int argc, char** argv) {
  try {
    return gearfray::league::league_main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gearfray league: %s\n", e.what());
    return gearfray::league::kLeagueFailed;
  }
}
