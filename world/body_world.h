// The arena's body of one robot as the robot machine's built-in functions
// see it: what runs a robot on the machine in the arena's world (a match,
// the debugger's practice field) hands it this world.
#ifndef GEARFRAY_WORLD_BODY_WORLD_H
#define GEARFRAY_WORLD_BODY_WORLD_H

#include "world/world.h"
#include "machine/world.h"

namespace gearfray::arena {

class BodyWorld : public robots::RobotWorld {
 public:
  using Cell = robots::Cell;

  // The body is a handle on its robot in the world: it is kept as it is.
  explicit BodyWorld(RobotBody body) : body_(body) {}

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
  RobotBody body_;
};

}  // namespace gearfray::arena

#endif
