#include "programs/arena/arena_sound.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "audio/opl2.h"
#include "sound/sound.h"
#include "programs/arena/test_support.h"

namespace gearfray::arena {
namespace {

using testing_support::ScratchDirectory;

// A register write as the trace shows it, and when on the sound clock.
struct Write {
  int reg;
  int value;
  std::int64_t ms;
};

// The trace of frames played through ArenaSound, as the trace sink of
// GEARFRAY_SOUND writes it, read back as register writes.
class ArenaSoundTrace : public testing::Test {
 protected:
  std::vector<Write> play(const std::vector<std::pair<FrameSounds, std::int64_t>>& frames) {
    {
      SoundDevice device;
      std::string error;
      EXPECT_TRUE(configure_sound("trace:" + scratch.path() + "/trace", device, error)) << error;
      ArenaSound sound(device);
      for (const auto& [sounds, ms] : frames) sound.frame(sounds, ms);
      sound.finish();
    }
    std::ifstream trace(scratch.path() + "/trace");
    std::vector<Write> writes;
    std::int64_t now = 0;
    int selected = -1;
    for (std::string line; std::getline(trace, line);) {
      std::istringstream in(line);
      std::string word;
      in >> word;
      if (word == "pause") {
        int ms = 0;
        in >> ms;
        now += ms;
      } else if (word == "out") {
        unsigned port = 0, value = 0;
        in >> std::hex >> port >> value;
        if (port == opl2::kAddressPort) selected = static_cast<int>(value);
        if (port == opl2::kDataPort) writes.push_back({selected, static_cast<int>(value), now});
      }
      total_ms = now;
    }
    return writes;
  }
  // The register writes of a table, and the close of the rhythm register
  // when the effect has one.
  static std::vector<std::pair<int, int>> table(const std::uint8_t* pairs, std::size_t size, bool close) {
    std::vector<std::pair<int, int>> writes;
    for (std::size_t i = 0; i + 1 < size; i += 2) writes.push_back({pairs[i], pairs[i + 1]});
    if (close) writes.push_back({0xBD, 0});
    return writes;
  }
  static std::vector<std::pair<int, int>> registers(const std::vector<Write>& writes) {
    std::vector<std::pair<int, int>> pairs;
    for (const Write& w : writes) pairs.push_back({w.reg, w.value});
    return pairs;
  }
  static FrameSounds only(bool FrameSounds::*which) {
    FrameSounds sounds;
    sounds.*which = true;
    return sounds;
  }
  ScratchDirectory scratch;
  std::int64_t total_ms = 0;
};

TEST_F(ArenaSoundTrace, EachEventSoundsItsEffectAtItsFramesTimeWithItsOwnSpacing) {
  struct Case {
    bool FrameSounds::*event;
    std::vector<std::pair<int, int>> effect;
  };
  const Case cases[] = {
      {&FrameSounds::shot, table(Fired, sizeof Fired, true)},
      {&FrameSounds::burst, table(Crash, sizeof Crash, true)},
      {&FrameSounds::destroyed, table(Bigcrash, sizeof Bigcrash, true)},
      {&FrameSounds::collision, table(Smash, sizeof Smash, true)},
  };
  for (const Case& c : cases) {
    std::vector<Write> writes = play({{FrameSounds{}, 0}, {only(c.event), 400}, {FrameSounds{}, 440}});
    EXPECT_EQ(registers(writes), c.effect);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.front().ms, 400) << "on the sound clock, at the frame that asked";
    // A millisecond between pairs, the close right after the last pause.
    for (std::size_t i = 1; i < writes.size(); ++i) EXPECT_EQ(writes[i].ms - writes[i - 1].ms, 1) << i;
    std::remove((scratch.path() + "/trace").c_str());
  }
}

TEST_F(ArenaSoundTrace, ADriverHasATuneOnItsOwnChannelUntilItStops) {
  FrameSounds first, both;
  first.driving = {true, false, false};
  both.driving = {true, false, true};
  std::vector<Write> writes =
      play({{first, 0}, {first, 40}, {both, 80}, {FrameSounds{}, 120}, {FrameSounds{}, 160}});
  std::vector<std::pair<int, int>> expected = table(Moving[0], sizeof Moving[0], false);
  for (auto w : table(Moving[2], sizeof Moving[2], false)) expected.push_back(w);
  // Both stop in the same frame, channel 0 first.
  for (auto w : table(Nonoise[0], sizeof Nonoise[0], true)) expected.push_back(w);
  for (auto w : table(Nonoise[2], sizeof Nonoise[2], true)) expected.push_back(w);
  EXPECT_EQ(registers(writes), expected) << "a frame that changes nothing sounds nothing";
}

TEST_F(ArenaSoundTrace, AFramesEventsAreMergedAndADestructionTakesTheBurstsPlace) {
  FrameSounds busy;
  busy.burst = busy.destroyed = busy.shot = true;
  std::vector<Write> writes = play({{busy, 0}, {FrameSounds{}, 200}});
  std::vector<std::pair<int, int>> expected = table(Bigcrash, sizeof Bigcrash, true);
  for (auto w : table(Fired, sizeof Fired, true)) expected.push_back(w);
  EXPECT_EQ(registers(writes), expected);
  // One after the other on the clock: the shot starts when the crash ends.
  EXPECT_EQ(writes[sizeof Bigcrash / 2 + 1].ms, writes[sizeof Bigcrash / 2].ms + 1);
}

TEST_F(ArenaSoundTrace, ABusyBattleDropsWhatWouldComeTooLateAndTheClockKeepsUp) {
  FrameSounds busy;
  busy.burst = busy.shot = busy.collision = true;
  std::vector<std::pair<FrameSounds, std::int64_t>> frames;
  constexpr int kFrames = 100;
  for (int frame = 0; frame < kFrames; ++frame) frames.push_back({busy, frame * kFrameMs});
  std::vector<Write> writes = play(frames);
  // Each frame asks for 79 ms of writes, twice what a frame lasts: about
  // half is left out, and the sound never falls further behind than the
  // lag allowed and one effect.
  const std::int64_t end = (kFrames - 1) * kFrameMs;
  EXPECT_LE(total_ms, end + kMostLagMs + kFrameMs + static_cast<std::int64_t>(sizeof Crash / 2 + 2));
  EXPECT_GE(total_ms, end);
  std::size_t all = kFrames * (sizeof Crash / 2 + sizeof Fired / 2 + sizeof Smash / 2 + 3);
  EXPECT_LT(writes.size(), all * 2 / 3);
  EXPECT_GT(writes.size(), all / 3);
  // Whatever is played is played whole: every effect ends by closing the
  // rhythm register, so no effect is cut short.
  EXPECT_EQ(writes.back().reg, 0xBD);
  EXPECT_EQ(writes.back().value, 0);
}

TEST(ArenaSound, AnEffectsScoreIsTakenWithoutThePlatformAndLeavesTheSwitchAlone) {
  soundOn = 0;
  // No platform is installed: reaching it would end the test program.
  Score score = score_of(shoot);
  EXPECT_EQ(soundOn, 0);
  ASSERT_EQ(score.size(), sizeof Fired + 2);  // address and data writes
  EXPECT_EQ(score.front().ms, 0);
  EXPECT_EQ(score.back().ms, static_cast<std::int64_t>(sizeof Fired / 2));
}

TEST(ArenaSound, ABadSoundChoiceIsSaidAndAnOffOneIsSilent) {
  std::string problem;
  EXPECT_EQ(SoundSetup::open("loud", problem), nullptr);
  EXPECT_NE(problem.find("GEARFRAY_SOUND: unknown sound output 'loud'"), std::string::npos) << problem;
  problem.clear();
  EXPECT_EQ(SoundSetup::open("off", problem), nullptr);
  EXPECT_EQ(problem, "");
}

}  // namespace
}  // namespace gearfray::arena
