// A recorded match: what its screen needs at every tick, so that it plays
// back as it was shown, whatever became of the robots' files since. The
// file format (version kReplayVersion) is described in docs/replay-format.md.
#ifndef GEARFRAY_TOOLS_ARENA_REPLAY_H
#define GEARFRAY_TOOLS_ARENA_REPLAY_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "arena/match.h"
#include "tools/arena/exchange.h"
#include "tools/arena/scene.h"

namespace gearfray::arena {

inline constexpr int kReplayVersion = 2;
// The oldest version this program still reads.
inline constexpr int kOldestReplayVersion = 1;
inline constexpr char kReplayMagic[] = "GFREPLAY";  // the first 8 bytes

// One robot at one tick.
struct ReplayRobot {
  Point at;
  int heading = 0;
  int damage = 0;
  bool alive = false;
  int destroyed_at = -1;
  bool moving = false;
  ProgramState state = ProgramState::kRunning;
  std::optional<PrintedValue> last_printed;
  std::string fault;  // once its program was stopped by a fault
};

// The field at the end of one tick (the first: before the first tick), and
// what happened in it, for the frames' bursts, flashes and sounds.
struct ReplayTick {
  int tick = 0;
  std::vector<ReplayRobot> robots;  // one per entrant; absent ones stay default
  std::vector<SceneShell> shells;
  std::vector<SceneBurst> bursts;
  std::vector<int> hurt;  // command-line places that took damage
  bool shot = false;
  bool collision = false;
  bool destroyed = false;
};

struct ReplayEntrant {
  std::string name;
  bool present = false;
  std::string problem;  // why it could not be loaded
};

struct Replay {
  std::uint64_t base_seed = 0;   // as the panel shows it
  std::uint64_t match_seed = 0;  // the match's own, from the base and the number
  std::optional<MatchNumber> number;
  int rules = kSecondEdition;  // the world's rules edition it was played under
  std::vector<ReplayEntrant> entrants;
  std::vector<ReplayTick> ticks;  // at least the one before play
  bool halted = false;
  std::vector<int> scores;         // at the end, one per entrant
  std::vector<RobotStats> stats;   // at the end, one per entrant

  // The screen's view of tick record `index`; the scores and statistics
  // are the final ones at the last record, none before.
  Scene scene(std::size_t index) const;
};

std::string encode_replay(const Replay& replay);

// Why a file cannot be played back, in words for the player.
struct ReplayProblem {
  std::string text;
};
// The replay in `bytes`, or what is wrong with it: not a replay, a version
// this program cannot read (naming both), or damaged.
std::variant<Replay, ReplayProblem> decode_replay(std::string_view bytes);

}  // namespace gearfray::arena

#endif
