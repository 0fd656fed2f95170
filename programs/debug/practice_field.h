// The debugger's practice field: the robot in the arena's world with one
// opponent, so that a robot behaves here by the same rules as in a match.
// The opponent is a target that stands still, drives in a square or
// circles (none of them fires), or a compiled robot.
#ifndef GEARFRAY_PROGRAMS_DEBUG_PRACTICE_FIELD_H
#define GEARFRAY_PROGRAMS_DEBUG_PRACTICE_FIELD_H

#include <memory>
#include <string>

#include "world/body_world.h"
#include "world/world.h"
#include "machine/machine.h"
#include "machine/world.h"

namespace gearfray::debug {

using robots::Cell;

// Where the robot and the target stand when the practice begins.
inline constexpr Cell kRobotStartX = robots::kArenaSize / 4;
inline constexpr Cell kRobotStartY = robots::kArenaSize / 2;
inline constexpr Cell kTargetX = robots::kArenaSize * 3 / 4;
inline constexpr Cell kTargetY = robots::kArenaSize / 2;

// How a target that drives moves: in a square it keeps each heading for
// kSquareSideTicks ticks, then turns a right angle; circling it turns
// kCircleTurnPerTick degrees a tick; both at kTargetSpeed.
inline constexpr Cell kTargetSpeed = 40;
inline constexpr int kSquareSideTicks = 60;
inline constexpr Cell kCircleTurnPerTick = 2;

struct Opponent {
  enum Kind { kStill, kSquare, kCircle, kRobot } kind = kStill;
  // A kRobot opponent's program and name.
  std::shared_ptr<const robots::Program> program;
  std::string name;
  // "the target that stands still", "ROBOT"
  std::string describe() const;
};

// The field's world, set up ahead of the robot's view of it (a base of
// the field that comes before arena::BodyWorld).
class PracticeArena {
 protected:
  explicit PracticeArena(int edition);

  arena::World world_;
  int robot_;
  int target_;
};

// The robot's side, as its program sees it: its body in the world. The
// practice field has no team mates: send reaches nobody.
class PracticeField : private PracticeArena, public arena::BodyWorld {
 public:
  // The world plays by the rules of `edition` (GEARFRAY_RULES).
  explicit PracticeField(Opponent opponent = {}, int edition = robots::kRulesEdition);
  // The robot's view holds on to this field's world.
  PracticeField(const PracticeField&) = delete;
  PracticeField& operator=(const PracticeField&) = delete;

  // Both editions' shells, counted as they leave.
  bool fire(Cell direction, Cell distance) override;
  bool fire(Cell direction, Cell distance, Cell power) override;

  // Lets the opponent act, then moves the robots and the shells on by one
  // tick.
  void tick();

  Cell ticks() const { return world_.tick(); }
  Cell opponent_damage() const { return world_.robot(target_).damage; }
  Cell target_x() const { return target_body_.x(); }
  Cell target_y() const { return target_body_.y(); }
  const Opponent& opponent() const { return opponent_; }
  // A robot opponent's machine; null for a target.
  const robots::Robot* opponent_robot() const { return opponent_robot_.get(); }
  const arena::World& world() const { return world_; }
  int robot_index() const { return robot_; }
  int target_index() const { return target_; }
  Cell shots_fired() const { return shots_fired_; }
  Cell shells_in_flight() const { return world_.robot(robot_).shells_in_flight; }
  Cell wanted_heading() const { return world_.robot(robot_).wanted_heading; }
  Cell wanted_speed() const { return world_.robot(robot_).wanted_speed; }

 private:
  arena::RobotBody target_body_;
  Opponent opponent_;
  std::unique_ptr<robots::Robot> opponent_robot_;
  Cell shots_fired_ = 0;
};

}  // namespace gearfray::debug

#endif
