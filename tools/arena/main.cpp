// The arena programs: `arena` plays a match on the screen, `fast` plays it
// at full speed with one line of result. Both are this file, built twice.
//
//   arena NAME...   /   fast NAME...
//
// Each NAME is a robot whose compiled code is NAME.rac in the current
// directory (any letter case). "message.dat" says which match of how many
// this is; afterwards "score.dat" holds one score per NAME and
// "message.dat" holds 1 when the operator halted play, else 0. The exit
// status is always 0. GEARFRAY_SEED, when set, chooses the seed; `arena`
// sounds as GEARFRAY_SOUND says, as the hub does. Both leave "stats.json".
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "tools/arena/arena_sound.h"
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
  std::string sound_problem;
  {
    // The match on the screen sounds as GEARFRAY_SOUND says; fast mode is silent.
    std::unique_ptr<SoundSetup> sound =
        kOnScreen ? SoundSetup::open(std::getenv("GEARFRAY_SOUND"), sound_problem) : nullptr;
    Console console(kOnScreen);
    outcome = run(names, machine_loader(), seed, kOnScreen, console,
                  [&console](std::string_view text) { console.write(text); },
                  sound ? sound->sound() : nullptr);
  }
  if (!sound_problem.empty()) outcome.report.insert(outcome.report.begin(), sound_problem);
  for (std::string line : outcome.report) {
    // The lines name robots, whose names may hold any byte.
    for (char& c : line) c = shown_glyph(c);
    std::printf("%s\n", line.c_str());
  }
  return 0;
}
