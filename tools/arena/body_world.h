// The arena's body of one robot as the robot machine's built-in functions
// see it: what runs a robot on the machine in a match hands it this world.
#ifndef GEARFRAY_TOOLS_ARENA_BODY_WORLD_H
#define GEARFRAY_TOOLS_ARENA_BODY_WORLD_H

#include "arena/world.h"
#include "robots/world.h"

namespace gearfray::arena {

class BodyWorld : public robots::RobotWorld {
 public:
  explicit BodyWorld(RobotBody& body) : body_(body) {}
  robots::Cell scan(robots::Cell direction, robots::Cell width) override {
    return body_.scan(direction, width);
  }
  bool fire(robots::Cell direction, robots::Cell distance) override {
    return body_.fire(direction, distance);
  }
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
  robots::Cell send(robots::Cell value) override { return body_.send(value); }
  robots::Cell receive() override { return body_.receive(); }

 private:
  RobotBody& body_;
};

}  // namespace gearfray::arena

#endif
