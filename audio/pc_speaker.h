// The PC speaker: a square wave at the asked frequency while it is on.
// Its edges are softened so that switching it on and off does not click,
// and the wave itself is band-limited so high tones do not alias.
#ifndef GEARFRAY_AUDIO_PC_SPEAKER_H
#define GEARFRAY_AUDIO_PC_SPEAKER_H

#include <cstddef>
#include <cstdint>

namespace gearfray {

class PcSpeaker {
 public:
  // The square wave's amplitude in 16-bit sample units: a little above the
  // beep's FM tone (some 900), which a square's harmonics make plenty.
  static constexpr int kLevel = 1200;
  // How long the tone takes to rise to full level, or to fall silent.
  static constexpr double kEdgeSeconds = 0.0005;

  explicit PcSpeaker(int sample_rate);

  // A frequency of 0 or less, or one too high to be sampled, is silence.
  void on(int hertz);
  void off();
  // Adds the next `frames` samples of the speaker's sound to `mix`.
  void mix(std::int32_t* mix, std::size_t frames);

 private:
  double sample_rate_;
  double step_ = 0;   // cycles per sample
  double phase_ = 0;  // position in the cycle, 0 to 1
  double gain_ = 0;   // 0 to 1, following `target_` along the edge ramps
  double target_ = 0;
  double ramp_;       // gain change per sample
};

}  // namespace gearfray

#endif
