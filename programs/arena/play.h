// Playing a match: in fast mode at full speed, or on the screen at a
// watchable pace. Both end when the match is over or the operator halts.
#ifndef GEARFRAY_PROGRAMS_ARENA_PLAY_H
#define GEARFRAY_PROGRAMS_ARENA_PLAY_H

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "world/match.h"
#include "programs/arena/console.h"
#include "programs/arena/screen.h"

namespace gearfray::arena {

// Fast mode looks at the keyboard once in this many ticks.
inline constexpr int kFastKeyInterval = 64;

// Called after every tick of the match, for its replay.
using TickObserver = std::function<void(const Match&)>;

// Plays to the end; true when the operator halted play.
bool play_fast(Match& match, KeySource& keys, const TickObserver& on_tick = nullptr);

inline constexpr int kFrameMs = 40;  // 25 frames a second
// Ticks played in one frame at each speed; a match set starts at kStartSpeed.
inline constexpr int kSpeeds[] = {1, 2, 4, 8, 16, 32, 64};
inline constexpr int kSpeedCount = static_cast<int>(std::size(kSpeeds));
inline constexpr int kStartSpeed = 2;
// A burst stays on the screen for this many frames, and so does the flash
// of a robot that took damage.
inline constexpr int kBurstFrames = 3;
inline constexpr int kFlashFrames = 3;
// The final frame stays this many frames, or until a key is pressed.
inline constexpr int kFinalHoldFrames = 50;

// The robots that drive have a tone each, on one of three channels.
inline constexpr int kToneChannels = 3;

// What one frame's ticks brought, for the sound: at most one of each.
struct FrameSounds {
  bool shot = false;       // a shell left
  bool burst = false;      // a shell burst
  bool destroyed = false;  // a robot was destroyed
  bool collision = false;  // robots bumped into a wall or one another
  // The robots at the first command-line places that drive now.
  std::array<bool, kToneChannels> driving{};
  bool operator==(const FrameSounds&) const = default;
};

// Where the frames' sounds go; `ms` counts from the start of play.
class MatchSound {
 public:
  virtual ~MatchSound() = default;
  virtual void frame(const FrameSounds& sounds, std::int64_t ms) = 0;
};

using Output = std::function<void(std::string_view)>;

struct PlaySettings {
  std::string title;  // for the panel: "Match 3 of 10", or empty
  std::uint64_t seed = 0;
  int speed = kStartSpeed;  // index into kSpeeds
  MatchSound* sound = nullptr;
  TickObserver on_tick = nullptr;
  std::vector<int> totals = {};  // a match set's running totals before this match, or none
};

struct PlayResult {
  bool halted = false;
  int speed = kStartSpeed;  // as the operator left it
};

// Plays to the end on the screen, laid out for the terminal's size at
// every frame. On a terminal too small for the match the match waits.
PlayResult play_on_screen(Match& match, const PlaySettings& settings, KeySource& keys,
                          const Output& output);

// The line at the end of a match: who won, or why nobody did.
std::string outcome_line(const Scene& scene);
std::string outcome_line(const Match& match);

}  // namespace gearfray::arena

#endif
