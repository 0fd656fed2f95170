// What drives a robot's body: one tick of its program's time at a time.
// The robot machine stands behind this for compiled robots; tests use
// scripted controllers.
#ifndef GEARFRAY_WORLD_CONTROLLER_H
#define GEARFRAY_WORLD_CONTROLLER_H

#include <optional>
#include <string>
#include <vector>

#include "world/world.h"

namespace gearfray::arena {

// One value a robot's program printed, and the tick it printed it in.
struct PrintedValue {
  int tick = 0;
  int value = 0;
  bool operator==(const PrintedValue&) const = default;
};

enum class ProgramState {
  kRunning,  // goes on in the next tick
  kEnded,    // the program came to its end: the robot does nothing more
  kFaulted,  // the program was stopped by a fault; see fault()
};

class RobotController {
 public:
  virtual ~RobotController() = default;
  // Runs the robot's program for one tick; it senses and acts on `body`.
  virtual void tick(RobotBody& body) = 0;
  virtual ProgramState state() const = 0;
  // Why the program was stopped, in words for the player.
  virtual std::string fault() const { return {}; }
  // What its program printed, oldest first (the most recent entries, when
  // it printed more than the machine keeps).
  virtual std::vector<PrintedValue> log() const { return {}; }
  // The last of log(), if any, without a copy of the rest: what is shown
  // and recorded of the log at every tick. Give it where the log is long.
  virtual std::optional<PrintedValue> last_printed() const {
    const std::vector<PrintedValue> printed = log();
    if (printed.empty()) return std::nullopt;
    return printed.back();
  }
};

}  // namespace gearfray::arena

#endif
