// What each robot did in a match, kept by the world as it happens, and
// what the last tick brought, for the screen and the sound.
#ifndef GEARFRAY_WORLD_STATS_H
#define GEARFRAY_WORLD_STATS_H

#include <vector>

namespace gearfray::arena {

struct RobotStats {
  int shells_fired = 0;
  // Other robots within the blast of one of its shells, one per robot and
  // shell that did it damage.
  int hits = 0;
  // Damage it did to other robots (its shells' blasts and the other side's
  // share of a collision it drove into or was driven into), and damage it
  // took from anything (shells, collisions, walls). Damage beyond the
  // maximum counts for neither.
  int damage_dealt = 0;
  int damage_taken = 0;
  // Robots destroyed whose last damage came from it.
  int robots_destroyed = 0;
  // Ticks it came through: every tick played for a robot left at the end,
  // the ticks before the one it was destroyed in for one destroyed.
  int ticks_survived = 0;
  bool operator==(const RobotStats&) const = default;
};

// Since the end of the tick before: shells that left, robots that bumped
// into a wall or one another, robots that took damage, robots destroyed
// (world indices).
struct TickEvents {
  int shells_fired = 0;
  int collisions = 0;
  std::vector<int> hurt;
  std::vector<int> destroyed;
};

}  // namespace gearfray::arena

#endif
