/*
 * Lets a player step one compiled robot through its program on a practice field, one instruction
 * or one tick at a time, and draws a fixed-size text screen of its state. The Debugger owns the
 * program, a robot built from it with kPracticeSeed, the PracticeField, and used_, the number of
 * instructions already spent in the current tick. step and tick share that budget with a match's
 * rules and both close a tick through end_tick. view reads everything without running code, apart
 * from lazily loading source files through the reader into a cache that also remembers files it
 * could not read.
 */
#include "tools/debug/debugger.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace gearfray::debug {
namespace {

using robots::RobotState;

// Source lines shown before and after the next one.
constexpr int kContextLines = 2;
// Rows kept for the program's variables.
constexpr int kVariableRows = 10;
// Elements of an array shown before "...".
constexpr std::uint32_t kArrayElementsShown = 8;

// Cuts a row to the screen width so that no row wraps.
std::string fit(std::string text) {
  if (text.size() > static_cast<std::size_t>(kScreenColumns)) text.resize(kScreenColumns);
  return text;
}

template <typename... Args>
std::string format(const char* pattern, Args... args) {
  char buffer[256];
  // snprintf truncates output past 255 characters, so each formatted piece is bounded.
  std::snprintf(buffer, sizeof buffer, pattern, args...);
  return buffer;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Strips the CR of CRLF files and turns each tab into one space, so a row's length equals its
    // screen width for fit.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (char& c : line)
      if (c == '\t') c = ' ';
    lines.push_back(line);
  }
  return lines;
}

const char* state_name(RobotState state) {
  switch (state) {
    case RobotState::kRunning: return "running";
    case RobotState::kWaiting: return "waiting";
    case RobotState::kHalted: return "halted: main() returned";
    case RobotState::kFaulted: return "faulted";
  }
  // Reached only for a value outside the four named states.
  return "";
}

}  // namespace

Debugger::Debugger(std::shared_ptr<const robots::Program> program, SourceReader reader)
    : program_(program), robot_(std::move(program), kPracticeSeed), reader_(std::move(reader)) {}

// Halted and faulted robots stay frozen: step and tick do nothing for them.
bool Debugger::can_run() const {
  return robot_.state() == RobotState::kRunning || robot_.state() == RobotState::kWaiting;
}

// Every path that closes a tick goes through here, so the field's clock and the per-tick budget
// always reset together.
void Debugger::end_tick() {
  field_.tick();
  used_ = 0;
}

void Debugger::step() {
  if (!can_run()) return;
  // A waiting robot has no instruction to step, so one step spends the rest of the tick.
  if (robot_.state() == RobotState::kWaiting) {
    tick();
    return;
  }
  // An instruction that does not fit in what is left of the tick (a scan
  // costs more than one) comes first in the next tick, as in a match.
  const std::uint32_t cost = robot_.next_cost();
  // Example: with 3 instructions left in the tick and a next cost of 5, the tick ends without
  // running it, and the instruction runs first in the next tick.
  if (used_ + cost > static_cast<std::uint32_t>(robots::kInstructionsPerTick)) {
    end_tick();
    return;
  }
  // Counts what actually ran, which may be less than cost if the robot stops or starts waiting.
  used_ += robot_.run(field_, cost).executed;
  // The tick also closes once the robot stops running, so a wait or halt does not leave a
  // half-used tick.
  if (robot_.state() != RobotState::kRunning ||
      used_ >= static_cast<std::uint32_t>(robots::kInstructionsPerTick))
    end_tick();
}

void Debugger::tick() {
  if (!can_run()) return;
  // Spends only what is left of the current tick, so steps already taken count against it.
  robot_.run(field_, static_cast<std::uint32_t>(robots::kInstructionsPerTick) - used_);
  end_tick();
}

const std::vector<std::string>* Debugger::source_lines(const std::string& file) {
  auto found = sources_.find(file);
  if (found == sources_.end()) {
    std::optional<std::vector<std::string>> lines;
    // With no reader set, every file is treated as unreadable.
    if (std::optional<std::string> text = reader_ ? reader_(file) : std::nullopt)
      lines = split_lines(*text);
    // Misses are cached as empty entries too, so an unreadable file is not asked for again on each
    // redraw.
    found = sources_.emplace(file, std::move(lines)).first;
  }
  return found->second ? &*found->second : nullptr;
}

std::string Debugger::current_line() {
  const robots::SourcePlace place = robots::source_place(*program_, robot_.next_instruction());
  if (place.file.empty()) return "no source line for this instruction";
  std::string text = place.file + " line " + std::to_string(place.line);
  const std::vector<std::string>* lines = source_lines(place.file);
  if (!lines) return text + " (source file not found)";
  if (place.line == 0 || place.line > lines->size()) return text;
  return text + ": " + (*lines)[place.line - 1];
}

// The values the robot printed last, as many as fit on one row, newest
// at the right: "Printed 7 (tick 3)  8 (tick 4)".
std::string Debugger::printed_row() const {
  const std::deque<robots::LogEntry>& log = robot_.log();
  if (log.empty()) return "Printed nothing yet";
  const std::string head = "Printed";
  std::string values;
  // Walks from the newest entry back and prepends each, stopping at the first that would overflow
  // the width, so the newest values survive at the right.
  for (auto entry = log.rbegin(); entry != log.rend(); ++entry) {
    std::string one = "  " + std::to_string(entry->value) + " (tick " +
                      std::to_string(entry->time) + ")";
    if (head.size() + values.size() + one.size() > static_cast<std::size_t>(kScreenColumns)) break;
    values = one + values;
  }
  return head + values;
}

std::vector<std::string> Debugger::view(const std::string& keys) {
  std::vector<std::string> rows;
  const std::uint32_t pc = robot_.next_instruction();
  std::string status = format("Debugging %s   tick %d   instructions %u/%d this tick   ",
                              program_->robot_name.c_str(), field_.time(), used_,
                              robots::kInstructionsPerTick);
  status += state_name(robot_.state());
  rows.push_back(fit(status));
  if (robot_.state() == RobotState::kFaulted)
    rows.push_back(fit("Fault: " + robot_.fault().describe()));
  rows.push_back("");

  const robots::Function* function = robots::function_at(*program_, pc);
  const std::string in = function && !function->name.empty() ? " in " + function->name : "";
  const robots::SourcePlace place = robots::source_place(*program_, pc);
  rows.push_back(fit(format("Next instruction %u%s: ", pc, in.c_str()) +
                     (place.file.empty() ? "no source line" : place.file + " line " +
                                                                  std::to_string(place.line))));
  const std::vector<std::string>* lines = place.file.empty() ? nullptr : source_lines(place.file);
  const int first = static_cast<int>(place.line) - kContextLines;
  for (int line = first; line <= static_cast<int>(place.line) + kContextLines; ++line) {
    if (!lines) break;
    if (line < 1 || line > static_cast<int>(lines->size())) {
      rows.push_back("");
      continue;
    }
    const char* marker = line == static_cast<int>(place.line) ? ">" : " ";
    rows.push_back(fit(format("%s%5d  ", marker, line) + (*lines)[line - 1]));
  }
  // Said only when a file was named but could not be read; an instruction with no source place
  // shows no note.
  if (!lines && !place.file.empty()) rows.push_back("  (source file not found)");
  rows.push_back("");

  PracticeField& f = field_;
  rows.push_back(fit(format("Robot   x %d  y %d  heading %d  speed %d  damage %d  time %d", f.x(),
                            f.y(), f.heading(), f.speed(), f.damage(), f.time())));
  rows.push_back(fit(format("        driving to %d at %d   shells fired %d, in the air %d",
                            f.wanted_heading(), f.wanted_speed(), f.shots_fired(),
                            f.shells_in_flight())));
  rows.push_back(fit(format("Target  x %d  y %d  damage %d", kTargetX, kTargetY, f.target_damage())));
  rows.push_back(fit(printed_row()));
  rows.push_back("");

  rows.push_back("Variables:");
  // Short scalars share a row, in columns of a quarter of the screen;
  // arrays and long entries take a row each.
  constexpr std::size_t kColumn = kScreenColumns / 4;
  std::vector<std::string> packed;
  std::string row;
  // Trailing padding is trimmed, and an empty row is never kept.
  auto finish_row = [&] {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    if (!row.empty()) packed.push_back(row);
    row.clear();
  };
  for (const robots::GlobalSymbol& symbol : program_->globals) {
    std::string text = "  " + symbol.name;
    if (symbol.size == 1) {
      text += " = " + std::to_string(robot_.global(symbol.cell));
      // Only a scalar whose text fits a quarter column is packed; a longer one falls through and
      // gets a row of its own.
      if (text.size() < kColumn) {
        // Starts a new row when another column would pass the screen width.
        if (row.size() + kColumn > static_cast<std::size_t>(kScreenColumns)) finish_row();
        text.resize(kColumn, ' ');
        row += text;
        continue;
      }
    } else {
      text += "[" + std::to_string(symbol.size) + "] =";
      // At most kArrayElementsShown elements are listed, and " ..." marks the rest.
      for (std::uint32_t i = 0; i < std::min(symbol.size, kArrayElementsShown); ++i)
        text += " " + std::to_string(robot_.global(symbol.cell + i));
      if (symbol.size > kArrayElementsShown) text += " ...";
    }
    finish_row();
    packed.push_back(fit(text));
  }
  finish_row();
  if (packed.empty()) packed.push_back("  (none)");
  // The variable list gets at most kVariableRows rows, and never fewer than 1, within what the
  // screen has left after keeping two rows free.
  const std::size_t room = static_cast<std::size_t>(
      std::max(1, std::min(kVariableRows, kScreenRows - 2 - static_cast<int>(rows.size()))));
  for (std::size_t i = 0; i < packed.size() && i < room; ++i) {
    // When rows do not fit, the last slot reports how many are hidden. Example: room 3 and 5
    // packed rows show two of them, then "... and 3 more rows".
    if (i + 1 == room && packed.size() > room) {
      rows.push_back(format("  ... and %d more rows", static_cast<int>(packed.size() - i)));
      break;
    }
    rows.push_back(packed[i]);
  }

  while (static_cast<int>(rows.size()) < kScreenRows - 1) rows.push_back("");
  // The key line goes on the last row, after blank padding up to kScreenRows - 1.
  rows.push_back(fit(keys));
  return rows;
}

}  // namespace gearfray::debug
