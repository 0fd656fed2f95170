// The frames of play on the screen, one loop for a match as it is played
// and for a replay: each frame is laid out for the terminal's size and
// sent as what changed, waits out the frame's time or a key, acts on the
// keys, moves on by the speed's ticks (none while paused or while the
// terminal is too small) and tells the sound what those ticks brought.
// What is played comes in as a FramePlay.
#ifndef GEARFRAY_PROGRAMS_ARENA_FRAME_LOOP_H
#define GEARFRAY_PROGRAMS_ARENA_FRAME_LOOP_H

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "programs/arena/console.h"
#include "programs/arena/play.h"
#include "replay/scene.h"
#include "programs/arena/screen.h"

namespace gearfray::arena {

// The bursts and flashes on the screen: each stays a few frames from the
// frame whose ticks brought it.
class ShownEffects {
 public:
  explicit ShownEffects(int robots) : flash_until_(static_cast<std::size_t>(robots), 0) {}
  void burst(const SceneBurst& burst) { bursts_.push_back({burst, frame_ + kBurstFrames}); }
  // The robot at command-line place `place` took damage; other places are
  // no robot's.
  void flash(int place);
  // Gone at once, as when a replay jumps.
  void clear();
  // The frame being played: what comes now stays counted from it.
  void next_frame() { ++frame_; }
  // What is still on the screen now, into `view`.
  void show_in(View& view);

 private:
  struct Shown {
    SceneBurst burst;
    int until_frame;
  };
  std::vector<Shown> bursts_;
  std::vector<int> flash_until_;
  int frame_ = 0;
};

// The operator's hand on play: how fast, and whether paused.
struct FrameControls {
  int speed = kStartSpeed;  // index into kSpeeds
  bool paused = false;
  void faster() { speed = std::min(speed + 1, kSpeedCount - 1); }
  void slower() { speed = std::max(speed - 1, 0); }
};

// What the keys of a frame do to the loop.
enum class FrameTurn {
  kGoOn,
  kLeave,      // at once
  kLastFrame,  // the sound ends, the frame is shown once more, and then play leaves
};

// What the loop plays.
class FramePlay {
 public:
  // What happens once play has come to its end.
  enum class AtEnd {
    // The final frame stays kFinalHoldFrames frames (or until a key); the
    // sound is told the end once, and nothing more moves.
    kHold,
    // The keys go on as before; the last frame stays until the viewer
    // leaves, or kFinalHoldFrames frames when no key can come any more.
    kStay,
  };

  virtual ~FramePlay() = default;
  virtual int robot_count() const = 0;
  virtual AtEnd at_end_kind() const = 0;
  // The match is over, the replay stands at its last record.
  virtual bool at_end() const = 0;
  // The frame of what stands now: its phase and outcome set in `view`.
  virtual Frame compose(View& view, bool paused, const Layout& layout) = 0;
  // Acts on the keys typed in a frame; `stop` when the program is asked to
  // stop.
  virtual FrameTurn take_keys(std::string_view typed, bool stop, FrameControls& controls,
                              ShownEffects& effects) = 0;
  // One tick on: its bursts and flashes into `effects`, its sounds into
  // `sounds`.
  virtual void tick(ShownEffects& effects, FrameSounds& sounds) = 0;
  // The tones of the robots that drive now.
  virtual std::array<bool, kToneChannels> driving() = 0;
};

// Plays frames until `play` leaves; `view` holds the panel's title, seed
// and totals, `speed` the speed to start at. The speed it was left at.
int play_frames(FramePlay& play, View view, int speed, KeySource& keys, const Output& output,
                MatchSound* sound);

}  // namespace gearfray::arena

#endif
