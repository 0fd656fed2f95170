// The cost of the emulated sound hardware: one second of audio rendered at
// 48 kHz, with all nine FM channels sounding and the PC speaker on. The
// time of one iteration is the time it takes to render one second, so it
// is itself the ratio to real time (the baseline: the second of sound it
// makes); the counter x_realtime says how many times faster than real time
// that is.
//  - Renderer: what the game plays and records, the chip (libadplug's
//    CNemuopl in OPL2 mode, behind Opl2Chip) mixed with the PC speaker
//    and the output coupling, driven through the ports;
//  - Speaker: the PC speaker alone, mixed into silence;
//  - Emulator/NAME: each of libadplug's OPL emulators alone, given the
//    same register writes and asked for the same second, mono where it can.
// Build and run: cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   && ninja -C build-release audio_bench && build-release/bin/audio_bench
#include <adplug/emuopl.h>
#include <adplug/kemuopl.h>
#include <adplug/nemuopl.h>
#include <adplug/temuopl.h>
#include <adplug/wemuopl.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "audio/opl2.h"
#include "audio/pc_speaker.h"
#include "audio/sound_renderer.h"

namespace gearfray {
namespace {

// Rendered a block at a time, as the live sound device asks for it.
constexpr std::size_t kBlockFrames = 512;
constexpr std::size_t kSecondFrames = kSampleRate;
constexpr int kSpeakerHz = 1000;

// Register writes that leave every melodic channel sounding a sustained
// note of its own, with feedback and the waveforms enabled: as busy as an
// OPL2 gets without its rhythm section.
std::vector<std::pair<std::uint8_t, std::uint8_t>> busy_chip() {
  constexpr std::array<std::uint8_t, opl2::kChannels> kModulator = {0, 1, 2, 8, 9, 10, 16, 17, 18};
  std::vector<std::pair<std::uint8_t, std::uint8_t>> writes = {{opl2::kTestRegister, opl2::kWaveformSelectEnable}};
  for (int channel = 0; channel < opl2::kChannels; ++channel) {
    const std::uint8_t modulator = kModulator[static_cast<std::size_t>(channel)];
    for (std::uint8_t op : {modulator, static_cast<std::uint8_t>(modulator + 3)}) {
      const bool carrier = op != modulator;
      writes.push_back({static_cast<std::uint8_t>(opl2::kCharacterBase + op), 0x21});  // sustained, x1
      writes.push_back({static_cast<std::uint8_t>(opl2::kLevelBase + op), carrier ? 0x00 : 0x18});
      writes.push_back({static_cast<std::uint8_t>(opl2::kAttackDecayBase + op), 0xF4});
      writes.push_back({static_cast<std::uint8_t>(opl2::kSustainReleaseBase + op), 0x24});
      writes.push_back({static_cast<std::uint8_t>(opl2::kWaveformBase + op), static_cast<std::uint8_t>(channel % 4)});
    }
    writes.push_back({static_cast<std::uint8_t>(opl2::kFeedbackBase + channel), 0x0C});
    writes.push_back({static_cast<std::uint8_t>(opl2::kFrequencyLowBase + channel),
                      static_cast<std::uint8_t>(0x60 + 0x10 * channel)});
    writes.push_back({static_cast<std::uint8_t>(opl2::kKeyOnBlockBase + channel), 0x31});  // key on, block 4
  }
  return writes;
}

// Renders one second through `render(out, frames)` a block at a time.
template <typename Sample, typename Render>
void render_second(std::vector<Sample>& block, std::size_t channels, Render render, double* sum = nullptr) {
  for (std::size_t done = 0; done < kSecondFrames; done += kBlockFrames) {
    std::size_t frames = std::min(kBlockFrames, kSecondFrames - done);
    render(block.data(), frames);
    benchmark::DoNotOptimize(block.data());
    if (sum == nullptr) continue;
    for (std::size_t i = 0; i < frames * channels; ++i) {
      *sum += static_cast<double>(block[i]) * static_cast<double>(block[i]);
    }
  }
}

// Every iteration keys the notes on afresh (`start`) and renders one
// second; then one more second, untimed, gives the loudness of the sound
// (the root mean square of its samples, counter rms), which shows that the
// emulator was sounding. x_realtime is the speed as a multiple of real time.
template <typename Sample, typename Start, typename Render>
void time_seconds(benchmark::State& state, std::size_t channels, Start start, Render render) {
  std::vector<Sample> block(kBlockFrames * channels);
  for (auto _ : state) {
    start();
    render_second(block, channels, render);
  }
  state.counters["x_realtime"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
  double sum = 0;
  start();
  render_second(block, channels, render, &sum);
  state.counters["rms"] = std::sqrt(sum / static_cast<double>(kSecondFrames * channels));
}

// The busy chip's writes, after a key-off of every channel so that each
// second begins with fresh notes.
std::vector<std::pair<std::uint8_t, std::uint8_t>> keyed_afresh() {
  std::vector<std::pair<std::uint8_t, std::uint8_t>> writes;
  for (int channel = 0; channel < opl2::kChannels; ++channel) {
    writes.push_back({static_cast<std::uint8_t>(opl2::kKeyOnBlockBase + channel), 0x00});
  }
  for (auto write : busy_chip()) writes.push_back(write);
  return writes;
}

void BM_Renderer(benchmark::State& state) {
  SoundRenderer renderer;
  const auto writes = keyed_afresh();
  time_seconds<std::int16_t>(
      state, 1,
      [&] {
        for (auto [reg, value] : writes) {
          renderer.apply({SoundEvent::Kind::kPortWrite, opl2::kAddressPort, reg});
          renderer.apply({SoundEvent::Kind::kPortWrite, opl2::kDataPort, value});
        }
        renderer.apply({SoundEvent::Kind::kSpeakerOn, 0, kSpeakerHz});
      },
      [&](std::int16_t* out, std::size_t frames) { renderer.render(out, frames); });
}
BENCHMARK(BM_Renderer)->Unit(benchmark::kMillisecond);

void BM_Speaker(benchmark::State& state) {
  PcSpeaker speaker(kSampleRate);
  time_seconds<std::int32_t>(
      state, 1, [&] { speaker.on(kSpeakerHz); },
      [&](std::int32_t* mix, std::size_t frames) {
        std::fill(mix, mix + frames, 0);
        speaker.mix(mix, frames);
      });
}
BENCHMARK(BM_Speaker)->Unit(benchmark::kMillisecond);

// One of libadplug's emulators on its own, `channels` samples a frame.
template <typename Emulator>
void run_emulator(benchmark::State& state, std::unique_ptr<Emulator> chip, std::size_t channels) {
  chip->init();
  const auto writes = keyed_afresh();
  time_seconds<short>(
      state, channels, [&] { for (auto [reg, value] : writes) chip->write(reg, value); },
      [&](short* out, std::size_t frames) { chip->update(out, static_cast<int>(frames)); });
}

// The emulator the game uses; it always makes two channels.
void BM_Emulator_CNemuopl(benchmark::State& state) {
  run_emulator(state, std::make_unique<CNemuopl>(kSampleRate), 2);
}
void BM_Emulator_CEmuopl(benchmark::State& state) {
  run_emulator(state, std::make_unique<CEmuopl>(kSampleRate, true, false), 1);
}
void BM_Emulator_CTemuopl(benchmark::State& state) {
  run_emulator(state, std::make_unique<CTemuopl>(kSampleRate, true, false), 1);
}
void BM_Emulator_CKemuopl(benchmark::State& state) {
  run_emulator(state, std::make_unique<CKemuopl>(kSampleRate, true, false), 1);
}
void BM_Emulator_CWemuopl(benchmark::State& state) {
  run_emulator(state, std::make_unique<CWemuopl>(kSampleRate, true, false), 1);
}
BENCHMARK(BM_Emulator_CNemuopl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Emulator_CEmuopl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Emulator_CTemuopl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Emulator_CKemuopl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Emulator_CWemuopl)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gearfray

BENCHMARK_MAIN();
