// The robot picker: lists the robot files of the current directory,
// numbered from 0, and lets the player choose one of them by number.
#ifndef GEARFRAY_WORKSHOP_SELECT_H
#define GEARFRAY_WORKSHOP_SELECT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gearfray {

class Console;
class PlayFolder;

// The kinds of robot file that the picker offers.
inline constexpr std::int16_t kRobotSources = 0;    // "*.rbc"
inline constexpr std::int16_t kCompiledRobots = 1;  // "*.rac" (any non-zero type)

// The most entries the list holds. When more files match, the first ones
// in name order are listed.
inline constexpr std::size_t kMaxPickerEntries = 200;

// The characters kept of a typed answer.
inline constexpr std::size_t kPickerLineKeep = 254;

// What the picker returns when the player gives up (or the keyboard ends).
inline constexpr const char* kAbort = "abort";

// Lets the player pick a robot source (type 0) or a compiled robot (any
// other type). Returns the robot name followed by one blank, ready to be
// appended to a command line, or "abort" when the player types -1. Any
// other answer that names no listed robot is answered with a beep and the
// list is shown again. The list is of the robot files of `folder`.
std::string select_robot(Console& console, PlayFolder& folder, std::int16_t type);

// The robot names of the found file names: each cut at its first ".",
// sorted by byte value, at most kMaxPickerEntries of them.
std::vector<std::string> robot_list(std::vector<std::string> file_names);

}  // namespace gearfray

#endif
