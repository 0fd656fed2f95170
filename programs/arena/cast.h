// A replay as a terminal recording in the asciicast format, version 2
// (one JSON header line, then one [seconds, "o", text] line for each
// frame's output), which asciinema and the web players play: the screen
// the viewer shows at a speed of its own, timed at 25 frames a second,
// the final frame held as a match's is.
#ifndef GEARFRAY_PROGRAMS_ARENA_CAST_H
#define GEARFRAY_PROGRAMS_ARENA_CAST_H

#include <cstdint>
#include <string>

#include "programs/arena/layout.h"
#include "replay/replay.h"

namespace gearfray::arena {

// The terminal of the recording: the one players assume.
inline constexpr ScreenSize kCastScreen{80, 24};

// `ticks_per_frame` as the arena's speeds. The same replay gives the same
// recording, byte for byte (the header holds no time).
std::string replay_cast(const Replay& replay, int ticks_per_frame, ScreenSize screen = kCastScreen);

}  // namespace gearfray::arena

#endif
