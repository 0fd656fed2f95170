// The match commands of the main menu: the match set and the tournament.
// Each runs to its end and returns. Each is handed the console it asks
// and shows on, the command processor that runs the arena programs (and
// the environment they are given), the play folder with its robots,
// exchange files, results and lock, and the clock.
#ifndef GEARFRAY_MATCH_COMMANDS_H
#define GEARFRAY_MATCH_COMMANDS_H

#include <cstdint>

namespace gearfray {

class Clock;
class CommandRunner;
class Console;
class PlayFolder;

void set(Console& console, CommandRunner& commands, PlayFolder& folder, Clock& clock);
// In fast mode (non-zero `fast`) the games are played by the fast program.
void tournament(Console& console, CommandRunner& commands, PlayFolder& folder, Clock& clock,
                std::int16_t fast);

}  // namespace gearfray

#endif
