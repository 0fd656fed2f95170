// Records a match as it is played, tick by tick, into a Replay.
#ifndef GEARFRAY_TOOLS_ARENA_REPLAY_RECORDER_H
#define GEARFRAY_TOOLS_ARENA_REPLAY_RECORDER_H

#include "tools/arena/replay.h"

namespace gearfray::arena {

class ReplayRecorder {
 public:
  // Before play: the robots, the seeds and the field before the first tick.
  ReplayRecorder(const Match& match, std::uint64_t base_seed, std::uint64_t match_seed,
                 const std::optional<MatchNumber>& number);
  // After every tick.
  void tick(const Match& match);
  // At the end: the scores, the statistics and whether play was halted.
  Replay finish(const Match& match, bool halted);

 private:
  Replay replay_;
};

}  // namespace gearfray::arena

#endif
