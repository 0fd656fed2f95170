/*
 * Tests the PC speaker by rendering it into a zeroed mix buffer through speaker_tone, then
 * checking pitch and harmonic balance, the lack of clicks at switch-on and switch-off, and silence
 * for frequencies it cannot play. The spectral measurements come from the audio_test helpers.
 */
#include "audio/pc_speaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/audio_test_support.h"
#include "audio/sound_renderer.h"

namespace gearfray {
namespace {

// The speaker switched on at sample 0 and off at `off_at`, `frames` long.
std::vector<std::int16_t> speaker_tone(int hertz, std::size_t off_at, std::size_t frames) {
  PcSpeaker speaker(kSampleRate);
  std::vector<std::int32_t> mix(frames, 0);
  speaker.on(hertz);
  // The first `off_at` frames sound the tone; the rest follow off(), so the fade and the silence
  // after it start at mix index off_at.
  speaker.mix(mix.data(), off_at);
  speaker.off();
  speaker.mix(mix.data() + off_at, frames - off_at);
  return {mix.begin(), mix.end()};
}

TEST(PcSpeaker, SquareWaveAtTheAskedFrequency) {
  for (int hertz : {1000, 440, 3000}) {
    // With off_at equal to frames the speaker stays on for all 2400 samples (a twentieth of a
    // second at 48 kHz) and is never switched off inside the buffer.
    auto tone = speaker_tone(hertz, kSampleRate / 20, kSampleRate / 20);
    EXPECT_NEAR(audio_test::strongest_frequency(tone, 0, tone.size(), kSampleRate, 0.5 * hertz, 1.5 * hertz), hertz, 1) << hertz;
    // A square's third harmonic, a third as strong as its fundamental.
    double ratio = audio_test::tone_strength(tone, 0, tone.size(), kSampleRate, 3.0 * hertz) /
                   audio_test::tone_strength(tone, 0, tone.size(), kSampleRate, hertz);
    // An ideal square's third harmonic is 1/3 of its fundamental; 0.05 leaves room for the
    // band-limiting and the measurement.
    EXPECT_NEAR(ratio, 1.0 / 3, 0.05) << hertz;
  }
}

TEST(PcSpeaker, SwitchingHasNoClick) {
  const std::size_t off_at = 480, frames = 960;
  auto tone = speaker_tone(1000, off_at, frames);
  // At 48 kHz the ramp is 0.0005 × 48000 = 24 samples.
  const double edge = PcSpeaker::kEdgeSeconds * kSampleRate;
  // Full level is reached, and left, only along the edge ramps.
  int max_step = 0;
  for (std::size_t i = 1; i < frames; ++i) max_step = std::max(max_step, std::abs(tone[i] - tone[i - 1]));
  EXPECT_GE(max_step, PcSpeaker::kLevel) << "the square's own edges are steep";
  EXPECT_LE(std::abs(tone[0]), PcSpeaker::kLevel / edge + 1);
  for (std::size_t i = 0; i < static_cast<std::size_t>(edge); ++i) {
    // Rise: sample i may reach at most kLevel·(i+1)/24; fall from off_at: at most
    // kLevel·(24−i)/24; the +1 allows for rounding.
    EXPECT_LE(std::abs(tone[i]), PcSpeaker::kLevel * (i + 1) / edge + 1) << i;
    EXPECT_LE(std::abs(tone[off_at + i]), PcSpeaker::kLevel * (edge - i) / edge + 1) << i;
  }
  // From off_at + 24 = 504 to the end, every sample must be exactly zero.
  for (std::size_t i = off_at + static_cast<std::size_t>(edge); i < frames; ++i) ASSERT_EQ(tone[i], 0) << i;
}

TEST(PcSpeaker, UnplayableFrequenciesAreSilence) {
  // kSampleRate / 2 = 24000 is the Nyquist frequency, already too high to be sampled.
  for (int hertz : {0, -5, kSampleRate / 2, 1000000}) {
    auto tone = speaker_tone(hertz, 480, 480);
    EXPECT_EQ(std::count(tone.begin(), tone.end(), 0), 480) << hertz;
  }
}

}  // namespace
}  // namespace gearfray
