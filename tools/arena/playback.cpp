/*
 * Replays a recorded match on the terminal with the same frame loop as play_on_screen, driven by a
 * record index instead of a ticking Match. decode_viewer_keys turns raw key bytes, including
 * escape sequences for the arrow, Home and End keys, into viewer commands. Each frame, play_back
 * shows the scene at index through a ReplayCursor and waits out the frame for keys. It then
 * applies pauses, speed changes and jumps, and moves index on by up to kSpeeds[speed] records
 * while gathering each record's bursts, flashes and sounds. A jump clears the effects on screen
 * and takes only those of the record jumped to. The index shown last is returned when the viewer
 * leaves or a stop is requested.
 */
#include "tools/arena/playback.h"

#include <algorithm>
#include <chrono>

#include "tools/arena/screen.h"

namespace gearfray::arena {
namespace {

using Clock = std::chrono::steady_clock;
constexpr char kEscape = '\x1b';

struct ShownBurst {
  SceneBurst burst;
  int until_frame;
};

// The command of an escape sequence's final byte (and its parameter, for
// the keys that send "Esc [ n ~").
std::optional<ViewerCommand> sequence_command(char final_byte, std::string_view parameters) {
  switch (final_byte) {
    case 'C': return ViewerCommand::kStepOn;
    case 'D': return ViewerCommand::kStepBack;
    case 'F': return ViewerCommand::kToEnd;
    case 'H': return ViewerCommand::kToStart;
    // For "Esc [ n ~" keys, 4 or 8 mean End and 1 or 7 mean Home; other numbers, such as 5, do
    // nothing.
    case '~':
      if (parameters == "4" || parameters == "8") return ViewerCommand::kToEnd;
      if (parameters == "1" || parameters == "7") return ViewerCommand::kToStart;
      return std::nullopt;
    default: return std::nullopt;
  }
}

}  // namespace

std::vector<ViewerCommand> decode_viewer_keys(std::string_view bytes) {
  std::vector<ViewerCommand> commands;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const char key = bytes[at];
    if (key == kEscape) {
      // An Esc not followed by [ or O is the Esc key itself and leaves.
      const bool sequence = at + 1 < bytes.size() && (bytes[at + 1] == '[' || bytes[at + 1] == 'O');
      if (!sequence) {
        commands.push_back(ViewerCommand::kLeave);
        continue;
      }
      // The parameters run from after the introducer up to the final byte, the first byte in
      // '@'..'~': in "\x1b[4~", start points at '4', the final byte is '~' and the parameters are
      // "4".
      const std::size_t start = at + 2;
      at = start;
      while (at < bytes.size() && !(bytes[at] >= '@' && bytes[at] <= '~')) ++at;
      // An unfinished sequence at the end of the bytes, such as "\x1b[", is dropped; the loop's
      // ++at then moves past the final byte.
      if (at < bytes.size()) {
        if (auto command = sequence_command(bytes[at], bytes.substr(start, at - start)))
          commands.push_back(*command);
      }
      continue;
    }
    switch (key) {
      case 'q':
      case 'Q': commands.push_back(ViewerCommand::kLeave); break;
      case ' ': commands.push_back(ViewerCommand::kPause); break;
      case '+':
      case '=': commands.push_back(ViewerCommand::kFaster); break;
      case '-':
      case '_': commands.push_back(ViewerCommand::kSlower); break;
      case '.':
      case '>': commands.push_back(ViewerCommand::kStepOn); break;
      case ',':
      case '<': commands.push_back(ViewerCommand::kStepBack); break;
      case 'e':
      case 'E': commands.push_back(ViewerCommand::kToEnd); break;
      case 'b':
      case 'B': commands.push_back(ViewerCommand::kToStart); break;
      default: break;
    }
  }
  return commands;
}

std::size_t play_back(const Replay& replay, KeySource& keys, const Output& output, MatchSound* sound) {
  // An empty replay shows nothing and reports record 0.
  if (replay.record_count() == 0) return 0;
  const std::size_t last = replay.record_count() - 1;
  // The records are rebuilt as play goes on: one cursor, moved by a tick
  // at a time, and from the nearest key when the viewer jumps.
  ReplayCursor cursor(replay);
  auto record_at = [&cursor](std::size_t at) -> const ReplayTick& {
    cursor.seek(at);
    return cursor.record();
  };
  const int robots = static_cast<int>(replay.entrants.size());
  View view;
  // The title is set only when the replay carries a match number.
  if (replay.number) {
    view.title = "Match " + std::to_string(replay.number->number) + " of " +
                 std::to_string(replay.number->total);
  }
  view.seed = replay.base_seed;
  // The key line shows the viewer's keys, the only difference from the live match's first frame.
  view.keys = kViewerKeys;
  int speed = kStartSpeed;
  bool paused = false;
  std::size_t index = 0;
  std::vector<ShownBurst> bursts;
  std::vector<int> flash_until(replay.entrants.size(), 0);
  Frame shown;
  int frame_number = 0;
  const Clock::time_point start = Clock::now();

  // What the tick of record `at` brought: its bursts and flashes.
  auto take_effects = [&](std::size_t at) {
    const ReplayTick& tick = record_at(at);
    // Effects are timed from the current frame, as in live play; hurt places outside the entrant
    // range are ignored.
    for (const SceneBurst& burst : tick.bursts) bursts.push_back({burst, frame_number + kBurstFrames});
    for (int place : tick.hurt) {
      if (place >= 0 && place < robots) flash_until[static_cast<std::size_t>(place)] = frame_number + kFlashFrames;
    }
  };
  auto jump_to = [&](std::size_t at) {
    // The index is clamped to the last record. The effects from where the viewer was are cleared,
    // so only the target record's own bursts and flashes show.
    index = std::min(at, last);
    bursts.clear();
    std::fill(flash_until.begin(), flash_until.end(), 0);
    take_effects(index);
  };
  auto layout_now = [&]() {
    ScreenSize size = keys.screen_size().value_or(ScreenSize{kScreenColumns, kScreenRows});
    return layout_for(size, robots);
  };
  auto show = [&](const Layout& layout) {
    cursor.seek(index);
    const Scene scene = cursor.scene();
    // Only the last record shows the ended or halted phase and, unless halted, the outcome line
    // worked out from its scene.
    if (index == last) {
      view.phase = replay.halted ? Phase::kHalted : Phase::kOver;
      view.outcome = replay.halted ? std::string() : outcome_line(scene);
    } else {
      view.phase = paused ? Phase::kPaused : Phase::kPlaying;
      view.outcome.clear();
    }
    view.ticks_per_frame = kSpeeds[speed];
    std::erase_if(bursts, [&](const ShownBurst& b) { return b.until_frame <= frame_number; });
    view.bursts.clear();
    for (const ShownBurst& b : bursts) view.bursts.push_back(b.burst);
    view.flashing.clear();
    for (std::size_t place = 0; place < flash_until.size(); ++place) {
      if (flash_until[place] > frame_number) view.flashing.push_back(static_cast<int>(place));
    }
    Frame wanted = compose(scene, view, layout);
    // A redraw request forces the whole frame to be sent, as in live play.
    if (keys.take_redraw_request()) shown = Frame(ScreenSize{0, 0});
    std::string out = redraw(shown, wanted);
    if (!out.empty()) output(out);
    shown = std::move(wanted);
  };
  auto sound_of = [&](const FrameSounds& sounds) {
    if (sound == nullptr) return;
    sound->frame(sounds, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
  };

  // The pacing is the same as play_on_screen: steady frames, reset when more than a frame behind.
  Clock::time_point deadline = start;
  while (true) {
    const Layout layout = layout_now();
    show(layout);
    deadline += std::chrono::milliseconds(kFrameMs);
    Clock::time_point now = Clock::now();
    if (now > deadline + std::chrono::milliseconds(kFrameMs)) deadline = now;
    const int wait = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count());
    for (ViewerCommand command : decode_viewer_keys(keys.take_keys(std::max(0, wait)))) {
      switch (command) {
        case ViewerCommand::kLeave:
          // Leaving silences every tone before returning.
          sound_of(FrameSounds{});
          return index;
        case ViewerCommand::kPause: paused = !paused; break;
        case ViewerCommand::kFaster: speed = std::min(speed + 1, kSpeedCount - 1); break;
        case ViewerCommand::kSlower: speed = std::max(speed - 1, 0); break;
        case ViewerCommand::kStepOn:
          // Stepping pauses so the viewer stays on the record stepped to; at either end a step
          // does nothing.
          paused = true;
          if (index < last) jump_to(index + 1);
          break;
        case ViewerCommand::kStepBack:
          paused = true;
          if (index > 0) jump_to(index - 1);
          break;
        case ViewerCommand::kToEnd: jump_to(last); break;
        case ViewerCommand::kToStart:
          paused = true;
          jump_to(0);
          break;
      }
    }
    if (keys.stop_requested()) {
      sound_of(FrameSounds{});
      return index;
    }
    ++frame_number;
    FrameSounds sounds;
    // At the last record nothing moves, so the final frame stays, with the loop still reading
    // keys, until the viewer leaves.
    const bool moving = !paused && layout.fits && index < last;
    for (int tick = 0; moving && tick < kSpeeds[speed] && index < last; ++tick) {
      ++index;
      take_effects(index);
      const ReplayTick& now_tick = record_at(index);
      // Each record played this frame adds its effects and ORs its sound flags into the frame's
      // sounds.
      sounds.shot |= now_tick.shot;
      sounds.burst |= !now_tick.bursts.empty();
      sounds.destroyed |= now_tick.destroyed;
      sounds.collision |= now_tick.collision;
    }
    // Driving tones are set only while records remain to play; when paused or at the end, the
    // sounds are left as FrameSounds starts them.
    if (moving && index < last) {
      const ReplayTick& now_tick = record_at(index);
      for (int place = 0; place < std::min(robots, kToneChannels); ++place) {
        const ReplayRobot& robot = now_tick.robots[static_cast<std::size_t>(place)];
        sounds.driving[static_cast<std::size_t>(place)] =
            replay.entrants[static_cast<std::size_t>(place)].present && robot.alive && robot.moving;
      }
    }
    sound_of(sounds);
  }
}

}  // namespace gearfray::arena
