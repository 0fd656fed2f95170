// The match commands of the main menu: the match set and the tournament.
// Each runs to its end and returns.
#ifndef GEARFRAY_MATCH_COMMANDS_H
#define GEARFRAY_MATCH_COMMANDS_H

#include <cstdint>

namespace gearfray {

void set();
// In fast mode (non-zero `fast`) the games are played by the fast program.
void tournament(std::int16_t fast);

}  // namespace gearfray

#endif
