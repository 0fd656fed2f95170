// What a running robot can sense and do: the interface that the arena
// implements for each robot, by the rules of rules/rules.h. The machine
// brings every argument into the documented range before it calls the
// arena, so an implementation can rely on it.
#ifndef GEARFRAY_MACHINE_WORLD_H
#define GEARFRAY_MACHINE_WORLD_H

#include "machine/arithmetic.h"
#include "rules/rules.h"

namespace gearfray::robots {

// The game's rules are the machine's: robots::kMaxSpeed names a rule.
using namespace gearfray::rules;

// The arena's side of one robot. Arguments arrive already in range:
// direction 0..359, width 0..kMaxScanWidth, distance 0..kMaxFireRange,
// speed 0..kMaxSpeed, power 1..kMaxShellPower, a team mate's id
// 1..kMaxRobotsInMatch, a message's value number 1..kMaxMessageValues.
class RobotWorld {
 public:
  virtual ~RobotWorld() = default;
  // Distance to the nearest other robot inside the sector, 0 when none.
  virtual Cell scan(Cell direction, Cell width) = 0;
  // Fires a shell; true when one left the barrel (false while reloading
  // or with kMaxShellsInFlight shells in the air).
  virtual bool fire(Cell direction, Cell distance) = 0;
  // Sets the wanted heading and speed; the arena moves the robot.
  virtual void drive(Cell direction, Cell speed) = 0;
  virtual Cell x() = 0;        // 0..kArenaSize-1
  virtual Cell y() = 0;        // 0..kArenaSize-1
  virtual Cell heading() = 0;  // 0..359
  virtual Cell speed() = 0;    // 0..kMaxSpeed
  virtual Cell damage() = 0;   // 0..kMaxDamage
  virtual Cell time() = 0;     // ticks since the match began

  // The second edition's senses. Each has a default for a world with the
  // robot alone in it, where nothing ever touches it.
  virtual Cell id() { return 1; }     // 1..5, the robot's place on the command line
  virtual Cell alive() { return 1; }  // robots on the field, itself included
  // Of the robot that the last scan saw: its id, heading and speed when it
  // was seen; -1 when the last scan saw none (or there was no scan yet).
  virtual Cell target_id() { return -1; }
  virtual Cell target_heading() { return -1; }
  virtual Cell target_speed() { return -1; }
  virtual Cell hit_time() { return -1; }       // tick of the last damage, -1 if never
  virtual Cell hit_direction() { return -1; }  // 0..359 towards its cause, -1 if never hit
  virtual Cell bumped() { return 0; }          // 1 when it ran into something last tick
  // Team talk: send queues `value` for every team mate and gives how many
  // it reached; receive takes the oldest number waiting, -1 when none.
  virtual Cell send(Cell /*value*/) { return 0; }
  virtual Cell receive() { return -1; }

  // The third edition's senses, each with a default for a robot alone.
  // fire with a power of 1..kMaxShellPower; the default fires the
  // two-argument shell.
  virtual bool fire(Cell direction, Cell distance, Cell /*power*/) {
    return fire(direction, distance);
  }
  virtual Cell reload() { return 0; }        // ticks until the gun can fire again, 0 when ready
  virtual Cell heard() { return -1; }        // 0..359 towards the last shot heard, -1 if never
  virtual Cell heard_time() { return -1; }   // its tick
  virtual Cell pinged() { return -1; }       // 0..359 towards the last robot whose scan found it
  virtual Cell pinged_time() { return -1; }  // its tick
  virtual Cell target_damage() { return -1; }  // of the robot the last scan saw, as target_id
  // What the robot's own most recent burst did to the others: their damage
  // (0 for a miss), and its tick (-1 before the first).
  virtual Cell shell_damage() { return 0; }
  virtual Cell shell_time() { return -1; }
  virtual Cell died() { return -1; }       // the robot destroyed most recently, -1 if none
  virtual Cell died_time() { return -1; }  // its tick
  virtual Cell teammate(Cell /*id*/) { return 0; }  // 1 for a team mate; id is 1..kMaxRobots
  // Sends `count` (1..kMaxMessageValues) values to every team mate; how
  // many it reached. The default sends the first value as send does.
  virtual Cell send_message(const Cell* values, int /*count*/) { return send(values[0]); }
  // Of the message that receive() took last: the sender's id and its i-th
  // value (i 1..kMaxMessageValues; 0 for a value it was not sent with),
  // -1 before receive() has taken any.
  virtual Cell sender() { return -1; }
  virtual Cell message(Cell /*i*/) { return -1; }
};

}  // namespace gearfray::robots

#endif
