// The arena programs: `arena` plays a match on the screen, `fast` plays it
// at full speed with one line of result. Both are this file, built twice.
//
//   arena NAME...   /   fast NAME...
//
// Each NAME is a robot whose compiled code is NAME.rac in the current
// directory (any letter case). "message.dat" says which match of how many
// this is; afterwards "score.dat" holds one score per NAME and
// "message.dat" holds 1 when the operator halted play, else 0. The exit
// status is always 0. GEARFRAY_SEED, when set, chooses the seed.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "tools/arena/console.h"
#include "tools/arena/machine_loader.h"
#include "tools/arena/screen.h"
#include "tools/arena/session.h"

#ifndef GEARFRAY_ARENA_ON_SCREEN
#error "build with GEARFRAY_ARENA_ON_SCREEN=1 (arena) or 0 (fast)"
#endif

using namespace gearfray::arena;

int main(int argc, char** argv) {
  constexpr bool kOnScreen = GEARFRAY_ARENA_ON_SCREEN != 0;
  std::vector<std::string> names(argv + 1, argv + argc);
  SeedChoice seed = choose_seed(std::getenv("GEARFRAY_SEED"),
                                static_cast<std::uint64_t>(std::time(nullptr)));
  RunOutcome outcome;
  {
    Console console(kOnScreen);
    if (kOnScreen) console.wait_for_room();
    outcome = run(names, machine_loader(), seed, kOnScreen, console,
                  [&console](std::string_view text) { console.write(text); });
  }
  for (std::string line : outcome.report) {
    // The lines name robots, whose names may hold any byte.
    for (char& c : line) c = shown_glyph(c);
    std::printf("%s\n", line.c_str());
  }
  return 0;
}
