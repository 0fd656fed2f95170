/*
 * Connects robot machine programs to the arena. machine_loader gives a loader that loads a robot
 * by name and wraps its program in a MachineController. On each tick the controller builds a
 * BodyWorld over the body it is handed and runs the robot for a fixed instruction budget; that
 * world lasts only for the call. The controller also translates the robot's state, fault and
 * printed log into the arena's types.
 */
#include "tools/arena/machine_loader.h"

#include "robots/machine.h"
#include "robots/rac_format.h"
#include "robots/world.h"

namespace gearfray::arena {
namespace {

// The arena's body of one robot as the machine's built-in functions see it.
class BodyWorld : public robots::RobotWorld {
 public:
  // This file's own adapter forwards only the calls from scan through receive, each straight to
  // the body. Being in an unnamed namespace, it stays distinct from the BodyWorld of
  // tools/arena/body_world.h.
  explicit BodyWorld(RobotBody& body) : body_(body) {}
  robots::Cell scan(robots::Cell direction, robots::Cell width) override {
    return body_.scan(direction, width);
  }
  bool fire(robots::Cell direction, robots::Cell distance) override {
    return body_.fire(direction, distance);
  }
  void drive(robots::Cell direction, robots::Cell speed) override { body_.drive(direction, speed); }
  robots::Cell x() override { return body_.x(); }
  robots::Cell y() override { return body_.y(); }
  robots::Cell heading() override { return body_.heading(); }
  robots::Cell speed() override { return body_.speed(); }
  robots::Cell damage() override { return body_.damage(); }
  robots::Cell time() override { return body_.time(); }
  robots::Cell id() override { return body_.id(); }
  robots::Cell alive() override { return body_.alive(); }
  robots::Cell target_id() override { return body_.target_id(); }
  robots::Cell target_heading() override { return body_.target_heading(); }
  robots::Cell target_speed() override { return body_.target_speed(); }
  robots::Cell hit_time() override { return body_.hit_time(); }
  robots::Cell hit_direction() override { return body_.hit_direction(); }
  robots::Cell bumped() override { return body_.bumped(); }
  robots::Cell send(robots::Cell value) override { return body_.send(value); }
  robots::Cell receive() override { return body_.receive(); }

 private:
  // Valid only during the tick that built this world.
  RobotBody& body_;
};

class MachineController : public RobotController {
 public:
  // The program is held through a pointer to const, shared by every controller made from it; the
  // seed goes to the robot.
  MachineController(std::shared_ptr<const robots::Program> program, std::uint64_t seed)
      : robot_(std::move(program), seed) {}

  void tick(RobotBody& body) override {
    // A fresh world wraps each tick's body, so no body reference outlives the call.
    BodyWorld world(body);
    // The robot runs at most kInstructionsPerTick instructions per tick.
    robot_.run(world, robots::kInstructionsPerTick);
  }

  ProgramState state() const override {
    // Waiting counts as running, halted as ended, and faulted as faulted.
    switch (robot_.state()) {
      case robots::RobotState::kRunning:
      case robots::RobotState::kWaiting: return ProgramState::kRunning;
      case robots::RobotState::kHalted: return ProgramState::kEnded;
      case robots::RobotState::kFaulted: return ProgramState::kFaulted;
    }
    // Reached only for a state value outside the four named ones, which is treated as a fault.
    return ProgramState::kFaulted;
  }

  std::string fault() const override { return robot_.fault().describe(); }

  std::vector<PrintedValue> log() const override {
    std::vector<PrintedValue> printed;
    printed.reserve(robot_.log().size());
    // Keeps each entry's time and value, in the log's order.
    for (const robots::LogEntry& entry : robot_.log()) printed.push_back({entry.time, entry.value});
    return printed;
  }

 private:
  robots::Robot robot_;
};

}  // namespace

std::unique_ptr<RobotController> machine_controller(std::shared_ptr<const robots::Program> program,
                                                    std::uint64_t seed) {
  return std::make_unique<MachineController>(std::move(program), seed);
}

RobotLoader machine_loader() {
  // Each call loads the robot by name afresh and passes the seed to its controller.
  return [](const std::string& robot_name, std::uint64_t seed) {
    robots::LoadResult loaded = robots::load_robot(robot_name);
    // A failed load gives no controller, together with the load's error.
    if (!loaded) return LoadedRobot{nullptr, loaded.error};
    return LoadedRobot{machine_controller(loaded.program, seed), {}};
  };
}

}  // namespace gearfray::arena
