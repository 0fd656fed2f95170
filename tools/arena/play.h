// Playing a match: in fast mode at full speed, or on the screen at a
// watchable pace. Both end when the match is over or the operator halts.
#ifndef GEARFRAY_TOOLS_ARENA_PLAY_H
#define GEARFRAY_TOOLS_ARENA_PLAY_H

#include <functional>
#include <string>
#include <string_view>

#include "arena/match.h"
#include "tools/arena/console.h"
#include "tools/arena/screen.h"

namespace gearfray::arena {

// Fast mode looks at the keyboard once in this many ticks.
inline constexpr int kFastKeyInterval = 64;

// Plays to the end; true when the operator halted play.
bool play_fast(Match& match, KeySource& keys);

inline constexpr int kFrameMs = 40;  // 25 frames a second
// Ticks played in one frame at each speed; the match starts at kStartSpeed.
inline constexpr int kSpeeds[] = {1, 2, 4, 8, 16, 32, 64};
inline constexpr int kStartSpeed = 2;
// A burst stays on the screen for this many frames.
inline constexpr int kBurstFrames = 3;
// The final frame stays this many frames, or until a key is pressed.
inline constexpr int kFinalHoldFrames = 50;

using Output = std::function<void(std::string_view)>;

// Plays to the end on the screen; true when the operator halted play.
// `title` and `seed` go into the panel.
bool play_on_screen(Match& match, const std::string& title, std::uint64_t seed, KeySource& keys,
                    const Output& output);

}  // namespace gearfray::arena

#endif
