// The league's progress: on a terminal one line redrawn in place, a bar
// with the games done, games a second and the time left; elsewhere one
// plain line per finished game.
#ifndef GEARFRAY_PROGRAMS_LEAGUE_PROGRESS_H
#define GEARFRAY_PROGRAMS_LEAGUE_PROGRESS_H

#include <string>

namespace gearfray::league {

// "[######..............]  12/40 games  3.1 games/s  0:09 left": `done`
// of `total` games, `played` of them in the `seconds` since this run
// began (no rate or time left before one is played).
std::string progress_bar(int done, int total, int played, double seconds, int width = 20);

// "game 12 (7/40): SNIPER 2, RAMMER 1, SITTER 0"
std::string progress_line(int number, int done, int total, const std::string& scores);

}  // namespace gearfray::league

#endif
