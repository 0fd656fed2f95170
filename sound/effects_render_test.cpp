// The effects other than the beep, rendered to WAV and listened to.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>

#include "audio/audio_test_support.h"
#include "sound/render_test_support.h"
#include "tests/support/scratch.h"
#include "audio/sound_renderer.h"
#include "audio/wav_sink.h"
#include "sound/sound.h"

namespace gearfray {
namespace {

using namespace audio_test;

// What `play` sounds like, with the sound switched on, as loudness per ms.
struct Rendered {
  std::vector<std::int16_t> samples;
  std::vector<double> loudness;  // per window
};
// The hardware that render() records on.
FakeSoundHardware* recording = nullptr;
// The program waits: time on the sound's clock, as every pause of the hub is.
void wait_ms(int milliseconds) { recording->pause_ms(milliseconds); }

Rendered render(const std::string& path, const std::function<void()>& play, int window_ms = 1) {
  FakeSoundScope fake;
  recording = &*fake;
  soundOn = 1;
  play();
  soundOn = 0;
  {
    std::string error;
    auto sink = WavSink::open(path, error);
    EXPECT_TRUE(sink) << error;
    if (sink) replay(fake->events, *sink);
  }
  Rendered r;
  if (auto wav = read_wav(path)) r.samples = std::move(wav->samples);
  r.loudness = loudness_per_ms(r.samples, kSampleRate, window_ms);
  return r;
}

TEST(EffectsRender, GoSoundsOnUntilStopEndsIt) {
  ScratchDirectory dir;
  for (std::int16_t id : {0, 1, 2}) {
    // go's 20 pairs, a long wait, Stop's 8 pairs: 100 ms windows, for the
    // hum is low.
    Rendered r = render(dir.path() + "/go.wav", [id] {
      go(id);
      wait_ms(2000 - 20);
      Stop(id);
      wait_ms(600 - 8);
    }, 100);
    ASSERT_EQ(r.loudness.size(), 26u) << id;
    double early = r.loudness[1];
    EXPECT_GT(early, 500) << id;
    for (std::size_t w = 2; w < 20; ++w) {
      EXPECT_GT(r.loudness[w], 0.8 * early) << id << ": the tone faded while no signal came, at " << w;
    }
    double after = *std::max_element(r.loudness.begin() + 22, r.loudness.end());
    EXPECT_LT(after, 0.01 * early) << id;
    // Nothing stands in the stream once it is over.
    auto tail = r.samples.end() - 10 * kSamplesPerMs;
    double offset = std::accumulate(tail, r.samples.end(), 0.0) / (10 * kSamplesPerMs);
    EXPECT_LT(std::abs(offset), 20) << id;
  }
}

TEST(EffectsRender, PercussionSoundsAndDiesAway) {
  ScratchDirectory dir;
  for (auto [name, effect] : std::vector<std::pair<const char*, void (*)()>>{
           {"shoot", shoot}, {"boom", boom}, {"bigboom", bigboom}, {"accident", accident}}) {
    Rendered r = render(dir.path() + "/" + name + ".wav", [effect] {
      effect();
      wait_ms(3000);
    });
    double peak = *std::max_element(r.loudness.begin(), r.loudness.end());
    EXPECT_GT(peak, 200) << name;
    double end = *std::max_element(r.loudness.end() - 100, r.loudness.end());
    EXPECT_LT(end, 0.05 * peak) << name;
    // The drums' noise comes from the chip's own generator: the same
    // signals make the same sound.
    Rendered again = render(dir.path() + "/again.wav", [effect] {
      effect();
      wait_ms(3000);
    });
    EXPECT_EQ(again.samples, r.samples) << name;
  }
}

TEST(EffectsRender, WaveformWritesAreNotHeardWhileWaveformSelectIsOff) {
  // Smash switches waveform select off before it asks for waveform 2.
  std::vector<std::uint8_t> sine(std::begin(Smash), std::end(Smash));
  auto waveform = std::find(sine.begin(), sine.end(), 0xF5);
  ASSERT_NE(waveform, sine.end());
  ASSERT_EQ(*(waveform + 1), 0x02);
  *(waveform + 1) = 0x00;
  ScratchDirectory dir;
  Rendered asked = render(dir.path() + "/asked.wav", [] {
    accident();
    wait_ms(500);
  });
  Rendered plain = render(dir.path() + "/plain.wav", [&] {
    noise(sine.data(), static_cast<std::int16_t>(sine.size()), 1);
    wait_ms(500);
  });
  ASSERT_GT(*std::max_element(asked.loudness.begin(), asked.loudness.end()), 200);
  EXPECT_EQ(asked.samples, plain.samples);
}

}  // namespace
}  // namespace gearfray
