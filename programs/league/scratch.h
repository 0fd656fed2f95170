// The scratch folders that league games are played in, under $TMPDIR: each
// is named "gearfray-league-PID-XXXXXX" after the league that made it, so
// that folders left by a league that was killed (and could not remove
// them) can be told from those of a league that still runs, and removed.
#ifndef GEARFRAY_PROGRAMS_LEAGUE_SCRATCH_H
#define GEARFRAY_PROGRAMS_LEAGUE_SCRATCH_H

#include <string>

namespace gearfray::league {

// The mkdtemp() pattern of a scratch folder of this process.
std::string scratch_pattern();

// Removes every scratch folder in `temp_folder` that this user owns and
// that a process which no longer runs made; how many went. A link, a file
// or another user's folder of that name is left alone.
int remove_left_scratch(const std::string& temp_folder);

}  // namespace gearfray::league

#endif
