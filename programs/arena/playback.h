// Playing a replay back on the screen: the match's own display, frame by
// frame as it was shown, with its keys (q or Esc leave, space pauses, +
// and - change the speed) and the viewer's own: . or Right steps one tick
// on, , or Left one tick back, e or End jumps to the end, b or Home back to
// the start, g and a tick number with Enter goes to that tick (Esc thinks
// better of it), n and p jump to the next and the previous destruction of
// a robot. Stepping and jumping to a tick pause. At the end the last frame
// stays until the viewer leaves, or, when no key can come any more, as
// long as a match's final frame stays.
#ifndef GEARFRAY_PROGRAMS_ARENA_PLAYBACK_H
#define GEARFRAY_PROGRAMS_ARENA_PLAYBACK_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "programs/arena/console.h"
#include "programs/arena/play.h"
#include "replay/replay.h"

namespace gearfray::arena {

enum class ViewerCommand {
  kLeave,
  kPause,
  kFaster,
  kSlower,
  kStepOn,
  kStepBack,
  kToEnd,
  kToStart,
  kToTick,
  kNextDestruction,
  kPreviousDestruction,
};

// The commands of keys typed outside a tick number (g starts one, and is
// no command here).
std::vector<ViewerCommand> decode_viewer_keys(std::string_view bytes);

struct ViewerAction {
  ViewerCommand command = ViewerCommand::kPause;
  int tick = 0;  // for kToTick
  bool operator==(const ViewerAction&) const = default;
};

// The viewer's keys as they come, a tick number typed after g included:
// digits (up to six), Backspace, Enter to go, Esc or q to give it up.
class ViewerInput {
 public:
  std::vector<ViewerAction> take(std::string_view bytes);
  // The digits typed so far while a tick number is being typed.
  const std::optional<std::string>& typing() const { return typing_; }

 private:
  std::optional<std::string> typing_;
};

inline constexpr char kViewerKeys[] = "q quit spc +/- ,/. e b g n/p";
inline constexpr char kTickPrompt[] = "Go to tick: ";

// Plays `replay` back until the viewer leaves or the program is asked to
// stop; the record (its index) shown last.
std::size_t play_back(const Replay& replay, KeySource& keys, const Output& output,
                      MatchSound* sound = nullptr);

}  // namespace gearfray::arena

#endif
