// Breakpoints on source lines. A line without code of its own takes the
// breakpoint on the next line of its file that has some.
#ifndef GEARFRAY_PROGRAMS_DEBUG_BREAKPOINTS_H
#define GEARFRAY_PROGRAMS_DEBUG_BREAKPOINTS_H

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "machine/program.h"

namespace gearfray::debug {

class Breakpoints {
 public:
  explicit Breakpoints(const robots::Program& program) : program_(&program) {}

  // Sets or clears the breakpoint of line `line` of source file `file`
  // (an index into the program's files); says what it did: "Breakpoint
  // set on line 6", "Line 4 has no code: breakpoint set on line 6",
  // "Breakpoint on line 6 cleared", "Line 4 has no code: breakpoint on
  // line 6 cleared", "No code on line 9 or after it".
  // `line` becomes the line that took the breakpoint.
  std::string toggle(std::uint32_t file, std::uint32_t& line);

  bool on(std::uint32_t file, std::uint32_t line) const { return lines_.count({file, line}) > 0; }
  bool empty() const { return lines_.empty(); }
  // Whether `instruction` begins the code of a line with a breakpoint.
  bool stops_at(std::uint32_t instruction) const { return stops_.count(instruction) > 0; }

 private:
  void find_stops();

  const robots::Program* program_;
  std::set<std::pair<std::uint32_t, std::uint32_t>> lines_;  // file, line
  std::set<std::uint32_t> stops_;
};

}  // namespace gearfray::debug

#endif
