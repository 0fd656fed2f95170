#include "audio/pc_speaker.h"

#include <algorithm>

namespace gearfray {

namespace {

// The correction that turns a naive step at phase 0 into a band-limited
// one (a two-sample polynomial approximation of the ideal step).
double step_correction(double phase, double step) {
  if (phase < step) {
    double t = phase / step;
    return t + t - t * t - 1.0;
  }
  if (phase > 1.0 - step) {
    double t = (phase - 1.0) / step;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

PcSpeaker::PcSpeaker(int sample_rate)
    : sample_rate_(sample_rate), ramp_(1.0 / (kEdgeSeconds * sample_rate)) {}

void PcSpeaker::on(int hertz) {
  double step = hertz / sample_rate_;
  if (hertz <= 0 || step >= 0.5) {
    off();
    return;
  }
  // A tone that starts from silence starts at the beginning of its cycle.
  if (gain_ == 0.0) phase_ = 0.0;
  step_ = step;
  target_ = 1.0;
}

void PcSpeaker::off() { target_ = 0.0; }

void PcSpeaker::mix(std::int32_t* mix, std::size_t frames) {
  for (std::size_t i = 0; i < frames; ++i) {
    if (gain_ < target_) {
      gain_ = std::min(target_, gain_ + ramp_);
    } else if (gain_ > target_) {
      gain_ = std::max(target_, gain_ - ramp_);
    }
    if (gain_ == 0.0) continue;
    double half = phase_ + 0.5;
    if (half >= 1.0) half -= 1.0;
    double value = (phase_ < 0.5 ? 1.0 : -1.0) + step_correction(phase_, step_) -
                   step_correction(half, step_);
    mix[i] += static_cast<std::int32_t>(value * gain_ * kLevel);
    phase_ += step_;
    if (phase_ >= 1.0) phase_ -= 1.0;
  }
}

}  // namespace gearfray
