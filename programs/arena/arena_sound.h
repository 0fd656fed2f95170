// The sound of a match on the screen: the hub's effects on the emulated FM
// chip, through the same sinks (GEARFRAY_SOUND). An effect is a run of
// register writes with a millisecond between pairs; the arena takes each
// effect's writes once, with their pauses, as a score, and issues them on
// the sound clock without pausing, so that the match never waits for its
// sound. One frame brings at most one of each effect; an effect that
// would sound too late behind the ones still to come is left out, so a
// busy battle stays a battle and not a noise.
#ifndef GEARFRAY_PROGRAMS_ARENA_ARENA_SOUND_H
#define GEARFRAY_PROGRAMS_ARENA_ARENA_SOUND_H

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_sink.h"
#include "programs/arena/play.h"

namespace gearfray::arena {

// One signal of an effect, `ms` after the effect's start.
struct TimedSignal {
  enum class Kind : std::uint8_t { kPort, kSpeakerOn, kSpeakerOff };
  std::int64_t ms = 0;
  Kind kind = Kind::kPort;
  std::uint16_t port = 0;
  int value = 0;
  bool operator==(const TimedSignal&) const = default;
};
using Score = std::vector<TimedSignal>;
// What running `effect` writes to the sound hardware, timed by its own
// pauses; nothing waits and nothing reaches the platform.
Score score_of(const std::function<void()>& effect);

// A percussive effect is left out when it would start later than this
// behind the frame that asked for it.
inline constexpr int kMostLagMs = 2 * kFrameMs;

class ArenaSound final : public MatchSound {
 public:
  explicit ArenaSound(SoundSink& sink);
  void frame(const FrameSounds& sounds, std::int64_t ms) override;
  // Issues whatever is still queued; the sink's clock ends after it.
  void finish();

 private:
  void queue(const Score& score, std::int64_t now, bool may_drop);
  void issue_until(std::int64_t until, std::int64_t now);
  void issue(const TimedSignal& signal);

  SoundSink& sink_;
  Score shoot_, boom_, bigboom_, accident_;
  std::array<Score, kToneChannels> go_, stop_;
  std::array<bool, kToneChannels> tones_{};
  std::deque<TimedSignal> queued_;  // times on the sound clock
  std::int64_t queue_end_ = 0;      // when the last queued effect is done
  std::int64_t told_ = 0;           // the sink's clock stands here
};

// The match's sound as GEARFRAY_SOUND (`choice`) says; nullptr with no
// sound, and then `problem` says why when the value was bad.
class SoundSetup {
 public:
  static std::unique_ptr<SoundSetup> open(const char* choice, std::string& problem);
  ~SoundSetup();
  MatchSound* sound() { return &sound_; }

 private:
  SoundSetup() : sound_(device_) {}
  SoundDevice device_;
  ArenaSound sound_;
};

}  // namespace gearfray::arena

#endif
