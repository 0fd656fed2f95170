/*
 * Builds an asciicast recording of a replay: one compact JSON header line, then one event line for
 * each frame whose screen changed, then a closing event that shows the cursor again. Each frame is
 * composed from the scene and passed to redraw against the frame shown before it, so an event
 * carries only what changed.
 */
#include "programs/arena/cast.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "programs/arena/play.h"
#include "programs/arena/replay_frames.h"
#include "programs/arena/screen.h"

namespace gearfray::arena {

namespace {

using nlohmann::json;

// Compact output with non-ASCII text kept as it is; invalid UTF-8 is replaced rather than thrown
// on.
std::string dumped(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string event(int frame, const std::string& text) {
  char seconds[32];
  // The time is the frame number times the frame's length in seconds, printed with three decimals.
  std::snprintf(seconds, sizeof seconds, "%.3f", frame * (kFrameMs / 1000.0));
  return std::string("[") + seconds + ", \"o\", " + dumped(text) + "]\n";
}

// The recording's title: the heading and the robots.
std::string cast_title(const Replay& replay) {
  std::string title = replay_title(replay);
  std::string robots;
  for (const ReplayEntrant& entrant : replay.entrants) {
    std::string name = entrant.name;
    // Names go through shown_glyph, so the title spells them as the screen does.
    for (char& c : name) c = shown_glyph(c);
    robots += (robots.empty() ? "" : ", ") + name;
  }
  // With no heading the title is the robot list alone.
  return title.empty() ? robots : title + ": " + robots;
}

// Where the cursor is put out of the way, hidden, and shown again at the end.
constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[0m\x1b[?25h";

}  // namespace

std::string replay_cast(const Replay& replay, int ticks_per_frame, ScreenSize screen) {
  json header = {{"version", 2},
                 {"width", screen.columns},
                 {"height", screen.rows},
                 {"title", cast_title(replay)},
                 {"env", {{"TERM", "xterm-256color"}}}};
  std::string cast = dumped(header) + "\n";
  const Layout layout = layout_for(screen, static_cast<int>(replay.entrants.size()));
  // An empty frame to start from makes the first redraw draw the whole screen.
  Frame shown(ScreenSize{0, 0});
  int last_frame = 0;
  each_frame(replay, ticks_per_frame, [&](int number, std::size_t, const Scene& scene, const View& given) {
    View view = given;
    view.keys = " ";  // a recording takes no keys
    Frame wanted = compose(scene, view, layout);
    std::string out = redraw(shown, wanted);
    if (number == 0) out = kHideCursor + out;
    // A frame that changes nothing writes no event; later events still carry their own frame's
    // time.
    if (!out.empty()) cast += event(number, out);
    shown = std::move(wanted);
    last_frame = number;
  });
  // The closing event comes kFinalHoldFrames after the last frame, so a player holds that frame
  // before the recording ends.
  cast += event(last_frame + kFinalHoldFrames, kShowCursor);
  return cast;
}

}  // namespace gearfray::arena
