/*
 * Builds a world holding the debugged robot and one opponent, and on each tick moves the opponent
 * before the world advances. PracticeArena creates the world and both robots before BodyWorld
 * wraps the robot's body, so the program's calls act on that world.
 */
#include "programs/debug/practice_field.h"

namespace gearfray::debug {
namespace {

// The seed of a robot opponent's machine: fixed, as the debugged robot's.
constexpr std::uint64_t kOpponentSeed = 2;

}  // namespace

std::string Opponent::describe() const {
  switch (kind) {
    case kStill: return "the target that stands still";
    case kSquare: return "the target that drives in a square";
    case kCircle: return "the target that circles";
    case kRobot: return name;
  }
  // Reached only for a kind outside the four.
  return "";
}

PracticeArena::PracticeArena(int edition)
    : world_(edition),
      robot_(world_.add_robot(arena::at_units(kRobotStartX, kRobotStartY), 0)),
      target_(world_.add_robot(arena::at_units(kTargetX, kTargetY), 0)) {}

// The private base PracticeArena comes first, so world_ and both indices exist before BodyWorld
// takes a body over them.
PracticeField::PracticeField(Opponent opponent, int edition)
    : PracticeArena(edition),
      BodyWorld(arena::RobotBody(world_, robot_)),
      target_body_(world_, target_),
      opponent_(std::move(opponent)) {
  if (opponent_.kind == Opponent::kRobot && opponent_.program)
    opponent_robot_ = std::make_unique<robots::Robot>(opponent_.program, kOpponentSeed);
}

void PracticeField::tick() {
  const int now = world_.tick();
  if (world_.robot(target_).alive) {
    switch (opponent_.kind) {
      case Opponent::kStill: break;
      case Opponent::kSquare:
        // The heading turns a right angle every kSquareSideTicks ticks: tick 130 gives 130 / 60 %
        // 4 = 2, so heading 180.
        target_body_.drive((now / kSquareSideTicks % 4) * 90, kTargetSpeed);
        break;
      case Opponent::kCircle:
        target_body_.drive(now * kCircleTurnPerTick % robots::kFullCircle, kTargetSpeed);
        break;
      case Opponent::kRobot:
        if (opponent_robot_) {
          arena::BodyWorld senses(target_body_);
          opponent_robot_->run(senses, static_cast<std::uint32_t>(robots::kInstructionsPerTick));
        }
        break;
    }
  }
  world_.advance();
}

bool PracticeField::fire(Cell direction, Cell distance) {
  const bool fired = BodyWorld::fire(direction, distance);
  // Only a shell that leaves is counted; a refusal while reloading is not.
  if (fired) ++shots_fired_;
  return fired;
}

bool PracticeField::fire(Cell direction, Cell distance, Cell power) {
  const bool fired = BodyWorld::fire(direction, distance, power);
  if (fired) ++shots_fired_;
  return fired;
}

}  // namespace gearfray::debug
