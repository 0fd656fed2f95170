/*
 * Runs one robot in a PracticeField and spends each tick's budget of robots::kInstructionsPerTick
 * an instruction at a time, keeping the count in used_, so that ticks end where a match would end
 * them. After each move, a source cursor follows the next instruction's source place, and the
 * keys' moves clamp it to its file's lines. Each source file is asked of reader_ once and kept in
 * sources_, including files that could not be read. run_on() repeats step() and checks after each
 * one for a fault or end, a breakpoint, or a change in the watched value, and once per tick for an
 * interruption.
 */
#include "programs/debug/debugger.h"

#include "files/shown_text.h"
#include "machine/builtins.h"
#include "programs/debug/call_stack.h"
#include "programs/debug/layout.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace gearfray::debug {
namespace {

using robots::Cell;
using robots::RobotState;

// Splits at '\n' and drops a '\r' before it, so CRLF files show the same, and each tab becomes one
// space; a last line without '\n' is still kept, and empty text gives no lines.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (char& c : line)
      if (c == '\t') c = ' ';
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

// program_ is declared before robot_, so it is built from the copy before robot_ takes the moved
// pointer, and breakpoints_ reads *program_ only once that is set; follow_next_instruction() then
// puts the cursor on the first instruction's line.
Debugger::Debugger(std::shared_ptr<const robots::Program> program, SourceReader reader,
                   Opponent opponent, robots::MatchContext context, int edition)
    : program_(program),
      robot_(std::move(program), kPracticeSeed),
      field_(std::move(opponent), edition),
      reader_(std::move(reader)),
      breakpoints_(*program_) {
  robot_.set_context(std::move(context));
  follow_next_instruction();
}

ShownSenses Debugger::senses() {
  // The field is read through its RobotWorld side, the interface robot_.run() is given, so these
  // are the values the program itself would read.
  robots::RobotWorld& world = field_;
  return ShownSenses{world.heard(),        world.heard_time(),   world.pinged(),
                     world.pinged_time(),  world.reload(),       world.shell_damage(),
                     world.shell_time(),   world.died(),         world.died_time()};
}

bool Debugger::can_run() const {
  return robot_.state() == RobotState::kRunning || robot_.state() == RobotState::kWaiting;
}

void Debugger::end_tick() {
  field_.tick();
  used_ = 0;
}

void Debugger::step() {
  if (!can_run()) return;
  if (robot_.state() == RobotState::kWaiting) {
    tick();
    return;
  }
  // A next instruction past the end of the code is not run, and no state changes.
  if (robot_.next_instruction() >= program_->code.size()) return;
  // An instruction that does not fit in what is left of the tick (a scan
  // costs more than one) comes first in the next tick, as in a match.
  const robots::Instruction& next = program_->code[robot_.next_instruction()];
  std::uint32_t cost = robot_.next_cost();
  const std::uint32_t rest = static_cast<std::uint32_t>(robots::kInstructionsPerTick) - used_;
  // A wide instruction that does not fit pays what is left of the tick
  // towards it and runs in the next, as in a match.
  if (cost > rest && robots::is_wide(next.op)) cost = rest;
  if (used_ + cost > static_cast<std::uint32_t>(robots::kInstructionsPerTick)) {
    end_tick();
    return;
  }
  // wait(ticks) ends the robot's tick, as in a match, even wait(1), which
  // leaves it running.
  const bool waits = next.op == robots::Op::kBuiltin &&
                     next.a == static_cast<std::int32_t>(robots::Builtin::kWait);
  // waits is taken before the run, since afterwards next_instruction() no longer points at the
  // wait; used_ grows by what the run reports executed, not by cost.
  used_ += robot_.run(field_, cost).executed;
  if (waits || robot_.state() != RobotState::kRunning ||
      used_ >= static_cast<std::uint32_t>(robots::kInstructionsPerTick))
    end_tick();
  follow_next_instruction();
}

void Debugger::tick() {
  if (!can_run()) return;
  // From a fresh tick used_ is 0 and the run gets the whole budget; after some steps it gets only
  // the rest, and the tick ends wherever the run stopped.
  robot_.run(field_, static_cast<std::uint32_t>(robots::kInstructionsPerTick) - used_);
  end_tick();
  follow_next_instruction();
}

const std::vector<std::string>* Debugger::source_lines(const std::string& file) {
  auto found = sources_.find(file);
  // Misses are cached as nullopt too, so an unreadable file is asked for once; the returned
  // pointer stays good because std::map does not move its elements on insert.
  if (found == sources_.end()) {
    std::optional<std::vector<std::string>> lines;
    if (std::optional<std::string> text = reader_ ? reader_(file) : std::nullopt)
      lines = split_lines(*text);
    found = sources_.emplace(file, std::move(lines)).first;
  }
  return found->second ? &*found->second : nullptr;
}

std::string Debugger::current_line() {
  const robots::SourcePlace place = robots::source_place(*program_, robot_.next_instruction());
  if (place.file.empty()) return "no source line for this instruction";
  // Names and lines come from files anyone may have written: shown as the
  // hub shows names, every byte that is not printable as '?'.
  std::string text = shown_name(place.file) + " line " + std::to_string(place.line);
  const std::vector<std::string>* lines = source_lines(place.file);
  if (!lines) return text + " (source file not found)";
  if (place.line == 0 || place.line > lines->size()) return text;
  return text + ": " + shown_name((*lines)[place.line - 1]);
}

std::vector<std::string> Debugger::view(const std::string& keys, int columns, int rows) {
  // A terminal smaller than 80 by 25 still gets a layout of that size.
  return lay_out(*this, keys, std::max(columns, kScreenColumns), std::max(rows, kScreenRows));
}

void Debugger::follow_next_instruction() {
  const robots::SourcePlace place = robots::source_place(*program_, robot_.next_instruction());
  // An instruction without a source place, or one in a file the program does not list, leaves the
  // cursor where it is.
  if (place.file.empty()) return;
  for (std::uint32_t i = 0; i < program_->files.size(); ++i) {
    if (program_->files[i] == place.file) {
      cursor_file_ = i;
      cursor_line_ = place.line;
      return;
    }
  }
}

void Debugger::move_cursor(int lines) {
  std::size_t last = 1;
  if (cursor_file_ < program_->files.size())
    if (const std::vector<std::string>* text = source_lines(program_->files[cursor_file_]))
      last = std::max<std::size_t>(1, text->size());
  const long long moved = static_cast<long long>(cursor_line_) + lines;
  cursor_line_ = static_cast<std::uint32_t>(std::clamp<long long>(moved, 1, static_cast<long long>(last)));
}

void Debugger::set_cursor(std::uint32_t file, std::uint32_t line) {
  if (file >= program_->files.size()) return;
  cursor_file_ = file;
  cursor_line_ = 1;
  move_cursor(static_cast<int>(std::min<std::uint32_t>(line, 1u << 30)) - 1);
}

void Debugger::toggle_breakpoint() {
  if (program_->files.empty()) {
    message_ = "This robot has no source lines";
    return;
  }
  message_ = breakpoints_.toggle(cursor_file_, cursor_line_);
}

void Debugger::scroll_variables(int rows) { variables_scroll_ = std::max(0, variables_scroll_ + rows); }

void Debugger::watch(const std::string& name) {
  watched_ = name;
  message_ = name.empty() ? "Watching nothing" : "Watching " + name;
}

std::optional<std::string> Debugger::watched_value() const {
  const std::optional<ShownVariable> found = find_variable(robot_, watched_);
  if (!found) return std::nullopt;
  return value_text(*found);
}

std::string Debugger::watch_row() const {
  if (watched_.empty()) return "Watch: nothing (w chooses a variable)";
  const std::optional<std::string> value = watched_value();
  return "Watch: " + watched_ + (value ? " = " + *value : " is not in reach here");
}

Stop Debugger::run_on(bool until_watch_changes, const std::function<bool()>& interrupted) {
  const std::optional<std::string> watched_before =
      until_watch_changes && !watched_.empty() ? watched_value() : std::nullopt;
  const bool watching = until_watch_changes && !watched_.empty();
  const auto stop = [&](Stop why, std::string said) {
    message_ = std::move(said);
    follow_next_instruction();
    return why;
  };
  for (;;) {
    if (robot_.state() == RobotState::kFaulted) return stop(Stop::kFault, "Stopped: the robot faulted");
    if (robot_.state() == RobotState::kHalted) return stop(Stop::kEnd, "Stopped: the robot's program ended");
    const Cell tick_before = field_.ticks();
    const std::uint64_t executed_before = robot_.instructions_executed();
    step();
    // A robot that can no longer run goes back to the checks at the top, which name the fault or
    // the end.
    if (!can_run()) continue;
    // Only a step that ran something can stop here: a step that only closed the tick leaves the
    // same instruction next and would report it again; the stop comes before the breakpoint's
    // instruction runs.
    if (robot_.instructions_executed() != executed_before &&
        breakpoints_.stops_at(robot_.next_instruction())) {
      const robots::SourcePlace place = robots::source_place(*program_, robot_.next_instruction());
      return stop(Stop::kBreakpoint, "Stopped at the breakpoint on line " + std::to_string(place.line));
    }
    if (watching) {
      const std::optional<std::string> now = watched_value();
      if (now != watched_before)
        return stop(Stop::kWatchChanged,
                    watched_ + " changed: " + watched_before.value_or("(not in reach)") + " to " +
                        now.value_or("(not in reach)"));
    }
    // interrupted is asked only when the step passed a tick, and an empty function does not stop
    // the run.
    if (field_.ticks() != tick_before && interrupted && interrupted())
      return stop(Stop::kInterrupted, "Stopped by a key");
  }
}

}  // namespace gearfray::debug
