// The debugger's practice field: the robot in the arena's world with one
// opponent, so that a robot behaves here by the same rules as in a match.
// The opponent is a target that stands still, drives in a square or
// circles (none of them fires), or a compiled robot.
#ifndef GEARFRAY_TOOLS_DEBUG_PRACTICE_FIELD_H
#define GEARFRAY_TOOLS_DEBUG_PRACTICE_FIELD_H

#include <memory>
#include <string>

#include "arena/world.h"
#include "robots/machine.h"
#include "robots/world.h"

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

class PracticeField : public robots::RobotWorld {
 public:
  // The world plays by the rules of `edition` (GEARFRAY_RULES).
  explicit PracticeField(Opponent opponent = {}, int edition = robots::kRulesEdition);

  // The robot's side, as its program sees it.
  Cell scan(Cell direction, Cell width) override { return body_.scan(direction, width); }
  bool fire(Cell direction, Cell distance) override;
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
  // The practice field has no team mates: send reaches nobody.
  Cell send(Cell value) override { return body_.send(value); }
  Cell receive() override { return body_.receive(); }
  // The third edition's senses and shells.
  bool fire(Cell direction, Cell distance, Cell power) override;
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
  arena::World world_;
  int robot_;
  int target_;
  arena::RobotBody body_;
  arena::RobotBody target_body_;
  Opponent opponent_;
  std::unique_ptr<robots::Robot> opponent_robot_;
  Cell shots_fired_ = 0;
};

}  // namespace gearfray::debug

#endif
