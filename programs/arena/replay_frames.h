// A replay shown as the viewer shows it when nobody touches a key: from
// the first record to the last, a number of ticks a frame, 25 frames a
// second, each frame with the bursts and flashes that the screen shows
// then; the recordings and pages made from a replay are made from these.
#ifndef GEARFRAY_PROGRAMS_ARENA_REPLAY_FRAMES_H
#define GEARFRAY_PROGRAMS_ARENA_REPLAY_FRAMES_H

#include <cstddef>
#include <functional>
#include <string>

#include "replay/replay.h"
#include "programs/arena/screen.h"

namespace gearfray::arena {

// The panel's heading of a recorded match: "Match 3 of 10", or empty.
std::string replay_title(const Replay& replay);

// Calls `frame` for every frame, in order: its number (from 0), the
// record it shows, that record's scene and the view around it. The last
// frame shows the last record, with the outcome.
void each_frame(const Replay& replay, int ticks_per_frame,
                const std::function<void(int number, std::size_t record, const Scene& scene, const View& view)>& frame);

}  // namespace gearfray::arena

#endif
