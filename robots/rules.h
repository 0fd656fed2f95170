// The rules of the game that the player's guide documents: the field, what
// scan, fire and drive accept, speeds, reload, damage and the instruction
// budget. The robot machine keeps to them and the arena plays by them, so
// both take them from here; the arena's own rules are in arena/rules.h.
#ifndef GEARFRAY_ROBOTS_RULES_H
#define GEARFRAY_ROBOTS_RULES_H

#include "robots/arithmetic.h"

namespace gearfray::robots {
// An inline namespace: robots::kMaxSpeed names a rule as before, and a
// using-directive for robots::rules brings in the rules alone.
inline namespace rules {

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
// A third-edition robot's scan costs more the wider it looks: a narrow
// track is cheap, a wide search dear (20 at width 0, 120 at width 10).
inline constexpr Cell kScanBaseCost = 20;
inline constexpr Cell kScanCostPerWidth = 10;
constexpr Cell scan_cost(Cell width) { return kScanBaseCost + kScanCostPerWidth * width; }
// fire(direction, distance, power): power from 1 to kMaxShellPower (the
// arena's rules say what each power does; the two-argument fire fires the
// second edition's shell).
inline constexpr Cell kMinShellPower = 1;
inline constexpr Cell kMaxShellPower = 3;
// Robots in one match, and so the ids that teammate(id) asks about.
inline constexpr Cell kMaxRobotsInMatch = 5;
// Values of one team message: send(a) to send(a, b, c, d).
inline constexpr Cell kMaxMessageValues = 4;
// Slots of a robot's memory between matches: keep(slot, value) and
// kept(slot) for slot 0..kMemorySlots-1.
inline constexpr Cell kMemorySlots = 64;
// Numbers waiting for one robot from its team mates; a number sent to a
// full queue pushes out the oldest.
inline constexpr Cell kTeamQueueSize = 16;

}  // namespace rules
}  // namespace gearfray::robots

#endif
