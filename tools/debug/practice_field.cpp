#include "tools/debug/practice_field.h"

namespace gearfray::debug {

PracticeField::PracticeField()
    : robot_(world_.add_robot(arena::at_units(kRobotStartX, kRobotStartY), 0)),
      target_(world_.add_robot(arena::at_units(kTargetX, kTargetY), 0)),
      body_(world_, robot_) {}

bool PracticeField::fire(Cell direction, Cell distance) {
  const bool fired = body_.fire(direction, distance);
  if (fired) ++shots_fired_;
  return fired;
}

}  // namespace gearfray::debug
