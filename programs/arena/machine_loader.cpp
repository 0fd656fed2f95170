/*
 * Fits the robot machine's Robot under the arena's RobotController interface. Each tick wraps the
 * body in a BodyWorld and runs the program for kInstructionsPerTick instructions. The machine's
 * state, fault and log are turned into the arena's own types. machine_loader returns a RobotLoader
 * closure that loads a robot by name and, when it holds a MatchMemory, gives that robot its
 * context from it. The memory pointer is captured as it is, so the MatchMemory must outlive every
 * call of the loader.
 */
#include "programs/arena/machine_loader.h"

#include "world/body_world.h"
#include "machine/machine.h"
#include "machine/rac_format.h"

namespace gearfray::arena {

MachineController::MachineController(std::shared_ptr<const robots::Program> program, std::uint64_t seed,
                                     robots::MatchContext context)
    : robot_(std::move(program), seed) {
  robot_.set_context(std::move(context));
}

MachineController::MachineController(std::shared_ptr<const robots::Program> program, std::uint64_t seed,
                                     robots::Dispatch dispatch)
    : robot_(std::move(program), seed, dispatch) {}

void MachineController::tick(RobotBody& body) {
  // The world view is built anew each tick around the body passed in and dropped when the tick
  // ends.
  BodyWorld world(body);
  robot_.run(world, robots::kInstructionsPerTick);
}

ProgramState MachineController::state() const {
  // Waiting counts as running for the arena. A value that none of the cases names falls through to
  // the return below and is reported as a fault.
  switch (robot_.state()) {
    case robots::RobotState::kRunning:
    case robots::RobotState::kWaiting: return ProgramState::kRunning;
    case robots::RobotState::kHalted: return ProgramState::kEnded;
    case robots::RobotState::kFaulted: return ProgramState::kFaulted;
  }
  return ProgramState::kFaulted;
}

std::string MachineController::fault() const { return robot_.fault().describe(); }

std::vector<PrintedValue> MachineController::log() const {
  std::vector<PrintedValue> printed;
  // Reserving first means the copy of a long log allocates once.
  printed.reserve(robot_.log().size());
  for (const robots::LogEntry& entry : robot_.log()) printed.push_back({entry.time, entry.value});
  return printed;
}

std::optional<PrintedValue> MachineController::last_printed() const {
  // An empty log gives no value at all rather than a zeroed entry.
  if (robot_.log().empty()) return std::nullopt;
  const robots::LogEntry& entry = robot_.log().back();
  return PrintedValue{entry.time, entry.value};
}

std::unique_ptr<RobotController> machine_controller(std::shared_ptr<const robots::Program> program,
                                                    std::uint64_t seed, robots::MatchContext context) {
  return std::make_unique<MachineController>(std::move(program), seed, std::move(context));
}

RobotLoader machine_loader(robots::MatchMemory* memory) {
  return [memory](const std::string& robot_name, std::uint64_t seed) {
    robots::LoadResult loaded = robots::load_robot(robot_name);
    // A failed load yields a null controller carrying the loader's error text.
    if (!loaded) return LoadedRobot{nullptr, loaded.error};
    // Without a memory the robot gets a default-built context.
    robots::MatchContext context = memory ? memory->context_for(robot_name) : robots::MatchContext{};
    return LoadedRobot{machine_controller(loaded.program, seed, std::move(context)), {}};
  };
}

}  // namespace gearfray::arena
