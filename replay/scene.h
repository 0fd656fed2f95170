// What the screen shows of a match at one moment, apart from the frame's
// own effects (bursts and flashes, which last a few frames): every robot's
// place, damage and state, the shells in the air, the tick, and at the end
// the scores and statistics. A live match gives one at every frame; a
// replay holds one for every tick, so that its playback shows what the
// match showed.
#ifndef GEARFRAY_REPLAY_SCENE_H
#define GEARFRAY_REPLAY_SCENE_H

#include <optional>
#include <string>
#include <vector>

#include "world/match.h"

namespace gearfray::arena {

// The world's rules edition that today's matches play: the second.
inline constexpr int kSecondEdition = 2;

struct SceneRobot {
  std::string name;
  bool present = false;  // on the field (false: it could not be loaded)
  Point at;
  int heading = 0;  // degrees 0..359 (0 in replays that did not record it)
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

// A shell in the air, and a shell's burst in the tick it burst in. The
// owner is the command-line place of the robot that fired it (-1 in
// replays that did not record it); the power is 1 to 3 (the second
// edition's one shell is 2; replays that did not record it read 1).
struct SceneShell {
  Point at;
  int owner = -1;
  int power = 1;
  friend bool operator==(const SceneShell& a, const SceneShell& b) {
    return a.at.x == b.at.x && a.at.y == b.at.y && a.owner == b.owner && a.power == b.power;
  }
};
struct SceneBurst {
  Point at;
  int owner = -1;
  int power = 1;
  friend bool operator==(const SceneBurst& a, const SceneBurst& b) {
    return a.at.x == b.at.x && a.at.y == b.at.y && a.owner == b.owner && a.power == b.power;
  }
};

struct Scene {
  int tick = 0;
  int rules = kSecondEdition;      // the world's rules edition of the match
  std::vector<SceneRobot> robots;  // command-line order
  std::vector<SceneShell> shells;
  std::vector<SceneBurst> bursts;  // the bursts of this tick
  int present_count() const;
  int left_count() const;  // present and still alive
};

Scene scene_of(const Match& match);

// The command-line place of each robot on the field, by its index in
// match.world() (shells and bursts name their owner by that index).
std::vector<int> command_line_places(const Match& match);
// The place of field index `field_index` in `places`, -1 for none.
int command_line_place(const std::vector<int>& places, int field_index);

// Every member the same.
bool same_scene(const Scene& a, const Scene& b);

}  // namespace gearfray::arena

#endif
