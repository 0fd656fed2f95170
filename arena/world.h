// The field of a match: the robots' bodies, their motion, collisions and
// damage, and the shells in the air. Every rule is integer arithmetic, so
// the same actions give the same match on every machine.
#ifndef GEARFRAY_ARENA_WORLD_H
#define GEARFRAY_ARENA_WORLD_H

#include <cstdint>
#include <vector>

#include "arena/rules.h"
#include "arena/stats.h"

namespace gearfray::arena {

// A place on the field in subunits (kSubunits to a unit).
struct Point {
  std::int64_t x = 0;
  std::int64_t y = 0;
};

// A point given in whole units.
inline Point at_units(int x, int y) { return {x * kSubunits, y * kSubunits}; }

struct Body {
  Point at;
  int heading = 0;  // degrees 0..359
  int speed = 0;    // percent 0..kMaxSpeed
  int wanted_heading = 0;
  int wanted_speed = 0;
  int damage = 0;  // 0..kMaxDamage
  bool alive = true;
  int destroyed_at = -1;  // the tick it was destroyed in, -1 while alive
  int reload = 0;         // ticks until the cannon can fire again
  int shells_in_flight = 0;
};

struct Shell {
  int owner = 0;
  Point from;
  Point to;
  Point at;
  std::int64_t length = 0;     // subunits from `from` to the burst
  std::int64_t travelled = 0;  // subunits so far
};

struct Burst {
  int owner = 0;
  Point at;
};

class World {
 public:
  // Puts a robot on the field standing still; returns its index.
  int add_robot(Point at, int heading);

  int robot_count() const { return static_cast<int>(bodies_.size()); }
  const Body& robot(int index) const { return bodies_[index]; }
  Body& robot(int index) { return bodies_[index]; }
  int alive_count() const;
  int tick() const { return tick_; }

  // --- What robot `index` senses and does; arguments out of range are
  // brought into range (directions modulo 360, the rest clamped). ---
  // Distance in whole units to the nearest other robot whose direction lies
  // within `width` degrees of `direction`; 0 when there is none.
  int scan(int index, int direction, int width) const;
  // Fires a shell that bursts `distance` units away; false (and nothing
  // happens) while the cannon reloads or with kMaxShellsInFlight in the air.
  bool fire(int index, int direction, int distance);
  // Sets the heading and speed the robot works towards.
  void drive(int index, int direction, int speed);

  // One tick: every living robot moves (in index order), shells fly and
  // burst, robots at kMaxDamage are destroyed, cannons reload.
  void advance();

  const std::vector<Shell>& shells() const { return shells_; }
  // The bursts of the last advance().
  const std::vector<Burst>& bursts() const { return bursts_; }
  // What robot `index` has done so far (ticks_survived is the match's to
  // fill in), and what happened from the end of the advance() before the
  // last one to the end of the last.
  const RobotStats& stats(int index) const { return stats_[index]; }
  const TickEvents& events() const { return events_; }

 private:
  void move(int index);
  // `by`: the other robot that caused it, -1 for none.
  void hurt(int index, int damage, int by = -1);
  void burst(const Shell& shell);

  std::vector<Body> bodies_;
  std::vector<Shell> shells_;
  std::vector<Burst> bursts_;
  int tick_ = 0;
  std::vector<RobotStats> stats_;
  std::vector<int> last_hurt_by_;
  TickEvents events_;
  TickEvents pending_;
};

// The arena's side of one robot, as its program sees it: whole units.
class RobotBody {
 public:
  RobotBody(World& world, int index) : world_(&world), index_(index) {}
  int scan(int direction, int width) { return world_->scan(index_, direction, width); }
  bool fire(int direction, int distance) { return world_->fire(index_, direction, distance); }
  void drive(int direction, int speed) { world_->drive(index_, direction, speed); }
  int x() const { return static_cast<int>(body().at.x / kSubunits); }
  int y() const { return static_cast<int>(body().at.y / kSubunits); }
  int heading() const { return body().heading; }
  int speed() const { return body().speed; }
  int damage() const { return body().damage; }
  int time() const { return world_->tick(); }
  int index() const { return index_; }

 private:
  const Body& body() const { return world_->robot(index_); }
  World* world_;
  int index_;
};

}  // namespace gearfray::arena

#endif
