#include "tools/arena/play.h"

#include <algorithm>
#include <chrono>

#include "tools/arena/keys.h"

namespace gearfray::arena {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSpeedCount = static_cast<int>(std::size(kSpeeds));

bool halt_among(const std::vector<Command>& commands) {
  return std::find(commands.begin(), commands.end(), Command::kHalt) != commands.end();
}

// A frame that no terminal shows, so that all of the next one is sent.
Frame unknown_frame() {
  Frame frame;
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) frame.at(column, row).glyph = '\0';
  return frame;
}

struct ShownBurst {
  Point at;
  int until_frame;
};

}  // namespace

bool play_fast(Match& match, KeySource& keys) {
  while (!match.over()) {
    match.tick();
    if (match.world().tick() % kFastKeyInterval == 0) {
      if (keys.stop_requested() || halt_among(decode_keys(keys.take_keys(0)))) return true;
    }
  }
  return keys.stop_requested() || halt_among(decode_keys(keys.take_keys(0)));
}

bool play_on_screen(Match& match, const std::string& title, std::uint64_t seed, KeySource& keys,
                    const Output& output) {
  View view;
  view.title = title;
  view.seed = seed;
  int speed = kStartSpeed;
  bool paused = false;
  bool halted = false;
  std::vector<ShownBurst> bursts;
  Frame shown;  // the terminal starts blank
  int frame_number = 0;

  auto show = [&](Phase phase) {
    view.phase = phase;
    view.ticks_per_frame = kSpeeds[speed];
    view.bursts.clear();
    std::erase_if(bursts, [&](const ShownBurst& b) { return b.until_frame <= frame_number; });
    for (const ShownBurst& b : bursts) view.bursts.push_back(b.at);
    if (keys.take_redraw()) shown = unknown_frame();
    Frame wanted = compose(match, view);
    std::string out = redraw(shown, wanted);
    if (!out.empty()) output(out);
    shown = wanted;
  };

  Clock::time_point deadline = Clock::now();
  while (!match.over()) {
    show(paused ? Phase::kPaused : Phase::kPlaying);
    deadline += std::chrono::milliseconds(kFrameMs);
    Clock::time_point now = Clock::now();
    if (now > deadline + std::chrono::milliseconds(kFrameMs)) deadline = now;
    int wait = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count());
    for (Command command : decode_keys(keys.take_keys(std::max(0, wait)))) {
      switch (command) {
        case Command::kHalt: halted = true; break;
        case Command::kPause: paused = !paused; break;
        case Command::kFaster: speed = std::min(speed + 1, kSpeedCount - 1); break;
        case Command::kSlower: speed = std::max(speed - 1, 0); break;
      }
    }
    if (halted || keys.stop_requested()) {
      halted = true;
      break;
    }
    ++frame_number;
    if (paused) continue;
    for (int tick = 0; tick < kSpeeds[speed] && !match.over(); ++tick) {
      match.tick();
      for (const Burst& burst : match.world().bursts()) {
        bursts.push_back({burst.at, frame_number + kBurstFrames});
      }
    }
  }

  show(halted ? Phase::kHalted : Phase::kOver);
  if (halted) return true;
  for (int frame = 0; frame < kFinalHoldFrames; ++frame) {
    show(Phase::kOver);  // sends nothing unless the screen was lost
    std::string typed = keys.take_keys(kFrameMs);
    if (keys.stop_requested() || halt_among(decode_keys(typed))) return true;
    if (!typed.empty()) break;
  }
  return false;
}

}  // namespace gearfray::arena
