// Live playback's timing: signals arrive from the program stamped with the
// time they happened, and the audio device asks for blocks of samples. The
// scheduler places every signal at the sample that corresponds to its
// time, a fixed latency later, so that signals keep their spacing to the
// sample rather than falling on the edges of blocks. It never waits: the
// program pushes into a ring, the device's thread takes from it.
#ifndef GEARFRAY_AUDIO_LIVE_SCHEDULER_H
#define GEARFRAY_AUDIO_LIVE_SCHEDULER_H

#include <cstddef>
#include <cstdint>

#include "audio/event_ring.h"
#include "audio/sound_renderer.h"

namespace gearfray {

class LiveScheduler {
 public:
  // `latency_frames`: how far behind its time a signal sounds; at least
  // one device block, so that every signal still falls in a future block.
  explicit LiveScheduler(std::size_t latency_frames);

  // The program's side: a signal that happened at `nanoseconds` on the
  // steady clock. False when the ring is full and the signal is dropped.
  bool push(const SoundEvent& event, std::int64_t nanoseconds);

  // The device's side: the next `frames` samples, asked for at
  // `nanoseconds` on the same clock.
  void fill(std::int16_t* out, std::size_t frames, std::int64_t nanoseconds);

 private:
  struct Stamped {
    SoundEvent event;
    std::int64_t nanoseconds;
  };
  static constexpr std::size_t kRingSize = 16384;

  // Where the stream stands against the clock: the time of sample 0. Each
  // block nudges it toward what the block's arrival says, which follows a
  // device clock that runs slightly fast or slow without jitter.
  void track_clock(std::int64_t nanoseconds);

  EventRing<Stamped, kRingSize> ring_;
  SoundRenderer renderer_;
  double latency_frames_;
  std::int64_t rendered_ = 0;  // samples made so far
  bool anchored_ = false;
  double stream_start_ns_ = 0;
  bool holding_ = false;  // `held_` is taken from the ring, not yet due
  Stamped held_{};
};

}  // namespace gearfray

#endif
