/*
 * Keeps breakpoints as source lines of a program and the instructions where they stop it. toggle
 * moves a request to the nearest line at or after it that has code in the program's line table,
 * sets or clears it there, and then find_stops recomputes every stop from the whole table.
 */
#include "programs/debug/breakpoints.h"

#include <limits>

namespace gearfray::debug {

std::string Breakpoints::toggle(std::uint32_t file, std::uint32_t& line) {
  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t with_code = kNone;
  for (const robots::LineEntry& entry : program_->lines)
    if (entry.file == file && entry.line >= line && entry.line < with_code) with_code = entry.line;
  if (with_code == kNone) return "No code on line " + std::to_string(line) + " or after it";
  const std::uint32_t asked = line;
  line = with_code;
  const std::string where = "line " + std::to_string(line);
  std::string said;
  // A line already set is cleared, so the same request twice sets and then clears.
  if (lines_.erase({file, line})) {
    said = with_code == asked ? "Breakpoint on " + where + " cleared"
                              : "Line " + std::to_string(asked) + " has no code: breakpoint on " + where + " cleared";
  } else {
    lines_.insert({file, line});
    said = with_code == asked ? "Breakpoint set on " + where
                              : "Line " + std::to_string(asked) + " has no code: breakpoint set on " + where;
  }
  find_stops();
  return said;
}

// The first instruction of each run of code of a line with a breakpoint:
// reaching one of them is reaching the line.
void Breakpoints::find_stops() {
  stops_.clear();
  const robots::LineEntry* previous = nullptr;
  for (const robots::LineEntry& entry : program_->lines) {
    // Neighbouring entries of one line form one run; if the line appears again after another line,
    // that later run gets its own stop.
    const bool same_line = previous && previous->file == entry.file && previous->line == entry.line;
    if (!same_line && on(entry.file, entry.line)) stops_.insert(entry.instruction);
    previous = &entry;
  }
}

}  // namespace gearfray::debug
