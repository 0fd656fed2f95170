// What the debugger shows of a robot's memory: the calls under way, each
// with its function, source line and locals, and the globals.
#ifndef GEARFRAY_PROGRAMS_DEBUG_CALL_STACK_H
#define GEARFRAY_PROGRAMS_DEBUG_CALL_STACK_H

#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace gearfray::debug {

// A variable or array and its value now: one value for a variable, every
// element for an array (an array parameter shows the caller's array).
struct ShownVariable {
  std::string name;
  bool array = false;
  std::vector<robots::Cell> values;
};

struct ShownFrame {
  std::string function;  // "main", or "(start-up)" for the start-up code
  robots::SourcePlace place;
  std::vector<ShownVariable> locals;
};

// The calls under way, innermost first. A robot compiled without local
// names shows its locals by slot: "local 0", "local 1" ...
std::vector<ShownFrame> shown_frames(const robots::Robot& robot);
std::vector<ShownVariable> shown_globals(const robots::Robot& robot);

// A variable by name: a local of the innermost call that has one, else a
// global; nothing when no such variable is in reach.
std::optional<ShownVariable> find_variable(const robots::Robot& robot, const std::string& name);

// "x = 3", or "list[4] = 1 2 3 4"; an array that does not fit in `width`
// goes on over further rows, indented.
std::vector<std::string> variable_rows(const ShownVariable& variable, std::size_t width);
// The value alone: "3", or "1 2 3 4".
std::string value_text(const ShownVariable& variable);

}  // namespace gearfray::debug

#endif
