// The hub's main menu and the commands it starts: those of workshop/ and
// match/, whose headers declare them.
#ifndef GEARFRAY_SHELL_GEARFRAY_H
#define GEARFRAY_SHELL_GEARFRAY_H

#include "match/commands.h"
#include "workshop/commands.h"

namespace gearfray {

// The program: title screen, then the main menu until the player leaves.
[[noreturn]] void gearfray_main();
void print_menu();

// The fast-mode answer: fast when its first character is y or Y.
bool fast_answer(const char* line);

}  // namespace gearfray

#endif
