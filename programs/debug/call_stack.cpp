/*
 * Builds the debugger's view of a running robot. shown_frames walks the robot's call stack, giving
 * each frame its function name, source place and locals, and shown_globals reads every global from
 * the program's symbol table. find_variable searches those frames and then the globals by name,
 * and value_text and variable_rows turn a variable's values into text. Array parameters are read
 * through the reference their slot holds, into global or stack memory.
 */
#include "programs/debug/call_stack.h"

#include <algorithm>

#include "machine/opcodes.h"

namespace gearfray::debug {
namespace {

using robots::Cell;
using robots::LocalSymbol;

// Elements read of an array parameter: its size is a cell of the robot's
// own, so it is not trusted to be small.
constexpr Cell kMostElementsShown = 1 << 16;

Cell referenced_cell(const robots::Robot& robot, Cell reference, Cell index) {
  // The sum is taken in 64 bits so that a reference near the top of Cell's range plus an index
  // does not overflow.
  const std::int64_t address = static_cast<std::int64_t>(reference) + index;
  // References below kStackReference address globals; the others address the stack, counted from
  // kStackReference.
  if (reference < robots::kStackReference) return robot.global(static_cast<std::uint32_t>(address));
  return robot.stack_cell(static_cast<std::uint32_t>(address - robots::kStackReference));
}

std::vector<ShownVariable> frame_locals(const robots::Robot& robot, const robots::Function& function,
                                        std::uint32_t base) {
  std::vector<ShownVariable> locals;
  const auto cell = [&](std::uint32_t slot) { return robot.stack_cell(base + slot); };
  // Without local names each slot is shown alone as "local N".
  if (!robot.program().has_local_names) {
    for (std::uint32_t slot = 0; slot < function.locals; ++slot)
      locals.push_back({"local " + std::to_string(slot), false, {cell(slot)}});
    return locals;
  }
  for (const LocalSymbol& local : function.local_names) {
    // Every kind other than a plain variable is shown as an array.
    ShownVariable shown{local.name, local.kind != LocalSymbol::kVariable, {}};
    if (local.kind == LocalSymbol::kArrayParameter) {
      const Cell reference = cell(local.cell);
      // The slot holds the reference and the next cell the size; a negative size shows nothing and
      // a larger one stops at 65536 elements.
      const Cell size = std::clamp<Cell>(cell(local.cell + 1), 0, kMostElementsShown);
      // A negative reference shows the parameter with no values.
      if (reference >= 0)
        for (Cell i = 0; i < size; ++i) shown.values.push_back(referenced_cell(robot, reference, i));
    } else {
      for (std::uint32_t i = 0; i < local.size; ++i) shown.values.push_back(cell(local.cell + i));
    }
    locals.push_back(std::move(shown));
  }
  return locals;
}

}  // namespace

std::vector<ShownFrame> shown_frames(const robots::Robot& robot) {
  std::vector<ShownFrame> frames;
  const robots::Program& program = robot.program();
  const std::vector<robots::CallFrame> calls = robot.call_stack();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const robots::CallFrame& call = calls[i];
    // A frame whose function index lies outside the program's functions is left out.
    if (call.function >= program.functions.size()) continue;
    const robots::Function& function = program.functions[call.function];
    // A caller stands at its call, the instruction before its return point.
    const std::uint32_t at = i == 0 || call.pc == 0 ? call.pc : call.pc - 1;
    // Function 0 is shown as "(start-up)".
    frames.push_back(ShownFrame{call.function == 0 ? "(start-up)" : function.name,
                                robots::source_place(program, at),
                                frame_locals(robot, function, call.frame_base)});
  }
  return frames;
}

std::vector<ShownVariable> shown_globals(const robots::Robot& robot) {
  std::vector<ShownVariable> globals;
  for (const robots::GlobalSymbol& symbol : robot.program().globals) {
    ShownVariable shown{symbol.name, symbol.size > 1, {}};
    for (std::uint32_t i = 0; i < symbol.size; ++i) shown.values.push_back(robot.global(symbol.cell + i));
    globals.push_back(std::move(shown));
  }
  return globals;
}

std::optional<ShownVariable> find_variable(const robots::Robot& robot, const std::string& name) {
  // Frames are searched in call_stack order before the globals, and the first match wins, so a
  // local hides a global of the same name.
  for (const ShownFrame& frame : shown_frames(robot))
    for (const ShownVariable& local : frame.locals)
      if (local.name == name) return local;
  for (const ShownVariable& global : shown_globals(robot))
    if (global.name == name) return global;
  return std::nullopt;
}

std::string value_text(const ShownVariable& variable) {
  std::string text;
  // Values are separated by single spaces, with none before the first.
  for (Cell value : variable.values) text += (text.empty() ? "" : " ") + std::to_string(value);
  return text;
}

std::vector<std::string> variable_rows(const ShownVariable& variable, std::size_t width) {
  std::string head = variable.name;
  if (variable.array) head += "[" + std::to_string(variable.values.size()) + "]";
  head += " =";
  std::vector<std::string> rows;
  std::string row = head;
  // Later rows are indented to line up after "NAME =", but by no more than half the width.
  const std::string indent(std::min<std::size_t>(head.size() + 1, width / 2), ' ');
  for (Cell value : variable.values) {
    const std::string one = " " + std::to_string(value);
    // A row is broken only once it holds more than the indent, so a value wider than the width
    // still goes on a row.
    if (row.size() + one.size() > width && row.size() > indent.size()) {
      rows.push_back(row);
      row = indent;
    }
    row += one;
  }
  rows.push_back(row);
  return rows;
}

}  // namespace gearfray::debug
