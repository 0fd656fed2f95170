// The robot debugger's core: one robot in the practice field, run an
// instruction or a tick at a time, and the view of where it stands.
#ifndef GEARFRAY_PROGRAMS_DEBUG_DEBUGGER_H
#define GEARFRAY_PROGRAMS_DEBUG_DEBUGGER_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "programs/debug/breakpoints.h"
#include "programs/debug/practice_field.h"

namespace gearfray::debug {

// The text of a source file by name, when it can be found.
using SourceReader = std::function<std::optional<std::string>(const std::string& file)>;

// Rows and columns of the debugger's screen when the terminal does not
// say, and the least it lays its panes out for.
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// Why run_on() stopped.
enum class Stop { kBreakpoint, kFault, kEnd, kWatchChanged, kInterrupted };
// The same seed every run, so that a robot repeats itself under the debugger.
inline constexpr std::uint64_t kPracticeSeed = 1;

// What the robot senses of the third edition's world, as its program would
// read it now: the direction and tick of the last shot heard and of the
// last scan that found it, the ticks until its cannon is ready, what its
// latest burst did, and the robot destroyed last.
struct ShownSenses {
  robots::Cell heard = -1;
  robots::Cell heard_time = -1;
  robots::Cell pinged = -1;
  robots::Cell pinged_time = -1;
  robots::Cell reload = 0;
  robots::Cell shell_damage = 0;
  robots::Cell shell_time = -1;
  robots::Cell died = -1;
  robots::Cell died_time = -1;
};

class Debugger {
 public:
  // `context` gives the robot its match number and its memory between
  // matches (by default match 1 of 1 from an empty memory).
  Debugger(std::shared_ptr<const robots::Program> program, SourceReader reader,
           Opponent opponent = {}, robots::MatchContext context = {},
           int edition = robots::kRulesEdition);

  // Runs the next instruction; a waiting robot lets one tick pass. The tick
  // ends when the robot has used its budget, waits, halts or faults. Both
  // step() and tick() bring the source cursor to the next instruction.
  void step();
  // Runs the rest of the current tick (a whole one when none is begun).
  void tick();
  // Whether the program can go on: neither halted nor faulted.
  bool can_run() const;
  // Runs on an instruction at a time until the robot reaches a line with
  // a breakpoint, faults or ends, until the watched variable changes (when
  // `until_watch_changes`), or until `interrupted` (asked after each tick)
  // says so. Sets message() to what stopped it.
  Stop run_on(bool until_watch_changes, const std::function<bool()>& interrupted);

  // The source cursor: a file (index into the program's files) and line.
  // It follows the next instruction after each step; the keys move it.
  std::uint32_t cursor_file() const { return cursor_file_; }
  std::uint32_t cursor_line() const { return cursor_line_; }
  void move_cursor(int lines);
  void set_cursor(std::uint32_t file, std::uint32_t line);
  void follow_next_instruction();
  // Sets or clears the breakpoint on the cursor's line.
  void toggle_breakpoint();
  const Breakpoints& breakpoints() const { return breakpoints_; }

  // Watches the variable `name` (of the innermost call, else a global);
  // an empty name stops watching.
  void watch(const std::string& name);
  const std::string& watched() const { return watched_; }
  // "x = 3", or "x is not in reach here".
  std::string watch_row() const;

  // What the last command said: "Breakpoint set on line 6".
  const std::string& message() const { return message_; }
  void say(std::string message) { message_ = std::move(message); }
  // Scrolls the variables pane by `rows`.
  void scroll_variables(int rows);
  int variables_scroll() const { return variables_scroll_; }

  // Instructions run so far in the current tick.
  std::uint32_t used_this_tick() const { return used_; }
  const robots::Robot& robot() const { return robot_; }
  const PracticeField& field() const { return field_; }
  ShownSenses senses();

  // The source line of the next instruction: "TANK.RBC line 7: x = 1;",
  // or what is known of it.
  std::string current_line();
  // The whole screen, one string a row, `rows` rows of at most `columns`
  // columns; `keys` is the help line at the bottom.
  std::vector<std::string> view(const std::string& keys, int columns = kScreenColumns,
                                int rows = kScreenRows);

  // The lines of a source file, when it can be read.
  const std::vector<std::string>* source_lines(const std::string& file);
  const robots::Program& program() const { return *program_; }

 private:
  void end_tick();
  std::optional<std::string> watched_value() const;

  std::shared_ptr<const robots::Program> program_;
  robots::Robot robot_;
  PracticeField field_;
  SourceReader reader_;
  std::map<std::string, std::optional<std::vector<std::string>>> sources_;
  std::uint32_t used_ = 0;
  Breakpoints breakpoints_;
  std::uint32_t cursor_file_ = 0;
  std::uint32_t cursor_line_ = 1;
  std::string watched_;
  std::string message_;
  int variables_scroll_ = 0;
};

}  // namespace gearfray::debug

#endif
