// What the tournament benchmark's stand-in for the arena program `fast`
// leaves after a game, written with the arena programs' own code for the
// exchange files: a score for every robot, the stop flag 0 (go on), and a
// "stats.json" of the form and size `fast` leaves for robots that played
// (every robot's statistics and an empty log), so that the hub's work
// after the run is that of a real game.
#ifndef GEARFRAY_MATCH_STANDIN_FILES_H
#define GEARFRAY_MATCH_STANDIN_FILES_H

#include <string>
#include <string_view>
#include <vector>

namespace gearfray::standin {

// The robots of an arena command line ("fast A B C "): its words after the first.
std::vector<std::string> robots_of(std::string_view command_line);

// true when every file was written.
bool write_files(const std::vector<std::string>& robots);

}  // namespace gearfray::standin

#endif
