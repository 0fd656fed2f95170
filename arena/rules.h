// The rules of a match: the field, motion, collisions, shells and the end.
// The robot-side limits (what scan, fire and drive accept, speeds, reload,
// damage) are the ones the player's guide documents for the robot
// language; the rest belong to the arena alone.
#ifndef GEARFRAY_ARENA_RULES_H
#define GEARFRAY_ARENA_RULES_H

#include <cstdint>

namespace gearfray::arena {

// --- What a robot program sees (units, degrees, percent, ticks) ---
// The field is a square; x grows to the east, y to the north, both from 0
// to kFieldSize - 1 units. Directions are whole degrees counter-clockwise
// from the east: 0 east, 90 north, 180 west, 270 south.
inline constexpr int kFieldSize = 1000;
inline constexpr int kFullCircle = 360;
inline constexpr int kMaxScanWidth = 10;       // degrees either side
inline constexpr int kMaxFireRange = 700;      // units
inline constexpr int kReloadTicks = 25;        // ticks between two shots
inline constexpr int kMaxShellsInFlight = 2;   // of one robot at once
inline constexpr int kShellUnitsPerTick = 25;
inline constexpr int kMaxSpeed = 100;          // percent of full speed
inline constexpr int kFullSpeedUnitsPerTick = 5;
inline constexpr int kTurnSpeedLimit = 50;     // turns only at this speed or less
inline constexpr int kAccelerationPerTick = 10;
inline constexpr int kMaxDamage = 100;         // destroyed at this damage
inline constexpr int kBlastNearRadius = 5;
inline constexpr int kBlastNearDamage = 10;
inline constexpr int kBlastMidRadius = 20;
inline constexpr int kBlastMidDamage = 5;
inline constexpr int kBlastFarRadius = 40;
inline constexpr int kBlastFarDamage = 3;
inline constexpr int kCollisionDamage = 2;
inline constexpr int kInstructionsPerTick = 1000;
inline constexpr int kTeamQueueSize = 16;      // numbers waiting for one robot

// --- The arena's own ---
// Positions are kept in thousandths of a unit, so that slow robots move.
inline constexpr std::int64_t kSubunits = 1000;
// Two robots whose centres come closer than this collide.
inline constexpr int kCollisionDistance = 10;
// Robots start at least this far from a wall and from each other.
inline constexpr int kStartMargin = 100;
inline constexpr int kStartSeparation = 300;
// A match ends at this tick when more than one robot is still left.
inline constexpr int kTickLimit = 10000;
// At most this many robots play one match.
inline constexpr int kMaxRobots = 5;

}  // namespace gearfray::arena

#endif
