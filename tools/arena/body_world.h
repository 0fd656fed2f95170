// The arena's body of one robot as the robot machine's built-in functions
// see it: what runs a robot on the machine in a match hands it this world.
#ifndef GEARFRAY_TOOLS_ARENA_BODY_WORLD_H
#define GEARFRAY_TOOLS_ARENA_BODY_WORLD_H

#include "arena/world.h"
#include "robots/world.h"

namespace gearfray::arena {

// Adapts a RobotBody to the RobotWorld interface. Each override passes its arguments unchanged to
// the body's method of the same name and returns its result, with no checks or state of its own.
// It holds a reference, not a copy, so the body must outlive the world, and every call sees the
// body's current state.
class BodyWorld : public robots::RobotWorld {
 public:
  // Explicit, so a RobotBody never turns into a world by accident.
  explicit BodyWorld(RobotBody& body) : body_(body) {}
  robots::Cell scan(robots::Cell direction, robots::Cell width) override {
    return body_.scan(direction, width);
  }
  // fire has two overloads, this one without power and one with power further down; each goes to
  // the body's overload that takes the same arguments.
  bool fire(robots::Cell direction, robots::Cell distance) override {
    return body_.fire(direction, distance);
  }
  // drive returns nothing; its only effect is on the body.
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
  // send and receive carry single values, while send_message, sender and message handle a message
  // of several values.
  robots::Cell send(robots::Cell value) override { return body_.send(value); }
  robots::Cell receive() override { return body_.receive(); }
  bool fire(robots::Cell direction, robots::Cell distance, robots::Cell power) override {
    return body_.fire(direction, distance, power);
  }
  robots::Cell reload() override { return body_.reload(); }
  robots::Cell heard() override { return body_.heard(); }
  robots::Cell heard_time() override { return body_.heard_time(); }
  robots::Cell pinged() override { return body_.pinged(); }
  robots::Cell pinged_time() override { return body_.pinged_time(); }
  robots::Cell target_damage() override { return body_.target_damage(); }
  robots::Cell shell_damage() override { return body_.shell_damage(); }
  robots::Cell shell_time() override { return body_.shell_time(); }
  robots::Cell died() override { return body_.died(); }
  robots::Cell died_time() override { return body_.died_time(); }
  // The teammate id passes to the body unchecked.
  robots::Cell teammate(robots::Cell id) override { return body_.teammate(id); }
  // values points at count cells. Both the pointer and the count go to the body as given.
  robots::Cell send_message(const robots::Cell* values, int count) override {
    return body_.send_message(values, count);
  }
  robots::Cell sender() override { return body_.sender(); }
  // The index i passes through unchecked; the body decides what an out-of-range index gives.
  robots::Cell message(robots::Cell i) override { return body_.message(i); }

 private:
  // A reference member makes the class non-assignable, and any copy shares the same body.
  RobotBody& body_;
};

}  // namespace gearfray::arena

#endif
