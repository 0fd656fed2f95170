#include "audio/live_scheduler.h"

#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "audio/opl2.h"

namespace gearfray {
namespace {

constexpr std::size_t kBlock = 512;
constexpr std::size_t kLatency = 2 * kBlock;
constexpr std::int64_t kStart = 5'000'000'000;  // some moment on the steady clock
constexpr double kNsPerSample = 1e9 / kSampleRate;

std::int64_t at_ms(double ms) { return kStart + static_cast<std::int64_t>(ms * 1e6); }

// Drives a scheduler as the device would: a block asked for at each
// block's time (plus the jitter given for it), signals pushed in between.
class Device {
 public:
  explicit Device(std::vector<double> jitter_ms = {}) : jitter_ms_(std::move(jitter_ms)) {}

  // Asks for blocks until the stream has reached the time `ms`.
  void run_until(double ms) {
    while (static_cast<double>(output.size()) * kNsPerSample < ms * 1e6) {
      double jitter = jitter_ms_.empty() ? 0 : jitter_ms_[blocks_ % jitter_ms_.size()];
      std::size_t at = output.size();
      output.resize(at + kBlock);
      scheduler.fill(output.data() + at, kBlock, at_ms(static_cast<double>(at) * kNsPerSample / 1e6 + jitter));
      ++blocks_;
    }
  }
  void push(const SoundEvent& e, double ms) {
    run_until(ms);
    scheduler.push(e, at_ms(ms));
  }

  LiveScheduler scheduler{kLatency};
  std::vector<std::int16_t> output;

 private:
  std::vector<double> jitter_ms_;
  std::size_t blocks_ = 0;
};

const SoundEvent kOn{SoundEvent::Kind::kSpeakerOn, 0, 1000};
const SoundEvent kOff{SoundEvent::Kind::kSpeakerOff};

// The samples at which the output comes out of silence (the square wave
// passes through 0 at its edges: silence is a run of zeros).
std::vector<std::size_t> onsets(const std::vector<std::int16_t>& s) {
  constexpr std::size_t kSilentRun = 8;
  std::vector<std::size_t> found;
  std::size_t zeros = kSilentRun;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != 0 && zeros >= kSilentRun) found.push_back(i);
    zeros = s[i] == 0 ? zeros + 1 : 0;
  }
  return found;
}

TEST(LiveScheduler, SignalsLandAtTheirOwnSampleOneLatencyLater) {
  Device device;
  device.run_until(1);
  device.push(kOn, 5.3);
  device.push(kOff, 15.3);
  device.run_until(100);
  auto starts = onsets(device.output);
  ASSERT_EQ(starts.size(), 1u);
  // 5.3 ms into the stream, not on a block's edge, plus the latency.
  EXPECT_NEAR(static_cast<double>(starts[0]), 5.3 * kSamplesPerMs + kLatency, 1);
  // Off 10 ms later: the same tone as one rendered with exactly that gap.
  auto last_sound = [](const std::vector<std::int16_t>& s) {
    std::size_t last = s.size() - 1;
    while (last > 0 && s[last] == 0) --last;
    return last;
  };
  SoundRenderer exact;
  std::vector<std::int16_t> reference(1000);
  exact.apply(kOn);
  exact.render(reference.data(), 10 * kSamplesPerMs);
  exact.apply(kOff);
  exact.render(reference.data() + 10 * kSamplesPerMs, reference.size() - 10 * kSamplesPerMs);
  EXPECT_NEAR(static_cast<double>(last_sound(device.output) - starts[0]),
              static_cast<double>(last_sound(reference)), 1);
}

TEST(LiveScheduler, SpacingSurvivesJitteryBlocks) {
  // The device asks for its blocks up to 3 ms early or late.
  Device device({0, 2.5, -3, 1, -1.5, 3, 0.5, -2});
  device.run_until(1);
  for (int tone = 0; tone < 20; ++tone) {
    device.push(kOn, 10 + 2 * tone);
    device.push(kOff, 11 + 2 * tone);
  }
  device.run_until(200);
  auto starts = onsets(device.output);
  ASSERT_EQ(starts.size(), 20u);
  for (std::size_t i = 1; i < starts.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(starts[i] - starts[i - 1]), 2 * kSamplesPerMs, 2) << i;
  }
}

TEST(LiveScheduler, ASustainedToneSoundsOnWithoutFurtherSignals) {
  // A low tone whose envelope holds while its key is on (sustain, no
  // decay), written a register pair a millisecond.
  constexpr std::uint8_t kHeldTone[] = {0x01, 0x20, 0x20, 0x50, 0x40, 0x05, 0x60, 0xF1, 0x80, 0x00,
                                        0x23, 0x52, 0x43, 0x03, 0x63, 0xF1, 0x83, 0x00, 0xA0, 0xE0,
                                        0xB0, 0x20, 0xC0, 0x08, 0xE0, 0x02, 0xE3, 0x03};
  Device device;
  device.run_until(1);
  double ms = 2;
  for (std::size_t i = 0; i + 1 < sizeof kHeldTone; i += 2) {
    device.push({SoundEvent::Kind::kPortWrite, opl2::kAddressPort, kHeldTone[i]}, ms);
    device.push({SoundEvent::Kind::kPortWrite, opl2::kDataPort, kHeldTone[i + 1]}, ms);
    ms += 1;
  }
  device.run_until(2000);
  // The hum is low: loudness over 100 ms windows.
  std::vector<double> loudness = audio_test::loudness_per_ms(device.output, kSampleRate, 100);
  ASSERT_EQ(loudness.size(), 20u);
  EXPECT_GT(loudness[1], 500);
  EXPECT_GT(loudness[19], 0.8 * loudness[1]);
}

TEST(LiveScheduler, ALateSignalSoundsAtOnceAndAFullRingRefuses) {
  LiveScheduler scheduler(kLatency);
  std::vector<std::int16_t> block(kBlock);
  scheduler.fill(block.data(), kBlock, at_ms(0));
  // Stamped long before the stream reached it.
  scheduler.push(kOn, at_ms(-500));
  scheduler.fill(block.data(), kBlock, at_ms(kBlock * kNsPerSample / 1e6));
  EXPECT_NE(block[1], 0);

  int accepted = 0;
  while (scheduler.push(kOff, at_ms(0)) && accepted < 100000) ++accepted;
  EXPECT_GT(accepted, 1000);
  EXPECT_LT(accepted, 100000);
}

}  // namespace
}  // namespace gearfray
