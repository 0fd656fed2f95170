// The debugger's screen at any size: the source with the cursor and the
// breakpoints on the left, over the robot's state and its print log; the
// practice field, the watched variable, the calls with their locals, the
// globals and the memory between matches on the right; the robot's state
// and senses under them.
#ifndef GEARFRAY_PROGRAMS_DEBUG_LAYOUT_H
#define GEARFRAY_PROGRAMS_DEBUG_LAYOUT_H

#include <string>
#include <string_view>
#include <vector>

namespace gearfray::debug {

class Debugger;
struct ShownSenses;

// Text from a file (source lines, names) as it may go to the screen:
// printable ASCII stays, every other byte becomes one '?', so that no byte
// moves the cursor or reprograms the terminal and each takes one column.
std::string shown(std::string_view text);

// The row of the robot's senses: "Senses  heard 90 at tick 12  pinged -
// reload 0  last shell did 5 at tick 40  died -" ("-" for one that never
// happened).
std::string sense_row(const ShownSenses& senses);

// `rows` rows of at most `columns` columns; `keys` is the last row.
std::vector<std::string> lay_out(Debugger& debugger, const std::string& keys, int columns, int rows);

// The practice field drawn in `columns` by `rows` cells inside a frame:
// R the robot, T the target (or the first letter of a robot opponent's
// name), * a shell in the air.
std::vector<std::string> field_map(const Debugger& debugger, int columns, int rows);

}  // namespace gearfray::debug

#endif
