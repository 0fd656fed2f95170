// The hub's main menu and the commands it starts: those of workshop/ and
// match/, whose headers declare them. The menu is handed every seam to the
// machine and hands each command those it touches.
#ifndef GEARFRAY_SHELL_GEARFRAY_H
#define GEARFRAY_SHELL_GEARFRAY_H

#include "match/commands.h"
#include "platform/clock.h"
#include "platform/command_runner.h"
#include "platform/console.h"
#include "platform/play_folder.h"
#include "workshop/commands.h"

namespace gearfray {

// The program: title screen, then the main menu until the player leaves.
[[noreturn]] void gearfray_main(Console& console, CommandRunner& commands, PlayFolder& folder,
                                Clock& clock);
void print_menu(Console& console);

// The fast-mode answer: fast when its first character is y or Y.
bool fast_answer(const char* line);

}  // namespace gearfray

#endif
