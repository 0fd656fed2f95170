// The sound of the machine: the FM chip behind its ports and the PC
// speaker, mixed into one stream of 16-bit mono samples. Whoever drives it
// decides when each signal lands: render up to that sample, then apply.
#ifndef GEARFRAY_AUDIO_SOUND_RENDERER_H
#define GEARFRAY_AUDIO_SOUND_RENDERER_H

#include <cstddef>
#include <cstdint>

#include "audio/opl2_chip.h"
#include "audio/pc_speaker.h"
#include "audio/port_decoder.h"

namespace gearfray {

// The rate of every rendered stream. At 48 kHz a millisecond is exactly
// 48 samples, so the program's millisecond pauses fall on whole samples.
inline constexpr int kSampleRate = 48000;
inline constexpr int kSamplesPerMs = kSampleRate / 1000;

// One signal of the sound hardware.
struct SoundEvent {
  enum class Kind : std::uint8_t { kPortWrite, kSpeakerOn, kSpeakerOff };
  Kind kind;
  std::uint16_t port = 0;
  int value = 0;  // the byte written, or the speaker's frequency
};

// The sound card's output is coupled through a capacitor: what the chip
// holds still (an operator frozen by F-number 0 keeps its last value, at
// full level when its release rate is 0) fades out instead of standing in
// the stream as an offset, which would pop when playback stops.
class OutputCoupling {
 public:
  static constexpr double kCornerHz = 5.0;
  explicit OutputCoupling(int sample_rate);
  void filter(const std::int16_t* in, std::int32_t* out, std::size_t frames);

 private:
  double pole_;
  double last_in_ = 0, last_out_ = 0;
};

class SoundRenderer {
 public:
  explicit SoundRenderer(int sample_rate = kSampleRate);

  void apply(const SoundEvent& event);
  // The next `frames` samples of the mix.
  void render(std::int16_t* out, std::size_t frames);

 private:
  PortDecoder ports_;
  Opl2Chip chip_;
  OutputCoupling coupling_;
  PcSpeaker speaker_;
};

}  // namespace gearfray

#endif
