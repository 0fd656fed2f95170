#include "audio/live_scheduler.h"

#include <algorithm>
#include <cmath>

namespace gearfray {

namespace {

constexpr double kNanosecondsPerFrame = 1e9 / kSampleRate;
// A block that arrives this far from where the stream should stand means a
// stall or a suspend: start counting afresh.
constexpr double kResyncNs = 100e6;
// The share of each block's timing error that moves the stream's start.
constexpr double kClockTracking = 0.01;

}  // namespace

LiveScheduler::LiveScheduler(std::size_t latency_frames)
    : latency_frames_(static_cast<double>(latency_frames)) {}

bool LiveScheduler::push(const SoundEvent& event, std::int64_t nanoseconds) {
  return ring_.push({event, nanoseconds});
}

void LiveScheduler::track_clock(std::int64_t nanoseconds) {
  double expected = stream_start_ns_ + static_cast<double>(rendered_) * kNanosecondsPerFrame;
  double error = static_cast<double>(nanoseconds) - expected;
  if (!anchored_ || std::fabs(error) > kResyncNs) {
    stream_start_ns_ = static_cast<double>(nanoseconds) - static_cast<double>(rendered_) * kNanosecondsPerFrame;
    anchored_ = true;
  } else {
    stream_start_ns_ += error * kClockTracking;
  }
}

void LiveScheduler::fill(std::int16_t* out, std::size_t frames, std::int64_t nanoseconds) {
  track_clock(nanoseconds);
  std::size_t done = 0;
  while (true) {
    if (!holding_) holding_ = ring_.pop(held_);
    std::size_t until = frames;
    if (holding_) {
      double sample = (static_cast<double>(held_.nanoseconds) - stream_start_ns_) / kNanosecondsPerFrame +
                      latency_frames_;
      double offset = std::round(sample) - static_cast<double>(rendered_);
      // A signal that is late for its sample sounds at once.
      if (offset < static_cast<double>(frames)) until = std::max(done, static_cast<std::size_t>(std::max(0.0, offset)));
    }
    renderer_.render(out + done, until - done);
    done = until;
    if (!holding_ || done == frames) break;
    renderer_.apply(held_.event);
    holding_ = false;
  }
  rendered_ += static_cast<std::int64_t>(frames);
}

}  // namespace gearfray
