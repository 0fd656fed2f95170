/*
 * Mixes the FM chip and the PC speaker: apply routes each event to the port decoder and chip or to
 * the speaker, and render pulls chip samples through the coupling filter, adds the speaker in 32
 * bits, then clamps to 16 bits, in chunks of up to 512.
 */
#include "audio/sound_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <limits>

namespace gearfray {

// At 48 kHz, pole_ = 1 − 2π·5/48000 ≈ 0.99935.
OutputCoupling::OutputCoupling(int sample_rate)
    : pole_(1.0 - 2.0 * std::numbers::pi * kCornerHz / sample_rate) {}

void OutputCoupling::filter(const std::int16_t* in, std::int32_t* out, std::size_t frames) {
  for (std::size_t i = 0; i < frames; ++i) {
    // One-pole high-pass y[n] = x[n] − x[n−1] + pole·y[n−1]: a constant input decays toward zero
    // by the factor pole each sample.
    last_out_ = in[i] - last_in_ + pole_ * last_out_;
    last_in_ = in[i];
    out[i] = static_cast<std::int32_t>(std::lround(last_out_));
  }
}

SoundRenderer::SoundRenderer(int sample_rate)
    : chip_(sample_rate), coupling_(sample_rate), speaker_(sample_rate) {}

void SoundRenderer::apply(const SoundEvent& event) {
  switch (event.kind) {
    case SoundEvent::Kind::kPortWrite:
      // Only a data-port write yields a register write; address writes just change the decoder's
      // selection.
      if (auto write = ports_.write(event.port, static_cast<std::uint8_t>(event.value))) {
        chip_.write(write->reg, write->value);
      }
      break;
    case SoundEvent::Kind::kSpeakerOn:
      speaker_.on(event.value);
      break;
    case SoundEvent::Kind::kSpeakerOff:
      speaker_.off();
      break;
  }
}

void SoundRenderer::render(std::int16_t* out, std::size_t frames) {
  constexpr std::size_t kChunk = 512;
  std::int16_t chip[kChunk];
  std::int32_t mix[kChunk];
  while (frames > 0) {
    std::size_t n = std::min(frames, kChunk);
    chip_.render(chip, n);
    coupling_.filter(chip, mix, n);
    speaker_.mix(mix, n);
    // Clamping saturates rather than wraps when chip and speaker together pass the 16-bit range.
    for (std::size_t i = 0; i < n; ++i) {
      out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(
          mix[i], std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
    }
    out += n;
    frames -= n;
  }
}

}  // namespace gearfray
