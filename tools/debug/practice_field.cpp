/*
 * Runs the debugged robot beside one opponent in an arena world. The debugged robot's built-in
 * calls reach its own body through PracticeField's RobotWorld overrides, and fire also counts each
 * shell that actually left the gun. The opponent's body is wrapped in a BodyWorld, so a compiled
 * opponent makes the same calls against its own body. Each tick() lets the opponent act first,
 * either by a driving target choosing its heading from the tick count or by a robot opponent
 * running one tick's instruction budget, and then advances the world.
 */
#include "tools/debug/practice_field.h"

namespace gearfray::debug {
namespace {

// The seed of a robot opponent's machine: fixed, as the debugged robot's.
constexpr std::uint64_t kOpponentSeed = 2;

// The opponent's body as its program's built-in functions see it.
class BodyWorld : public robots::RobotWorld {
 public:
  explicit BodyWorld(arena::RobotBody& body) : body_(body) {}
  Cell scan(Cell direction, Cell width) override { return body_.scan(direction, width); }
  bool fire(Cell direction, Cell distance) override { return body_.fire(direction, distance); }
  void drive(Cell direction, Cell speed) override { body_.drive(direction, speed); }
  Cell x() override { return body_.x(); }
  Cell y() override { return body_.y(); }
  Cell heading() override { return body_.heading(); }
  Cell speed() override { return body_.speed(); }
  Cell damage() override { return body_.damage(); }
  Cell time() override { return body_.time(); }
  Cell id() override { return body_.id(); }
  Cell alive() override { return body_.alive(); }
  Cell target_id() override { return body_.target_id(); }
  Cell target_heading() override { return body_.target_heading(); }
  Cell target_speed() override { return body_.target_speed(); }
  Cell hit_time() override { return body_.hit_time(); }
  Cell hit_direction() override { return body_.hit_direction(); }
  Cell bumped() override { return body_.bumped(); }
  Cell send(Cell value) override { return body_.send(value); }
  Cell receive() override { return body_.receive(); }
  bool fire(Cell direction, Cell distance, Cell power) override {
    return body_.fire(direction, distance, power);
  }
  Cell reload() override { return body_.reload(); }
  Cell heard() override { return body_.heard(); }
  Cell heard_time() override { return body_.heard_time(); }
  Cell pinged() override { return body_.pinged(); }
  Cell pinged_time() override { return body_.pinged_time(); }
  Cell target_damage() override { return body_.target_damage(); }
  Cell shell_damage() override { return body_.shell_damage(); }
  Cell shell_time() override { return body_.shell_time(); }
  Cell died() override { return body_.died(); }
  Cell died_time() override { return body_.died_time(); }
  Cell teammate(Cell id) override { return body_.teammate(id); }
  Cell send_message(const Cell* values, int count) override {
    return body_.send_message(values, count);
  }
  Cell sender() override { return body_.sender(); }
  Cell message(Cell i) override { return body_.message(i); }

 private:
  arena::RobotBody& body_;
};

}  // namespace

// A kRobot opponent is described by its name alone. The trailing empty string is reached only for
// a kind value outside the enum.
std::string Opponent::describe() const {
  switch (kind) {
    case kStill: return "the target that stands still";
    case kSquare: return "the target that drives in a square";
    case kCircle: return "the target that circles";
    case kRobot: return name;
  }
  return "";
}

// The initialisers follow the header's member order. world_ must exist before add_robot can give
// the robot and target indices, and the two bodies are built from those indices.
PracticeField::PracticeField(Opponent opponent, int edition)
    : world_(edition),
      robot_(world_.add_robot(arena::at_units(kRobotStartX, kRobotStartY), 0)),
      target_(world_.add_robot(arena::at_units(kTargetX, kTargetY), 0)),
      body_(world_, robot_),
      target_body_(world_, target_),
      opponent_(std::move(opponent)) {
  // A kRobot opponent without a program gets no machine. In that case tick() leaves it idle, like
  // a still target.
  if (opponent_.kind == Opponent::kRobot && opponent_.program)
    opponent_robot_ = std::make_unique<robots::Robot>(opponent_.program, kOpponentSeed);
}

void PracticeField::tick() {
  // The tick number is read before advance(), so at the very first call the driving targets steer
  // by tick 0.
  const int now = world_.tick();
  // A dead target neither drives nor runs its program, but the world still advances.
  if (world_.robot(target_).alive) {
    switch (opponent_.kind) {
      case Opponent::kStill: break;
      case Opponent::kSquare:
        // Each side lasts kSquareSideTicks ticks. With 60, ticks 0–59 give heading 0, ticks 60–119
        // give 90, 120 gives 180, 180 gives 270, and 240 wraps back to 0.
        target_body_.drive((now / kSquareSideTicks % 4) * 90, kTargetSpeed);
        break;
      case Opponent::kCircle:
        // Heading grows by kCircleTurnPerTick each tick, so at tick 50 it is 100. The modulo wraps
        // it once the product reaches kFullCircle.
        target_body_.drive(now * kCircleTurnPerTick % robots::kFullCircle, kTargetSpeed);
        break;
      case Opponent::kRobot:
        if (opponent_robot_) {
          BodyWorld senses(target_body_);
          // The opponent gets the same per-tick budget as any robot in a match.
          opponent_robot_->run(senses, static_cast<std::uint32_t>(robots::kInstructionsPerTick));
        }
        break;
    }
  }
  // Advancing after the opponent's orders means those orders are in place before the world moves
  // on.
  world_.advance();
}

// Only a shell the body accepted is counted. A refused shot, such as one fired while reloading,
// leaves shots_fired_ unchanged.
bool PracticeField::fire(Cell direction, Cell distance) {
  const bool fired = body_.fire(direction, distance);
  if (fired) ++shots_fired_;
  return fired;
}

// Counts like the two-argument fire, for the edition that sets a shell's power.
bool PracticeField::fire(Cell direction, Cell distance, Cell power) {
  const bool fired = body_.fire(direction, distance, power);
  if (fired) ++shots_fired_;
  return fired;
}

}  // namespace gearfray::debug
