// Records a match as it is played, tick by tick, into a Replay: each tick
// costs what changed in it (a robot's printing costs the value it printed,
// never its whole log), and a tick in which nothing changed only its count.
#ifndef GEARFRAY_REPLAY_REPLAY_RECORDER_H
#define GEARFRAY_REPLAY_REPLAY_RECORDER_H

#include <string>
#include <vector>

#include "replay/replay.h"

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
  // The record of the match as it stands, over the one before; the places
  // whose fault text is new.
  std::uint64_t take(const Match& match);

  ReplayTick now_;
  std::vector<std::string> faults_;  // what now_'s fault texts view
  std::vector<int> places_;          // command-line place by field index
  ReplayWriter writer_;
};

}  // namespace gearfray::arena

#endif
