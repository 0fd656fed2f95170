// The debugger's practice field: the robot alone in the arena's world with
// a target that never moves and never fires, so that a robot behaves here
// by the same rules as in a match.
#ifndef GEARFRAY_TOOLS_DEBUG_PRACTICE_FIELD_H
#define GEARFRAY_TOOLS_DEBUG_PRACTICE_FIELD_H

#include "arena/world.h"
#include "robots/world.h"

namespace gearfray::debug {

using robots::Cell;

// Where the robot and the target stand when the practice begins.
inline constexpr Cell kRobotStartX = robots::kArenaSize / 4;
inline constexpr Cell kRobotStartY = robots::kArenaSize / 2;
inline constexpr Cell kTargetX = robots::kArenaSize * 3 / 4;
inline constexpr Cell kTargetY = robots::kArenaSize / 2;

class PracticeField : public robots::RobotWorld {
 public:
  PracticeField();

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

  // Moves the robot and its shells on by one tick.
  void tick() { world_.advance(); }

  Cell ticks() const { return world_.tick(); }
  Cell target_damage() const { return world_.robot(target_).damage; }
  Cell shots_fired() const { return shots_fired_; }
  Cell shells_in_flight() const { return world_.robot(robot_).shells_in_flight; }
  Cell wanted_heading() const { return world_.robot(robot_).wanted_heading; }
  Cell wanted_speed() const { return world_.robot(robot_).wanted_speed; }

 private:
  arena::World world_;
  int robot_;
  int target_;
  arena::RobotBody body_;
  Cell shots_fired_ = 0;
};

}  // namespace gearfray::debug

#endif
