/*
 * Tests two YM3812 behaviours of Opl2Chip: waveform registers are heard only while waveform-select
 * is enabled in the test register, and pitch follows fnum * native rate / 2^(20 - block) times the
 * operator multiplier. One helper builds a fresh chip, writes a channel-0 voice with a muted
 * modulator and a sustained carrier, and renders samples. Another counts clearly negative samples
 * to tell a full sine from waveform 1's half sine.
 */
#include "audio/opl2_chip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/audio_test_support.h"
#include "audio/opl2.h"
#include "audio/sound_renderer.h"

namespace gearfray {
namespace {

using namespace opl2;

// A steady tone on channel 0: the modulator silent, the carrier at full
// level with a sustained envelope, then `frames` samples of it.
std::vector<std::int16_t> steady_tone(std::uint8_t test_register, std::uint8_t carrier_waveform,
                                      int fnum, int block, int multiple, std::size_t frames) {
  Opl2Chip chip(kSampleRate);
  chip.write(kTestRegister, test_register);
  chip.write(kCharacterBase + 0, 0x20);
  // Attenuation 0x3F is the modulator's maximum, so the carrier sounds unmodulated.
  chip.write(kLevelBase + 0, 0x3F);
  chip.write(kCharacterBase + 3, static_cast<std::uint8_t>(0x20 | multiple));
  chip.write(kLevelBase + 3, 0x00);
  chip.write(kAttackDecayBase + 3, 0xF0);
  chip.write(kSustainReleaseBase + 3, 0x0F);
  chip.write(kWaveformBase + 3, carrier_waveform);
  chip.write(kFrequencyLowBase, static_cast<std::uint8_t>(fnum & 0xFF));
  // Bit 5 keys on, block fills bits 4-2 and fnum's top two bits fill bits 1-0; fnum 0x166 with
  // block 5 gives 0x20 | 0x14 | 0x01 = 0x35.
  chip.write(kKeyOnBlockBase, static_cast<std::uint8_t>(0x20 | block << 2 | fnum >> 8));
  std::vector<std::int16_t> samples(frames);
  chip.render(samples.data(), frames);
  return samples;
}

std::size_t negative_samples(const std::vector<std::int16_t>& s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](std::int16_t v) { return v < -100; }));
}

TEST(Opl2Chip, WaveformWritesCountOnlyWhileWaveformSelectIsEnabled) {
  constexpr std::size_t kFrames = 4800;
  auto sine = steady_tone(kWaveformSelectEnable, 0, 0x166, 5, 1, kFrames);
  auto half_sine = steady_tone(kWaveformSelectEnable, 1, 0x166, 5, 1, kFrames);
  auto disabled = steady_tone(0x00, 1, 0x166, 5, 1, kFrames);
  ASSERT_GT(negative_samples(sine), kFrames / 3);
  EXPECT_EQ(negative_samples(half_sine), 0u) << "waveform 1 keeps only the positive half";
  // With select off the chip passes 0 to the emulator, so the output must match the sine sample
  // for sample.
  EXPECT_EQ(disabled, sine) << "with bit 5 of 0x01 off the waveform write is not heard";

  // The register keeps what was written and is heard once enabled.
  Opl2Chip chip(kSampleRate);
  std::vector<std::int16_t> later(kFrames);
  chip.write(kTestRegister, 0x00);
  chip.write(kCharacterBase + 3, 0x21);
  chip.write(kAttackDecayBase + 3, 0xF0);
  chip.write(kSustainReleaseBase + 3, 0x0F);
  chip.write(kLevelBase + 0, 0x3F);
  // Stored by Opl2Chip but not heard, since select is still off.
  chip.write(kWaveformBase + 3, 1);
  chip.write(kFrequencyLowBase, 0x66);
  chip.write(kKeyOnBlockBase, 0x35);
  chip.render(later.data(), kFrames);
  ASSERT_GT(negative_samples(later), kFrames / 3);
  // Enabling resends operator 3's stored nonzero waveform, so the half sine appears without
  // rewriting 0xE3.
  chip.write(kTestRegister, kWaveformSelectEnable);
  chip.render(later.data(), kFrames);
  EXPECT_EQ(negative_samples(later), 0u);
}

TEST(Opl2Chip, PitchFollowsTheChipsFormula) {
  struct Case {
    int fnum, block, multiple;
    double multiplier;
  };
  for (const Case& c : {Case{0x166, 5, 1, 1.0}, Case{0x166, 5, 2, 2.0}, Case{0x200, 4, 0, 0.5}, Case{0x0E0, 3, 3, 3.0}}) {
    // For fnum 0x166 (358) and block 5: 358 * 49716 / 2^15 ≈ 543.2 Hz; multiple 0 halves the
    // pitch.
    double expected = c.fnum * static_cast<double>(kNativeRateHz) / std::pow(2.0, 20 - c.block) * c.multiplier;
    auto tone = steady_tone(kWaveformSelectEnable, 0, c.fnum, c.block, c.multiple, kSampleRate / 10);
    double measured = audio_test::strongest_frequency(tone, 0, tone.size(), kSampleRate, expected * 0.9, expected * 1.1);
    EXPECT_NEAR(measured, expected, 1.0) << "fnum " << c.fnum << " block " << c.block;
  }
}

}  // namespace
}  // namespace gearfray
