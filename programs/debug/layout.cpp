/*
 * Builds the debugger's text screen as a list of rows, each cut to the terminal width. lay_out is
 * the entry point: two status rows, then a body split by a '|' into a left column (source pane, a
 * blank row, print log) and a right column (field map, watch row, scrollable variables), then four
 * robot rows and the key line. Every pane returns its own rows, already fitted to its column
 * width, and lay_out stitches them side by side. Text that comes from the program or the robot
 * goes through shown so that control or non-ASCII bytes cannot reach the terminal. lay_out also
 * writes the clamped variables scroll back into the Debugger, so each screen build can change that
 * state.
 */
#include "programs/debug/layout.h"

#include <algorithm>
#include <cstdint>

#include "files/formatted.h"
#include "programs/debug/call_stack.h"
#include "programs/debug/debugger.h"

namespace gearfray::debug {
namespace {

using robots::Cell;
using robots::RobotState;

// Only cuts text that is too long; shorter text comes back unchanged.
std::string fit(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

// Cuts or pads with spaces to exactly width characters, which keeps the column divider in one
// place on every row.
std::string pad(std::string text, std::size_t width) {
  text = fit(std::move(text), width);
  text.resize(width, ' ');
  return text;
}

const char* state_name(RobotState state) {
  switch (state) {
    case RobotState::kRunning: return "running";
    case RobotState::kWaiting: return "waiting";
    case RobotState::kHalted: return "halted: main() returned";
    case RobotState::kFaulted: return "faulted";
  }
  // Reached only for a value outside the listed enumerators.
  return "";
}

// The source pane: `height` rows around the cursor, each with its marks:
// '>' the line of the next instruction, '*' a breakpoint, [n] the cursor.
std::vector<std::string> source_pane(Debugger& debugger, std::size_t width, int height) {
  std::vector<std::string> rows;
  const robots::Program& program = debugger.program();
  const robots::Robot& robot = debugger.robot();
  // The header row names the next instruction's function and its source place, whichever file the
  // cursor shows.
  const std::uint32_t pc = robot.next_instruction();
  const robots::Function* function = robots::function_at(program, pc);
  const std::string in = function && !function->name.empty() ? " in " + shown(function->name) : "";
  const robots::SourcePlace next = robots::source_place(program, pc);
  rows.push_back(fit(format("Next instruction %u%s: ", pc, in.c_str()) +
                         (next.file.empty() ? "no source line"
                                            : shown(next.file) + " line " + std::to_string(next.line)),
                     width));
  // A cursor file index past the program's file list leaves only the header and a note.
  if (debugger.cursor_file() >= program.files.size()) {
    rows.push_back("  (no source lines)");
    return rows;
  }
  const std::string& file = program.files[debugger.cursor_file()];
  // A null result means the file's text could not be had, and only the header and a note are
  // shown.
  const std::vector<std::string>* lines = debugger.source_lines(file);
  if (!lines) {
    rows.push_back(fit("  " + shown(file) + ": (source file not found)", width));
    return rows;
  }
  // Worked out in 64 bits: a damaged line table may put the cursor on any
  // line up to 4294967295.
  const std::int64_t shown_lines = std::max(1, height - 1);
  const std::int64_t total = static_cast<std::int64_t>(lines->size());
  const std::int64_t cursor = debugger.cursor_line();
  // The window is centred on the cursor and then pulled back so it does not run past the end. With
  // 10 rows and 200 lines, cursor 50 gives 45..54 and cursor 198 gives 191..200. A file shorter
  // than the window starts at 1.
  std::int64_t first = std::max<std::int64_t>(1, cursor - shown_lines / 2);
  first = std::max<std::int64_t>(1, std::min(first, total - shown_lines + 1));
  for (std::int64_t line = first; line < first + shown_lines && line <= total; ++line) {
    const bool is_next = next.file == file && static_cast<std::int64_t>(next.line) == line;
    // Breakpoints are looked up by the cursor file's index, not by its name.
    const bool mark = debugger.breakpoints().on(debugger.cursor_file(), static_cast<std::uint32_t>(line));
    const bool at_cursor = line == cursor;
    // Each prefix is three mark columns, a four-wide line number and a closing mark, so a
    // breakpoint on the cursor line is printed as " *[  12] ".
    rows.push_back(fit(format("%c%c%c%4d%c ", is_next ? '>' : ' ', mark ? '*' : ' ',
                              at_cursor ? '[' : ' ', static_cast<int>(line), at_cursor ? ']' : ' ') +
                           shown((*lines)[line - 1]),
                       width));
  }
  return rows;
}

// "heard 90 at tick 12", or "heard -" when it never has.
std::string sense_text(const char* what, Cell value, Cell tick) {
  // A negative value stands for never sensed, and its tick is then ignored.
  if (value < 0) return std::string(what) + " -";
  return format("%s %d at tick %d", what, value, tick);
}

}  // namespace

// Builds one row from four senses plus reload; a negative shell_time prints "last shell -" in
// place of damage and tick.
std::string sense_row(const ShownSenses& senses) {
  return "Senses  " + sense_text("heard", senses.heard, senses.heard_time) + "  " +
         sense_text("pinged", senses.pinged, senses.pinged_time) + "  " +
         format("reload %d  ", senses.reload) +
         (senses.shell_time < 0
              ? std::string("last shell -")
              : format("last shell did %d at tick %d", senses.shell_damage, senses.shell_time)) +
         "  " + sense_text("died", senses.died, senses.died_time);
}

namespace {

std::vector<std::string> robot_rows(Debugger& debugger, std::size_t width) {
  const ShownSenses senses = debugger.senses();
  const PracticeField& f = debugger.field();
  const arena::Body& body = f.world().robot(f.robot_index());
  // Integer division truncates toward zero, so positions show whole units.
  const auto units = [](std::int64_t subunits) { return static_cast<int>(subunits / arena::kSubunits); };
  return {
      fit(format("Robot   x %d  y %d  heading %d  speed %d  damage %d  time %d", units(body.at.x),
                 units(body.at.y), body.heading, body.speed, body.damage, f.ticks()),
          width),
      fit(format("        driving to %d at %d   shells fired %d, in the air %d", f.wanted_heading(),
                 f.wanted_speed(), f.shots_fired(), f.shells_in_flight()),
          width),
      fit(sense_row(senses), width),
      fit(format("Target  x %d  y %d  damage %d   ", f.target_x(), f.target_y(), f.opponent_damage()) +
              shown(f.opponent().describe()),
          width),
  };
}

// The robot's memory between matches: the slots that hold something.
std::vector<std::string> memory_rows(const robots::Robot& robot, std::size_t width) {
  std::vector<std::string> rows;
  rows.push_back(format("Memory (match %d of %d):", robot.context().match_number,
                        robot.context().matches));
  // The row starts as a single space, so a size above 1 means it holds at least one item.
  std::string row = " ";
  for (std::size_t slot = 0; slot < robot.memory().slots.size(); ++slot) {
    const Cell value = robot.memory().slots[slot];
    // Zero slots are skipped, which keeps only the slots that hold something.
    if (value == 0) continue;
    const std::string item = format(" [%d] %d", static_cast<int>(slot), value);
    // Wraps before an item that would pass width. An item on an empty row is still added, so it is
    // never pushed alone onto a row of its own.
    if (row.size() + item.size() > width && row.size() > 1) {
      rows.push_back(row);
      row = " ";
    }
    row += item;
  }
  // When no slot is nonzero, the placeholder replaces the empty row.
  rows.push_back(row.size() > 1 ? fit(row, width) : "  (every slot 0)");
  return rows;
}

// The print log: the newest entries that fit, newest last.
std::vector<std::string> log_pane(const Debugger& debugger, std::size_t width, int height) {
  const robots::Robot& robot = debugger.robot();
  const std::deque<robots::LogEntry>& log = robot.log();
  std::vector<std::string> rows;
  if (log.empty()) {
    rows.push_back("Printed nothing yet");
    return rows;
  }
  // The count adds entries dropped from the log, so it can exceed the rows that can be listed.
  rows.push_back(fit(format("Printed %llu values, newest last:",
                            static_cast<unsigned long long>(log.size() + robot.log_dropped())),
                     width));
  // One row goes to the header. With 10 entries and height 4, room is 3 and entries 7, 8 and 9 are
  // shown.
  const std::size_t room = static_cast<std::size_t>(std::max(1, height - 1));
  const std::size_t from = log.size() > room ? log.size() - room : 0;
  for (std::size_t i = from; i < log.size(); ++i)
    rows.push_back(fit(format("  tick %d: %d", log[i].time, log[i].value), width));
  return rows;
}

// The calls under way with their locals, then the globals.
std::vector<std::string> variable_pane(const Debugger& debugger, std::size_t width) {
  std::vector<std::string> rows;
  rows.push_back("Calls, innermost first:");
  for (const ShownFrame& frame : shown_frames(debugger.robot())) {
    std::string head = "  " + shown(frame.function);
    // The start-up frame is listed without a source place.
    if (!frame.place.file.empty() && frame.function != "(start-up)")
      head += "  " + shown(frame.place.file) + " line " + std::to_string(frame.place.line);
    rows.push_back(fit(head, width));
    for (const ShownVariable& local : frame.locals) {
      // A copy is taken so that only the shown name is cleaned; the four-space indent is taken off
      // the width.
      ShownVariable safe = local;
      safe.name = shown(local.name);
      for (const std::string& row : variable_rows(safe, width - 4)) rows.push_back("    " + row);
    }
  }
  rows.push_back("Globals:");
  const std::vector<ShownVariable> globals = shown_globals(debugger.robot());
  if (globals.empty()) rows.push_back("  (none)");
  // Taken by value so that the name can be cleaned in place.
  for (ShownVariable global : globals) {
    global.name = shown(global.name);
    for (const std::string& row : variable_rows(global, width - 2)) rows.push_back("  " + row);
  }
  // Memory rows come last, so they scroll together with the variables.
  for (std::string& row : memory_rows(debugger.robot(), width)) rows.push_back(std::move(row));
  return rows;
}

}  // namespace

// Each byte outside printable ASCII (0x20 to 0x7E) becomes one '?', including tabs, newlines and
// every byte of a UTF-8 character.
std::string shown(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  return out;
}

// Returns rows + 2 lines, each columns + 2 characters wide, counting the border.
std::vector<std::string> field_map(const Debugger& debugger, int columns, int rows) {
  const PracticeField& field = debugger.field();
  const arena::World& world = field.world();
  std::vector<std::string> grid(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(columns), ' '));
  // Scales a subunit point to a cell and flips y so that larger y is drawn higher; a point at half
  // the arena size lands in column columns/2. The clamp keeps points on or past the edge inside
  // the grid.
  const auto put = [&](arena::Point at, char mark) {
    const std::int64_t size = static_cast<std::int64_t>(robots::kArenaSize) * arena::kSubunits;
    const std::int64_t x = std::clamp<std::int64_t>(at.x * columns / size, 0, columns - 1);
    const std::int64_t y = std::clamp<std::int64_t>(at.y * rows / size, 0, rows - 1);
    grid[static_cast<std::size_t>(rows - 1 - y)][static_cast<std::size_t>(x)] = mark;
  };
  // Marks are drawn shells first, then the target, then the robot, so 'R' overwrites everything
  // else on a shared cell.
  for (const arena::Shell& shell : world.shells()) put(shell.at, '*');
  const std::string& name = field.opponent().name;
  // A robot opponent shows the first character of its name if that character is printable; any
  // other opponent shows 'T'.
  const char opponent =
      field.opponent().kind == Opponent::kRobot && !name.empty() && shown(name)[0] != '?' ? name[0] : 'T';
  // A dead target is left off the map.
  if (world.robot(field.target_index()).alive) put(world.robot(field.target_index()).at, opponent);
  put(world.robot(field.robot_index()).at, 'R');
  std::vector<std::string> framed;
  const std::string edge = "+" + std::string(static_cast<std::size_t>(columns), '-') + "+";
  framed.push_back(edge);
  for (const std::string& row : grid) framed.push_back("|" + row + "|");
  framed.push_back(edge);
  return framed;
}

std::vector<std::string> lay_out(Debugger& debugger, const std::string& keys, int columns, int rows) {
  const std::size_t width = static_cast<std::size_t>(columns);
  const robots::Robot& robot = debugger.robot();
  std::vector<std::string> screen;
  std::string status = format("Debugging %s   tick %d   instructions %u/%d this tick   ",
                              shown(debugger.program().robot_name).c_str(), debugger.field().ticks(),
                              debugger.used_this_tick(), robots::kInstructionsPerTick);
  status += state_name(robot.state());
  screen.push_back(fit(status, width));
  // While the robot is faulted, the fault replaces the debugger's message.
  screen.push_back(fit(robot.state() == RobotState::kFaulted ? "Fault: " + shown(robot.fault().describe())
                                                             : debugger.message(),
                       width));

  // The panes share the rows between the title rows and the robot's state
  // over the keys.
  const int body = rows - 3 - 4;
  // The right column takes two fifths, with at least 32 columns, and the left gets the rest less
  // one for the divider: 100 columns gives 59 | 40.
  const int right_width = std::max(32, columns * 2 / 5);
  const int left_width = columns - right_width - 1;
  const std::size_t left = static_cast<std::size_t>(left_width);
  const std::size_t right = static_cast<std::size_t>(right_width);

  std::vector<std::string> left_rows;
  // The log gets a quarter of the body, at least 4 rows, and the source gets the rest less one
  // blank row: body 33 gives source 24 and log 8.
  const int log_height = std::max(4, body / 4);
  const int source_height = body - log_height - 1;
  std::vector<std::string> source = source_pane(debugger, left, source_height);
  // The source rows are padded or cut to exactly source_height, so the log always starts on the
  // same row.
  source.resize(static_cast<std::size_t>(std::max(source_height, 1)));
  left_rows = source;
  left_rows.push_back("");
  for (std::string& row : log_pane(debugger, left, log_height)) left_rows.push_back(row);

  std::vector<std::string> right_rows;
  // The map has 4 to 14 rows and two columns per row, limited by the right column less its border:
  // body 33 gives an 11 by 22 grid, 13 lines with the frame.
  const int map_rows = std::clamp(body / 3, 4, 14);
  const int map_columns = std::min(right_width - 2, map_rows * 2);
  right_rows = field_map(debugger, map_columns, map_rows);
  right_rows.push_back(fit(shown(debugger.watch_row()), right));
  const std::vector<std::string> variables = variable_pane(debugger, right);
  // room is what is left of the body under the map and watch row. The largest scroll adds one
  // because a scrolled pane spends a row on its "rows above" line. With 30 rows and room 10, the
  // largest scroll is 21, and that shows rows 21..29.
  const std::size_t room = static_cast<std::size_t>(std::max(1, body - static_cast<int>(right_rows.size())));
  const std::size_t most_scroll = variables.size() > room ? variables.size() - room + 1 : 0;
  const std::size_t scroll =
      std::min<std::size_t>(static_cast<std::size_t>(debugger.variables_scroll()), most_scroll);
  // Stores the clamped value back, so scrolling past the end does not build up hidden offset.
  debugger.scroll_variables(static_cast<int>(scroll) - debugger.variables_scroll());
  if (scroll > 0) right_rows.push_back(format("  ... %d rows above: [ scrolls back", static_cast<int>(scroll)));
  const std::size_t left_room = std::max<std::size_t>(1, room - (scroll > 0 ? 1 : 0));
  for (std::size_t i = scroll; i < variables.size(); ++i) {
    // On the last free row, if rows remain, a marker counting them replaces the row. With no
    // scroll, room 10 and 30 rows, rows 0..8 are shown, then "21 more rows".
    if (i - scroll + 1 == left_room && i + 1 < variables.size()) {
      right_rows.push_back(fit(format("  ... %d more rows: ] scrolls", static_cast<int>(variables.size() - i)), right));
      break;
    }
    right_rows.push_back(variables[i]);
  }

  for (int i = 0; i < body; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    // Past the end of a column's rows, blank text is used; trailing spaces are then stripped from
    // the joined row.
    std::string row = pad(at < left_rows.size() ? left_rows[at] : "", left) + "|" +
                      (at < right_rows.size() ? fit(right_rows[at], right) : "");
    while (!row.empty() && row.back() == ' ') row.pop_back();
    screen.push_back(row);
  }
  // The four robot rows and the key line close the screen, after exactly body rows of panes.
  for (std::string& row : robot_rows(debugger, width)) screen.push_back(row);
  screen.push_back(fit(keys, width));
  return screen;
}

}  // namespace gearfray::debug
