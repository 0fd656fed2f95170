// The field of a match: the robots' bodies, their motion, collisions and
// damage, and the shells in the air. Every rule is integer arithmetic, so
// the same actions give the same match on every machine.
#ifndef GEARFRAY_WORLD_WORLD_H
#define GEARFRAY_WORLD_WORLD_H

#include <cstdint>
#include <deque>
#include <vector>

#include "world/rules.h"
#include "world/stats.h"

namespace gearfray::arena {

// A place on the field in subunits (kSubunits to a unit).
struct Point {
  std::int64_t x = 0;
  std::int64_t y = 0;
};

// A point given in whole units.
inline Point at_units(int x, int y) { return {x * kSubunits, y * kSubunits}; }

// Numbers one robot sent its team mates.
struct Message {
  int sender = -1;  // the sender's id
  int count = 0;    // 1..kMaxMessageValues
  int values[kMaxMessageValues] = {};
};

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

  // What its program senses of the second edition's world.
  int id = 0;    // its number for the programs, 1..; add_robot gives index + 1
  int team = 0;  // robots of one team talk; add_robot gives each its own
  // The robot its last scan saw, as it was then; -1 when it saw none.
  int seen_id = -1;
  int seen_heading = -1;
  int seen_speed = -1;
  int hit_tick = -1;       // the tick it last took damage in
  int hit_direction = -1;  // towards what did it: a burst, a wall, a robot
  int bumped_tick = -1;    // the tick it last ran into a wall or a robot
  std::deque<Message> inbox;  // from its team mates, oldest first
  Message taken;              // the one receive() took last; sender -1 for none

  // The third edition's senses; -1 for never.
  int seen_damage = -1;     // of the robot its last scan saw
  int heard_direction = -1;  // towards the last shell heard leaving a gun
  int heard_tick = -1;
  int pinged_direction = -1;  // towards the last robot whose scan found it
  int pinged_tick = -1;
  int shell_damage = 0;  // its own most recent burst's damage to others
  int shell_tick = -1;
};

struct Shell {
  int owner = 0;
  int power = kDefaultFirePower;
  Point from;
  Point to;
  Point at;
  std::int64_t length = 0;     // subunits from `from` to the burst
  std::int64_t travelled = 0;  // subunits so far
};

struct Burst {
  int owner = 0;
  int power = kDefaultFirePower;
  Point at;
};

class World {
 public:
  // A field played by the rules of `edition` (kRulesEditionSecond or
  // kRulesEditionThird); `seed` draws the error of every heard shot.
  explicit World(int edition = kRulesEdition, std::uint64_t seed = 0)
      : edition_(edition), seed_(seed) {}
  int edition() const { return edition_; }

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
  // Remembers the robot it saw for target_id() and the others.
  int scan(int index, int direction, int width);
  // Fires a shell of `power` that bursts `distance` units away; false (and
  // nothing happens) while the cannon reloads or with kMaxShellsInFlight in
  // the air. The second edition's world fires its one shell at any power.
  bool fire(int index, int direction, int distance, int power = kDefaultFirePower);
  // Sets the heading and speed the robot works towards.
  void drive(int index, int direction, int speed);
  // Queues `value` for every other living robot of its team (at most
  // kTeamQueueSize waiting each, the oldest dropped); gives how many.
  int send(int index, int value) { return send_message(index, &value, 1); }
  // The same with 1..kMaxMessageValues values (more are cut, none sends one 0).
  int send_message(int index, const int* values, int count);
  // Takes the oldest message waiting for the robot and gives its first
  // value, -1 when none waits; sender() and message() then tell the rest.
  int receive(int index);
  // The id of the sender of the message receive() took, -1 for none; its
  // i-th value (1..), 0 past its last value, -1 when receive() took none.
  int sender(int index) const { return bodies_[index].taken.sender; }
  int message(int index, int i) const;
  // 1 when the robot numbered `id` is another robot of its team.
  int teammate(int index, int id) const;
  // The id of the robot destroyed most recently and its tick; -1 if none.
  int died() const { return died_id_; }
  int died_tick() const { return died_tick_; }
  // 1 when the robot ran into a wall or a robot in the last advance().
  int bumped(int index) const;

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
  // Of its damage dealt and robots destroyed, what it did to robots of
  // other teams: what the third edition scores.
  int rival_damage(int index) const { return rival_damage_[index]; }
  int rivals_destroyed(int index) const { return rivals_destroyed_[index]; }
  // The tick from which the quiet field drains every robot (third edition).
  int drain_from() const { return last_fight_tick_ + kQuietTicks; }
  const TickEvents& events() const { return events_; }

 private:
  void move(int index);
  // `by`: the other robot that caused it, -1 for none.
  void hurt(int index, int damage, int by = -1);
  void note_hit(int index, int direction);
  void burst(const Shell& shell);
  void turn(Body& body) const;
  void drain();
  int heard_error(int shooter, int listener, std::int64_t distance) const;

  int edition_;
  std::uint64_t seed_;
  std::vector<Body> bodies_;
  std::vector<Shell> shells_;
  std::vector<Burst> bursts_;
  int tick_ = 0;
  std::vector<RobotStats> stats_;
  std::vector<int> last_hurt_by_;
  std::vector<int> rival_damage_;
  std::vector<int> rivals_destroyed_;
  TickEvents events_;
  TickEvents pending_;
  int last_fight_tick_ = 0;  // the last tick a robot was hurt by another
  int died_id_ = -1;
  int died_tick_ = -1;
  // What robots heard or felt in this tick, theirs from the next.
  struct Notice {
    int index;
    int direction;
    bool heard;  // else pinged
  };
  std::vector<Notice> notices_;
};

// The arena's side of one robot, as its program sees it: whole units.
class RobotBody {
 public:
  RobotBody(World& world, int index) : world_(&world), index_(index) {}
  int scan(int direction, int width) { return world_->scan(index_, direction, width); }
  bool fire(int direction, int distance, int power = kDefaultFirePower) {
    return world_->fire(index_, direction, distance, power);
  }
  void drive(int direction, int speed) { world_->drive(index_, direction, speed); }
  int x() const { return static_cast<int>(body().at.x / kSubunits); }
  int y() const { return static_cast<int>(body().at.y / kSubunits); }
  int heading() const { return body().heading; }
  int speed() const { return body().speed; }
  int damage() const { return body().damage; }
  int time() const { return world_->tick(); }
  int index() const { return index_; }
  int id() const { return body().id; }
  int alive() const { return world_->alive_count(); }
  int target_id() const { return body().seen_id; }
  int target_heading() const { return body().seen_heading; }
  int target_speed() const { return body().seen_speed; }
  int hit_time() const { return body().hit_tick; }
  int hit_direction() const { return body().hit_direction; }
  int bumped() const { return world_->bumped(index_); }
  int send(int value) { return world_->send(index_, value); }
  int receive() { return world_->receive(index_); }
  int reload() const { return body().reload; }
  int heard() const { return body().heard_direction; }
  int heard_time() const { return body().heard_tick; }
  int pinged() const { return body().pinged_direction; }
  int pinged_time() const { return body().pinged_tick; }
  int target_damage() const { return body().seen_damage; }
  int shell_damage() const { return body().shell_damage; }
  int shell_time() const { return body().shell_tick; }
  int died() const { return world_->died(); }
  int died_time() const { return world_->died_tick(); }
  int teammate(int id) const { return world_->teammate(index_, id); }
  int send_message(const int* values, int count) { return world_->send_message(index_, values, count); }
  int sender() const { return world_->sender(index_); }
  int message(int i) const { return world_->message(index_, i); }

 private:
  const Body& body() const { return world_->robot(index_); }
  World* world_;
  int index_;
};

}  // namespace gearfray::arena

#endif
