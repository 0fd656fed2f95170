// Playing a replay back on the screen: the match's own display, frame by
// frame as it was shown, with its keys (q or Esc leave, space pauses, +
// and - change the speed) and the viewer's own: . or Right steps one tick
// on, , or Left one tick back, e or End jumps to the end, b or Home back to
// the start. Stepping pauses. At the end the last frame stays until the
// viewer leaves.
#ifndef GEARFRAY_TOOLS_ARENA_PLAYBACK_H
#define GEARFRAY_TOOLS_ARENA_PLAYBACK_H

#include <string_view>
#include <vector>

#include "tools/arena/console.h"
#include "tools/arena/play.h"
#include "tools/arena/replay.h"

namespace gearfray::arena {

enum class ViewerCommand { kLeave, kPause, kFaster, kSlower, kStepOn, kStepBack, kToEnd, kToStart };

std::vector<ViewerCommand> decode_viewer_keys(std::string_view bytes);

inline constexpr char kViewerKeys[] = "q quit spc +/- ,/. step e end";

// Plays `replay` back until the viewer leaves or the program is asked to
// stop; the record (its index) shown last.
std::size_t play_back(const Replay& replay, KeySource& keys, const Output& output,
                      MatchSound* sound = nullptr);

}  // namespace gearfray::arena

#endif
