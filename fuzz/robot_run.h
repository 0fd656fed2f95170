// Runs a program that the loader accepted on the robot machine for a
// bounded number of ticks, in a world that checks what the machine hands
// it: every argument in its documented range, never more instructions in
// one run than its budget. Shared by the compiler's and the loader's fuzz
// targets.
#ifndef GEARFRAY_FUZZ_ROBOT_RUN_H
#define GEARFRAY_FUZZ_ROBOT_RUN_H

#include <cstdint>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "machine/machine.h"
#include "machine/world.h"

namespace gearfray::fuzz {

// A field that checks every call: the senses change from tick to tick so
// that a robot's branches are taken both ways.
class CheckingWorld : public robots::RobotWorld {
 public:
  robots::Cell tick = 0;

  robots::Cell scan(robots::Cell direction, robots::Cell width) override {
    require(direction >= 0 && direction < robots::kFullCircle, "scan direction is 0..359");
    require(width >= 0 && width <= robots::kMaxScanWidth, "scan width is 0..10");
    return (direction + tick) % 3 == 0 ? 100 + tick % 600 : 0;
  }
  bool fire(robots::Cell direction, robots::Cell distance) override {
    require(direction >= 0 && direction < robots::kFullCircle, "fire direction is 0..359");
    require(distance >= 0 && distance <= robots::kMaxFireRange, "fire distance is 0..700");
    return tick % 2 == 0;
  }
  void drive(robots::Cell direction, robots::Cell speed) override {
    require(direction >= 0 && direction < robots::kFullCircle, "drive direction is 0..359");
    require(speed >= 0 && speed <= robots::kMaxSpeed, "drive speed is 0..100");
  }
  robots::Cell x() override { return tick * 7 % robots::kArenaSize; }
  robots::Cell y() override { return tick * 13 % robots::kArenaSize; }
  robots::Cell heading() override { return tick * 11 % robots::kFullCircle; }
  robots::Cell speed() override { return tick % (robots::kMaxSpeed + 1); }
  robots::Cell damage() override { return tick % (robots::kMaxDamage + 1); }
  robots::Cell time() override { return tick; }
  bool fire(robots::Cell direction, robots::Cell distance, robots::Cell power) override {
    require(power >= robots::kMinShellPower && power <= robots::kMaxShellPower, "fire power is 1..3");
    return fire(direction, distance);
  }
  robots::Cell teammate(robots::Cell id) override {
    require(id >= 1 && id <= robots::kMaxRobotsInMatch, "teammate asks about an id 1..5");
    return id % 2;
  }
  robots::Cell send_message(const robots::Cell* values, int count) override {
    require(count >= 1 && count <= robots::kMaxMessageValues, "a message holds 1..4 values");
    return values[count - 1] % 3;
  }
  robots::Cell message(robots::Cell i) override {
    require(i >= 1 && i <= robots::kMaxMessageValues, "message asks for value 1..4");
    return tick * i;
  }
  robots::Cell reload() override { return tick % 30; }
  robots::Cell heard() override { return tick % 5 == 0 ? -1 : tick * 17 % robots::kFullCircle; }
};

// Ticks a robot is run for: enough for loops, waits and faults to show,
// few enough that each input stays fast.
inline constexpr int kFuzzTicks = 60;

inline void run_robot(std::shared_ptr<const robots::Program> program, std::uint64_t seed) {
  robots::Robot robot(std::move(program), seed);
  CheckingWorld world;
  for (; world.tick < kFuzzTicks; ++world.tick) {
    const std::uint64_t before = robot.instructions_executed();
    robots::RunReport report = robot.run(world, robots::kInstructionsPerTick);
    require(report.executed <= static_cast<std::uint32_t>(robots::kInstructionsPerTick),
            "a run stays inside its budget");
    require(robot.instructions_executed() == before + report.executed, "the count of instructions adds up");
    require(report.state == robot.state(), "the report tells the robot's state");
    if (report.state == robots::RobotState::kFaulted) {
      require(!robot.fault().reason.empty(), "a fault has a reason");
      require(!robot.fault().describe().empty(), "a fault is described");
    }
    if (report.state == robots::RobotState::kHalted || report.state == robots::RobotState::kFaulted) {
      // A stopped robot stays stopped and runs nothing more.
      robots::RunReport after = robot.run(world, robots::kInstructionsPerTick);
      require(after.executed == 0 && after.state == report.state, "a stopped robot stays stopped");
      break;
    }
  }
}

}  // namespace gearfray::fuzz

#endif
