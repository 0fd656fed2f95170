// The rules of a match: the field, motion, collisions, shells and the end.
// The robot-side limits (what scan, fire and drive accept, speeds, reload,
// damage) come from rules/rules.h, the ones the player's guide documents
// for the robot language; the rest belong to the arena alone.
#ifndef GEARFRAY_WORLD_RULES_H
#define GEARFRAY_WORLD_RULES_H

#include <cstdint>

#include "rules/rules.h"

namespace gearfray::arena {

// --- What a robot program sees (units, degrees, percent, ticks) ---
// The rules that the player's guide documents (kFullCircle, kMaxSpeed,
// kReloadTicks and the others) are the robot machine's, one set for both,
// and so are the seeds and the pseudo-random numbers (rules/seed.h).
using namespace gearfray::rules;
// The field's side: robots call it the arena's size.
inline constexpr int kFieldSize = rules::kArenaSize;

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
