// What the screen shows of a match at one moment, apart from the frame's
// own effects (bursts and flashes, which last a few frames): every robot's
// place, damage and state, the shells in the air, the tick, and at the end
// the scores and statistics. A live match gives one at every frame; a
// replay holds one for every tick, so that its playback shows what the
// match showed.
#ifndef GEARFRAY_TOOLS_ARENA_SCENE_H
#define GEARFRAY_TOOLS_ARENA_SCENE_H

#include <optional>
#include <string>
#include <vector>

#include "arena/match.h"

namespace gearfray::arena {

struct SceneRobot {
  std::string name;
  bool present = false;  // on the field (false: it could not be loaded)
  Point at;
  int damage = 0;
  bool alive = false;
  int destroyed_at = -1;
  bool moving = false;  // its speed is above 0
  ProgramState state = ProgramState::kRunning;
  // Why it takes no part (not present) or why its program stopped (faulted).
  std::string reason;
  std::optional<PrintedValue> last_printed;
  // As the match stands: shown at the end.
  int score = 0;
  RobotStats stats;
};

struct Scene {
  int tick = 0;
  std::vector<SceneRobot> robots;  // command-line order
  std::vector<Point> shells;
  int present_count() const;
  int left_count() const;  // present and still alive
};

Scene scene_of(const Match& match);

// Every member the same.
bool same_scene(const Scene& a, const Scene& b);

}  // namespace gearfray::arena

#endif
