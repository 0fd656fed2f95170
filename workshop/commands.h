// The robot file commands. create, edit, compile and incl are started by
// the main menu; debug, which starts the robot debugger on a compiled
// robot, is offered by no menu. Each is handed the console it asks on, the
// command processor that runs the editor or the compiler, and the play
// folder whose robot files it names.
#ifndef GEARFRAY_WORKSHOP_COMMANDS_H
#define GEARFRAY_WORKSHOP_COMMANDS_H

#include <cstddef>

namespace gearfray {

class CommandRunner;
class Console;
class PlayFolder;

// The characters that an answer buffer keeps of a typed line (its size
// less the terminator): the main menu's answers and the typed file names.
inline constexpr std::size_t kMenuLineKeep = 255;

// A robot name, and so a typed name, has at most this many characters; a
// longer typed name is cut to it, as the DOS file system cuts it, so that
// the robot picker and the tournament find the file.
inline constexpr std::size_t kRobotNameMax = 8;

// The characters kept of a compiler listing line in one piece; a longer
// line is shown in several pieces.
inline constexpr std::size_t kListingPiece = 255;

// Each runs to its end and returns.
void create(Console& console, CommandRunner& commands, PlayFolder& folder);
void edit(Console& console, CommandRunner& commands, PlayFolder& folder);
void compile(Console& console, CommandRunner& commands, PlayFolder& folder);
void incl(Console& console, CommandRunner& commands, PlayFolder& folder);
void debug(Console& console, CommandRunner& commands, PlayFolder& folder);

}  // namespace gearfray

#endif
