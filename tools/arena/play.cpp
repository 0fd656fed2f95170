/*
 * Runs a match to its end either at full speed or paced for a terminal, and words its outcome.
 * play_fast ticks the match with no display, reading the keys every kFastKeyInterval ticks and
 * once more at the end. play_on_screen loops once per kFrameMs frame: it composes the view and
 * sends only what changed, waits out the rest of the frame for keys, then plays kSpeeds[speed]
 * ticks while gathering bursts, hurt flashes and sounds. Bursts and flashes are timed in frames
 * through frame_number rather than ticks, so they stay visible for the same time at any speed.
 * After a match that was not halted, the last frame is held for up to kFinalHoldFrames.
 */
#include "tools/arena/play.h"

#include <algorithm>
#include <chrono>

#include "tools/arena/keys.h"

namespace gearfray::arena {
namespace {

using Clock = std::chrono::steady_clock;

// Only a halt counts here; every other command decoded from the keys is ignored.
bool halt_among(const std::vector<Command>& commands) {
  return std::find(commands.begin(), commands.end(), Command::kHalt) != commands.end();
}

// A burst and the frame number from which it is no longer drawn.
struct ShownBurst {
  SceneBurst burst;
  int until_frame;
};

// The command-line place of each robot on the field.
std::vector<int> places_on_field(const Match& match) {
  // Indexed by the robot's index in the world; a world robot that no entrant maps to stays -1, and
  // hurt events are translated through this table.
  std::vector<int> places(static_cast<std::size_t>(match.world().robot_count()), -1);
  for (int place = 0; place < match.entrant_count(); ++place) {
    if (match.field_index(place) >= 0) places[static_cast<std::size_t>(match.field_index(place))] = place;
  }
  return places;
}

// One tone channel for each entrant place, up to kToneChannels; a channel is on while its body
// exists, lives and has positive speed, and all stay off when moving is false.
std::array<bool, kToneChannels> driving(const Match& match, bool moving) {
  std::array<bool, kToneChannels> tones{};
  for (int place = 0; moving && place < std::min(match.entrant_count(), kToneChannels); ++place) {
    const Body* body = match.body(place);
    tones[static_cast<std::size_t>(place)] = body != nullptr && body->alive && body->speed > 0;
  }
  return tones;
}

}  // namespace

bool play_fast(Match& match, KeySource& keys, const TickObserver& on_tick) {
  while (!match.over()) {
    match.tick();
    if (on_tick) on_tick(match);
    // With kFastKeyInterval 64 and a 1000-tick match, keys are read at ticks 64, 128 and so on up
    // to 960, which is 15 reads.
    if (match.world().tick() % kFastKeyInterval == 0) {
      if (keys.stop_requested() || halt_among(decode_keys(keys.take_keys(0)))) return true;
    }
  }
  // This last read catches a key pressed after the last poll, even in a match shorter than one
  // interval.
  return keys.stop_requested() || halt_among(decode_keys(keys.take_keys(0)));
}

std::string outcome_line(const Scene& scene) {
  const int present = scene.present_count();
  const int left = scene.left_count();
  // present counts the robots that played; one present is no match, whether or not it is still
  // alive.
  if (present == 0) return "No match: no robot could play";
  if (present == 1) {
    for (const SceneRobot& robot : scene.robots) {
      if (robot.present) return "No match: only " + robot.name + " played";
    }
  }
  if (left == 1) {
    for (const SceneRobot& robot : scene.robots) {
      if (robot.present && robot.alive) return robot.name + " wins at tick " + std::to_string(scene.tick);
    }
  }
  if (left == 0) {
    // With destroyed_at 5, 9, 9: last becomes 9 at the second robot and together restarts, so the
    // text says the last 2 fell together.
    int last = 0;
    int together = 0;
    for (const SceneRobot& robot : scene.robots) {
      if (!robot.present) continue;
      if (robot.destroyed_at > last) {
        last = robot.destroyed_at;
        together = 0;
      }
      if (robot.destroyed_at == last) ++together;
    }
    return "Draw: the last " + std::to_string(together) + " fell together";
  }
  // More than one robot was still alive when the match ended.
  return "Draw: time ran out with " + std::to_string(left) + " left";
}

std::string outcome_line(const Match& match) { return outcome_line(scene_of(match)); }

PlayResult play_on_screen(Match& match, const PlaySettings& settings, KeySource& keys,
                          const Output& output) {
  View view;
  view.title = settings.title;
  view.seed = settings.seed;
  // Clamped so that kSpeeds[speed] is always a valid index.
  int speed = std::clamp(settings.speed, 0, kSpeedCount - 1);
  bool paused = false;
  bool halted = false;
  std::vector<ShownBurst> bursts;
  const std::vector<int> places = places_on_field(match);
  // For each entrant place, the frame number until which it flashes.
  std::vector<int> flash_until(static_cast<std::size_t>(match.entrant_count()), 0);
  Frame shown;  // the terminal starts blank
  int frame_number = 0;
  const Clock::time_point start = Clock::now();

  auto layout_now = [&]() {
    // Taken anew each frame, so a resized terminal is followed; the standard size stands in when
    // the size is unknown.
    ScreenSize size = keys.screen_size().value_or(ScreenSize{kScreenColumns, kScreenRows});
    return layout_for(size, match.entrant_count());
  };
  auto show = [&](Phase phase, const Layout& layout) {
    view.phase = phase;
    view.ticks_per_frame = kSpeeds[speed];
    view.bursts.clear();
    // A burst added at frame N with kBurstFrames 3 is drawn at frames N, N+1 and N+2 and dropped
    // at N+3.
    std::erase_if(bursts, [&](const ShownBurst& b) { return b.until_frame <= frame_number; });
    for (const ShownBurst& b : bursts) view.bursts.push_back(b.burst);
    view.flashing.clear();
    for (std::size_t place = 0; place < flash_until.size(); ++place) {
      if (flash_until[place] > frame_number) view.flashing.push_back(static_cast<int>(place));
    }
    Frame wanted = compose(match, view, layout);
    // A frame of no size differs from every other: all is sent afresh.
    if (keys.take_redraw_request()) shown = Frame(ScreenSize{0, 0});
    // redraw gives only the difference between shown and wanted, so an unchanged frame sends
    // nothing and output is not called.
    std::string out = redraw(shown, wanted);
    if (!out.empty()) output(out);
    shown = std::move(wanted);
  };
  auto sound = [&](const FrameSounds& sounds) {
    if (settings.sound == nullptr) return;
    settings.sound->frame(sounds, std::chrono::duration_cast<std::chrono::milliseconds>(
                                      Clock::now() - start).count());
  };

  // The deadline moves on by kFrameMs each frame to keep a steady pace. If play falls more than a
  // frame behind, the deadline restarts at now, for example deadline 80 ms and now 130 ms gives a
  // wait of 0, rather than rushing to catch up.
  Clock::time_point deadline = start;
  while (!match.over()) {
    const Layout layout = layout_now();
    show(paused ? Phase::kPaused : Phase::kPlaying, layout);
    deadline += std::chrono::milliseconds(kFrameMs);
    Clock::time_point now = Clock::now();
    if (now > deadline + std::chrono::milliseconds(kFrameMs)) deadline = now;
    int wait = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count());
    // Waiting for keys with the rest of the frame as the timeout is what paces play; a late frame
    // waits 0.
    for (Command command : decode_keys(keys.take_keys(std::max(0, wait)))) {
      switch (command) {
        case Command::kHalt: halted = true; break;
        case Command::kPause: paused = !paused; break;
        case Command::kFaster: speed = std::min(speed + 1, kSpeedCount - 1); break;
        case Command::kSlower: speed = std::max(speed - 1, 0); break;
      }
    }
    // Halting is checked before this frame's ticks, so two frames at speed 4 and then q stop at
    // tick 8.
    if (halted || keys.stop_requested()) {
      halted = true;
      break;
    }
    ++frame_number;
    FrameSounds sounds;
    // A screen too small for the match holds it like a pause.
    const bool moving = !paused && layout.fits;
    for (int tick = 0; moving && tick < kSpeeds[speed] && !match.over(); ++tick) {
      match.tick();
      if (settings.on_tick) settings.on_tick(match);
      const World& world = match.world();
      for (const Burst& burst : world.bursts()) {
        bursts.push_back({{burst.at, -1, burst.power}, frame_number + kBurstFrames});
      }
      const TickEvents& events = world.events();
      for (int hurt : events.hurt) {
        int place = places[static_cast<std::size_t>(hurt)];
        // hurt holds world indices; robots with no entrant place (-1) do not flash.
        if (place >= 0) flash_until[static_cast<std::size_t>(place)] = frame_number + kFlashFrames;
      }
      // The flags are ORed over all the frame's ticks, so one sound call covers every event in the
      // frame.
      sounds.shot |= events.shells_fired > 0;
      sounds.burst |= !world.bursts().empty();
      sounds.destroyed |= !events.destroyed.empty();
      sounds.collision |= events.collisions > 0;
    }
    // Once the match is over, every driving tone is off.
    sounds.driving = driving(match, moving && !match.over());
    sound(sounds);
  }

  // Every tone ends with the match.
  sound(FrameSounds{});
  // A halted match has no outcome line; the halted phase says so instead.
  view.outcome = halted ? std::string() : outcome_line(match);
  show(halted ? Phase::kHalted : Phase::kOver, layout_now());
  if (halted) return {true, speed};
  // Each hold frame waits up to kFrameMs for keys: any key ends the hold early, while q, Esc or a
  // stop request counts as a halt.
  for (int frame = 0; frame < kFinalHoldFrames; ++frame) {
    std::string typed = keys.take_keys(kFrameMs);
    if (keys.stop_requested() || halt_among(decode_keys(typed))) return {true, speed};
    if (!typed.empty()) break;
    // The final frame follows the terminal's size too, and the last bursts
    // and flashes fade from it.
    ++frame_number;
    show(Phase::kOver, layout_now());
  }
  return {false, speed};
}

}  // namespace gearfray::arena
