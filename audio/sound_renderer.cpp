#include "audio/sound_renderer.h"

#include <algorithm>
#include <limits>

namespace gearfray {

SoundRenderer::SoundRenderer(int sample_rate) : chip_(sample_rate), speaker_(sample_rate) {}

void SoundRenderer::apply(const SoundEvent& event) {
  switch (event.kind) {
    case SoundEvent::Kind::kPortWrite:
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
    std::copy(chip, chip + n, mix);
    speaker_.mix(mix, n);
    for (std::size_t i = 0; i < n; ++i) {
      out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(
          mix[i], std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
    }
    out += n;
    frames -= n;
  }
}

}  // namespace gearfray
