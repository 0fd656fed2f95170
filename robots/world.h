// What a running robot can sense and do: the interface that the arena
// implements for each robot, and the rules of the game that the player's
// guide documents. The machine brings every argument into the documented
// range before it calls the arena, so an implementation can rely on it.
#ifndef GEARFRAY_ROBOTS_WORLD_H
#define GEARFRAY_ROBOTS_WORLD_H

#include "robots/arithmetic.h"

namespace gearfray::robots {

// The arena is a square; x grows to the east, y to the north, both from 0
// to kArenaSize - 1. Directions are whole degrees: 0 east, 90 north,
// 180 west, 270 south (counter-clockwise), always handed over as 0..359.
inline constexpr Cell kArenaSize = 1000;
inline constexpr Cell kFullCircle = 360;

// scan(direction, width) looks `width` degrees either side of `direction`.
inline constexpr Cell kMaxScanWidth = 10;
// fire(direction, distance): the shell bursts at `distance`, at most this far.
inline constexpr Cell kMaxFireRange = 700;
// Ticks between two shots of one robot's cannon.
inline constexpr Cell kReloadTicks = 25;
// Shells of one robot in the air at once.
inline constexpr Cell kMaxShellsInFlight = 2;
// Distance a shell travels in one tick.
inline constexpr Cell kShellUnitsPerTick = 25;
// drive(direction, speed): speed in percent of full speed.
inline constexpr Cell kMaxSpeed = 100;
// Distance a robot at full speed covers in one tick.
inline constexpr Cell kFullSpeedUnitsPerTick = 5;
// A robot changes its heading only while its speed is at most this.
inline constexpr Cell kTurnSpeedLimit = 50;
// Speed changes by at most this much percent per tick.
inline constexpr Cell kAccelerationPerTick = 10;
// Damage in percent; at kMaxDamage the robot is destroyed.
inline constexpr Cell kMaxDamage = 100;
// Damage of a shell bursting this close (units) to a robot, whoever fired it.
inline constexpr Cell kBlastNearRadius = 5;
inline constexpr Cell kBlastNearDamage = 10;
inline constexpr Cell kBlastMidRadius = 20;
inline constexpr Cell kBlastMidDamage = 5;
inline constexpr Cell kBlastFarRadius = 40;
inline constexpr Cell kBlastFarDamage = 3;
// Damage of hitting a wall or another robot; the robot stops (speed 0).
inline constexpr Cell kCollisionDamage = 2;
// Instructions a robot runs in each tick.
inline constexpr Cell kInstructionsPerTick = 1000;
// What a scan costs, in instructions of the tick's budget, for a robot of
// the second edition (a first-edition robot's scan costs 1, as it did).
inline constexpr Cell kScanCost = 50;
// Numbers waiting for one robot from its team mates; a number sent to a
// full queue pushes out the oldest.
inline constexpr Cell kTeamQueueSize = 16;

// The arena's side of one robot. Arguments arrive already in range:
// direction 0..359, width 0..kMaxScanWidth, distance 0..kMaxFireRange,
// speed 0..kMaxSpeed.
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
};

}  // namespace gearfray::robots

#endif
