// The robot debugger's core: one robot in the practice field, run an
// instruction or a tick at a time, and the view of where it stands.
#ifndef GEARFRAY_TOOLS_DEBUG_DEBUGGER_H
#define GEARFRAY_TOOLS_DEBUG_DEBUGGER_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "robots/machine.h"
#include "tools/debug/practice_field.h"

namespace gearfray::debug {

// The text of a source file by name, when it can be found.
using SourceReader = std::function<std::optional<std::string>(const std::string& file)>;

// Rows and columns of the debugger's screen.
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
// The same seed every run, so that a robot repeats itself under the debugger.
inline constexpr std::uint64_t kPracticeSeed = 1;

class Debugger {
 public:
  Debugger(std::shared_ptr<const robots::Program> program, SourceReader reader);

  // Runs the next instruction; a waiting robot lets one tick pass. The tick
  // ends when the robot has used its budget, waits, halts or faults.
  void step();
  // Runs the rest of the current tick (a whole one when none is begun).
  void tick();
  // Whether the program can go on: neither halted nor faulted.
  bool can_run() const;

  // Instructions run so far in the current tick.
  std::uint32_t used_this_tick() const { return used_; }
  const robots::Robot& robot() const { return robot_; }
  const PracticeField& field() const { return field_; }

  // The source line of the next instruction: "TANK.RBC line 7: x = 1;",
  // or what is known of it.
  std::string current_line();
  // The whole screen, one string a row, at most kScreenRows rows of at most
  // kScreenColumns columns; `keys` is the help line at the bottom.
  std::vector<std::string> view(const std::string& keys);

 private:
  const std::vector<std::string>* source_lines(const std::string& file);
  std::string printed_row() const;
  void end_tick();

  std::shared_ptr<const robots::Program> program_;
  robots::Robot robot_;
  PracticeField field_;
  SourceReader reader_;
  std::map<std::string, std::optional<std::vector<std::string>>> sources_;
  std::uint32_t used_ = 0;
};

}  // namespace gearfray::debug

#endif
