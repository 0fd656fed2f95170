// One beep() rendered to WAV the way the program renders it, measured.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/audio_test_support.h"
#include "sound/render_test_support.h"
#include "tests/support/scratch.h"
#include "audio/opl2.h"
#include "audio/sound_renderer.h"
#include "audio/wav_sink.h"
#include "sound/sound.h"

namespace gearfray {
namespace {

using namespace audio_test;

constexpr int kTailMs = 200;

// Renders beep()'s signals (optionally without the speaker or the chip)
// and a silent tail to a WAV file, and reads it back.
Wav render_beep(const std::string& path, bool speaker = true, bool ports = true) {
  {
    std::string error;
    auto sink = WavSink::open(path, error);
    EXPECT_TRUE(sink) << error;
    if (!sink) return {};
    replay(beep_events(), *sink, speaker, ports);
    sink->paused(kTailMs);
  }
  auto wav = read_wav(path);
  EXPECT_TRUE(wav) << path;
  return wav.value_or(Wav{});
}

// The pitch that the YM3812 makes of an F-number and block, for an
// operator with multiplier code `multiple` (0 means one half).
double opl2_hertz(int fnum, int block, int multiple) {
  static const double kMultipliers[16] = {0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 12, 12, 15, 15};
  return fnum * static_cast<double>(opl2::kNativeRateHz) / std::pow(2.0, 20 - block) * kMultipliers[multiple];
}

// The table's own settings for channel 0: its F-number and block, and the
// multipliers of its modulator (operator 0x00) and carrier (0x03).
struct BeepTone {
  int fnum = 0, block = 0, modulator_multiple = 0, carrier_multiple = 0;
};
BeepTone beep_tone() {
  BeepTone tone;
  int low = 0, high = 0;
  for (std::size_t i = 0; i + 1 < sizeof Beep; i += 2) {
    if (Beep[i] == opl2::kFrequencyLowBase) low = Beep[i + 1];
    if (Beep[i] == opl2::kKeyOnBlockBase) high = Beep[i + 1];
    if (Beep[i] == opl2::kCharacterBase) tone.modulator_multiple = Beep[i + 1] & 0x0F;
    if (Beep[i] == opl2::kCharacterBase + 3) tone.carrier_multiple = Beep[i + 1] & 0x0F;
  }
  tone.fnum = (high & 0x03) << 8 | low;
  tone.block = (high >> 2) & 0x07;
  return tone;
}

std::size_t ms(double milliseconds) { return static_cast<std::size_t>(milliseconds * kSamplesPerMs); }

TEST(BeepRender, FmToneHasTheChipsPitchAndLastsAbout20Ms) {
  ScratchDirectory dir;
  Wav fm = render_beep(dir.path() + "/fm.wav", /*speaker=*/false);
  ASSERT_EQ(fm.rate, kSampleRate);
  BeepTone tone = beep_tone();
  double carrier = opl2_hertz(tone.fnum, tone.block, tone.carrier_multiple);
  double modulator = opl2_hertz(tone.fnum, tone.block, tone.modulator_multiple);
  ASSERT_NEAR(carrier, 1086.3, 0.1);   // 0x166, block 5, multiplier 2
  ASSERT_NEAR(modulator, 271.6, 0.1);  // multiplier code 0: one half

  std::vector<double> loudness = loudness_per_ms(fm.samples, fm.rate);
  double peak = *std::max_element(loudness.begin(), loudness.end());
  ASSERT_GT(peak, 500);
  // Keyed on by the 13th pair, after 12 pauses; keyed off by the 5th pair
  // of the closing run: 6 + 10 + 4 ms later.
  Span heard = loud_span(loudness, peak / 10);
  EXPECT_EQ(heard.begin, 12u);
  EXPECT_NEAR(static_cast<double>(heard.end - heard.begin), 20, 1);

  // Frequency modulation puts the tone's energy at the carrier's pitch
  // plus and minus whole multiples of the modulator's; with this table's
  // modulation depth the strongest is carrier - 2 * modulator, which is
  // the formula's pitch for the F-number and block themselves.
  double strongest = strongest_frequency(fm.samples, ms(12), ms(32), fm.rate, 100, 4000);
  double sideband = std::round((strongest - carrier) / modulator);
  EXPECT_NEAR(strongest, carrier + sideband * modulator, 3) << "off the chip's pitch grid";
  EXPECT_NEAR(strongest, opl2_hertz(tone.fnum, tone.block, 1), 3);
  EXPECT_GT(tone_strength(fm.samples, ms(12), ms(32), fm.rate, carrier), 0.1 * peak);
}

TEST(BeepRender, SpeakerToneIs1000HzFor10MsInTheMiddleOfTheFmTone) {
  ScratchDirectory dir;
  Wav speaker = render_beep(dir.path() + "/speaker.wav", true, /*ports=*/false);
  std::vector<double> loudness = loudness_per_ms(speaker.samples, speaker.rate);
  Span heard = loud_span(loudness, 100);
  // After the 18 pairs of the table and their pauses.
  EXPECT_EQ(heard.begin, 18u);
  EXPECT_EQ(heard.end, 28u + 1) << "the off edge fades into the next millisecond";
  EXPECT_NEAR(strongest_frequency(speaker.samples, ms(18), ms(28), speaker.rate, 100, 4000), 1000, 2);
  EXPECT_GT(loudness[20], 0.8 * PcSpeaker::kLevel);
}

TEST(BeepRender, MixIsTheSumOfChipAndSpeakerAndSilentAfterwards) {
  ScratchDirectory dir;
  Wav both = render_beep(dir.path() + "/both.wav");
  Wav fm = render_beep(dir.path() + "/fm.wav", false, true);
  Wav speaker = render_beep(dir.path() + "/speaker.wav", true, false);
  // 18 + 8 pauses of 1 ms, the 10 ms tone and the tail.
  ASSERT_EQ(both.samples.size(), ms(36 + kTailMs));
  ASSERT_EQ(fm.samples.size(), both.samples.size());
  std::size_t mismatched = 0;
  for (std::size_t i = 0; i < both.samples.size(); ++i) {
    if (both.samples[i] != fm.samples[i] + speaker.samples[i]) ++mismatched;
  }
  EXPECT_EQ(mismatched, 0u);

  std::vector<double> loudness = loudness_per_ms(both.samples, both.rate);
  double peak = *std::max_element(loudness.begin(), loudness.end());
  // Keyed off at 32 ms and frozen by F-number 0 at 38 ms: what is left is
  // the envelope's last small steps as the capacitor lets them through.
  for (std::size_t at = 40; at < loudness.size(); ++at) {
    ASSERT_LT(loudness[at], at < 100 ? peak / 40 : peak / 200) << "still sounding at " << at << " ms";
  }
  for (std::size_t at = 0; at < ms(12); ++at) ASSERT_EQ(both.samples[at], 0) << at;
}

TEST(BeepRender, EachPauseBetweenPairsIsOneMillisecondOfSamples) {
  // The same key-on run played after one more setup pair starts exactly
  // one millisecond of samples later.
  ScratchDirectory dir;
  auto onset = [&](int extra_pairs) -> std::size_t {
    std::string path = dir.path() + "/onset" + std::to_string(extra_pairs) + ".wav";
    {
      std::string error;
      auto sink = WavSink::open(path, error);
      FakeSoundScope fake;
      soundOn = 1;
      static const std::uint8_t kHarmless[] = {0x02, 0x00, 0x02, 0x00};
      noise(kHarmless, static_cast<std::int16_t>(2 * extra_pairs), 0);
      noise(Beep, sizeof Beep, 0);
      soundOn = 0;
      replay(fake->events, *sink);
      sink->paused(10);
    }
    auto wav = read_wav(path);
    auto first = first_sample_above(wav->samples, 0, 0);
    EXPECT_TRUE(first);
    return first.value_or(0);
  };
  std::size_t base = onset(0);
  EXPECT_NEAR(static_cast<double>(base), static_cast<double>(ms(12)), 1);
  EXPECT_NEAR(static_cast<double>(onset(1) - base), kSamplesPerMs, 1);
  EXPECT_NEAR(static_cast<double>(onset(2) - base), 2 * kSamplesPerMs, 1);
}

TEST(BeepRender, TheSameSignalsMakeTheSameFile) {
  ScratchDirectory dir;
  render_beep(dir.path() + "/a.wav");
  render_beep(dir.path() + "/b.wav");
  EXPECT_EQ(dir.get("a.wav"), dir.get("b.wav"));
  EXPECT_EQ(dir.get("a.wav").value_or("").size(), 44 + 2 * ms(36 + kTailMs));
}

}  // namespace
}  // namespace gearfray
