/*
 * Plays a match two ways: play_fast ticks it to the end as fast as it can, and play_on_screen
 * hands a LivePlay to play_frames, which draws frames and calls back for keys, ticks and tones.
 * play_fast looks at the keyboard only once every kFastKeyInterval ticks and once more after the
 * end. LivePlay keeps one table from field index to command-line place, so bursts and flashes are
 * coloured by command-line place. outcome_line reads only a Scene, so a live match and a replay
 * record get the same end line.
 */
#include "programs/arena/play.h"

#include <algorithm>

#include "programs/arena/frame_loop.h"
#include "programs/arena/keys.h"

namespace gearfray::arena {
namespace {

// True when any decoded command is kHalt.
bool halt_among(const std::vector<Command>& commands) {
  return std::find(commands.begin(), commands.end(), Command::kHalt) != commands.end();
}

// The command-line place of each robot on the field.
std::vector<int> places_on_field(const Match& match) {
  // Starts every slot at -1, so a field slot with no entrant keeps -1. Entrants with a negative
  // field_index are skipped. Example: if entrants 0 and 2 are on the field at 0 and 1, the table
  // is {0, 2}.
  std::vector<int> places(static_cast<std::size_t>(match.world().robot_count()), -1);
  for (int place = 0; place < match.entrant_count(); ++place) {
    if (match.field_index(place) >= 0) places[static_cast<std::size_t>(match.field_index(place))] = place;
  }
  return places;
}

std::array<bool, kToneChannels> driving(const Match& match) {
  std::array<bool, kToneChannels> tones{};
  // Only the first kToneChannels places get a tone. A place with no body, a dead body or zero
  // speed stays silent.
  for (int place = 0; place < std::min(match.entrant_count(), kToneChannels); ++place) {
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
    // Keys are read only on ticks that are multiples of kFastKeyInterval. With a limit of 300 that
    // is ticks 64, 128, 192 and 256.
    if (match.world().tick() % kFastKeyInterval == 0) {
      if (keys.stop_requested() || halt_among(decode_keys(keys.take_keys(0)))) return true;
    }
  }
  // One more look after the last tick, so a key pressed after the last check still halts. With 300
  // ticks this makes 300/64+1 = 5 reads.
  return keys.stop_requested() || halt_among(decode_keys(keys.take_keys(0)));
}

std::string outcome_line(const Scene& scene) {
  const int present = scene.present_count();
  const int left = scene.left_count();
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
    // Tracks the latest destroyed_at among present robots and how many share it, restarting the
    // count when a later tick turns up. Example {3, 9, 9}: 3 gives one at 3, the first 9 restarts
    // at one, the second 9 makes two.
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
  // Reached only with two or more robots still alive, so time ran out.
  return "Draw: time ran out with " + std::to_string(left) + " left";
}

std::string outcome_line(const Match& match) { return outcome_line(scene_of(match)); }

namespace {

// A match as it is played: it ends when the match is over or the operator
// halts, and its final frame is held.
class LivePlay : public FramePlay {
 public:
  // The place table is built once, so it holds the field as it stood at construction.
  LivePlay(Match& match, const TickObserver& on_tick)
      : match_(match), on_tick_(on_tick), places_(places_on_field(match)) {}

  bool halted() const { return halted_; }

  int robot_count() const override { return match_.entrant_count(); }
  AtEnd at_end_kind() const override { return AtEnd::kHold; }
  bool at_end() const override { return match_.over(); }

  Frame compose(View& view, bool paused, const Layout& layout) override {
    // Halted is checked before over, so a halt at the last tick still shows as halted.
    if (halted_) {
      view.phase = Phase::kHalted;
    } else if (match_.over()) {
      view.phase = Phase::kOver;
      view.outcome = outcome_line(match_);
    } else {
      view.phase = paused ? Phase::kPaused : Phase::kPlaying;
    }
    return arena::compose(match_, view, layout);
  }

  FrameTurn take_keys(std::string_view typed, bool stop, FrameControls& controls, ShownEffects&) override {
    const std::vector<Command> commands = decode_keys(typed);
    // At the end any key leaves the final frame; q or Esc there halts.
    if (match_.over()) {
      // A stop signal counts as a halt here too.
      halted_ = stop || halt_among(commands);
      return halted_ || !typed.empty() ? FrameTurn::kLeave : FrameTurn::kGoOn;
    }
    for (Command command : commands) {
      switch (command) {
        case Command::kHalt: halted_ = true; break;
        case Command::kPause: controls.paused = !controls.paused; break;
        case Command::kFaster: controls.faster(); break;
        case Command::kSlower: controls.slower(); break;
      }
    }
    // A halt during play answers kLastFrame rather than kLeave. The tests see one more frame with
    // the halted line and no final hold.
    halted_ = halted_ || stop;
    return halted_ ? FrameTurn::kLastFrame : FrameTurn::kGoOn;
  }

  // Sound flags are ORed, not set, so several ticks played in one frame add up to one report per
  // kind.
  void tick(ShownEffects& effects, FrameSounds& sounds) override {
    match_.tick();
    if (on_tick_) on_tick_(match_);
    const World& world = match_.world();
    // In the colour of the robot that fired the shell.
    for (const Burst& burst : world.bursts())
      effects.burst({burst.at, command_line_place(places_, burst.owner), burst.power});
    const TickEvents& events = world.events();
    // The hurt list holds field indices; they are turned into command-line places for the flash.
    for (int hurt : events.hurt) effects.flash(places_[static_cast<std::size_t>(hurt)]);
    sounds.shot |= events.shells_fired > 0;
    sounds.burst |= !world.bursts().empty();
    sounds.destroyed |= !events.destroyed.empty();
    sounds.collision |= events.collisions > 0;
  }

  std::array<bool, kToneChannels> driving() override { return arena::driving(match_); }

 private:
  Match& match_;
  // Held by reference, so the TickObserver passed in must outlive this object. In play_on_screen
  // it is settings.on_tick, which does.
  const TickObserver& on_tick_;
  const std::vector<int> places_;
  bool halted_ = false;
};

}  // namespace

PlayResult play_on_screen(Match& match, const PlaySettings& settings, KeySource& keys,
                          const Output& output) {
  View view;
  view.title = settings.title;
  view.seed = settings.seed;
  view.totals = settings.totals;
  LivePlay play(match, settings.on_tick);
  // The speed returned by play_frames is the index the operator left, passed back so a match set
  // can keep it.
  const int speed = play_frames(play, std::move(view), settings.speed, keys, output, settings.sound);
  return {play.halted(), speed};
}

}  // namespace gearfray::arena
