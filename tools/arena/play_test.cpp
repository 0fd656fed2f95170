/*
 * Tests play_fast and play_on_screen with scripted keys and a terminal emulator, checking how far
 * the match gets, how often the keys are read and what text reaches the screen. Keys are fed
 * through keys.answers, one answer per read, and reads are counted in keys.calls.
 */
#include "tools/arena/play.h"

#include <gtest/gtest.h>

#include "tools/arena/test_support.h"

namespace gearfray::arena {
namespace {

using testing_support::ScriptedKeys;
using testing_support::ScriptedRobot;
using testing_support::Terminal;

// Robots that do nothing each tick, so a match runs to its tick limit with nobody destroyed.
std::vector<Entrant> sitters(int count) {
  std::vector<Entrant> entrants;
  for (int i = 0; i < count; ++i) {
    entrants.push_back({"S" + std::to_string(i), std::make_unique<ScriptedRobot>([](RobotBody&) {}), {}});
  }
  return entrants;
}

TEST(PlayFast, RunsToTheEndWithoutKeys) {
  Match match(sitters(2), 1, 1000);
  ScriptedKeys keys;
  EXPECT_FALSE(play_fast(match, keys));
  EXPECT_EQ(match.world().tick(), 1000);
  // 15 reads at multiples of 64 up to 960, plus the final read, makes 16.
  EXPECT_EQ(keys.calls, 1000 / kFastKeyInterval + 1);
}

TEST(PlayFast, HaltsOnQOrEscButNotOnOtherKeys) {
  for (const char* key : {"q", "\x1b"}) {
    Match match(sitters(2), 1, 1000);
    ScriptedKeys keys;
    // "x" and the up-arrow sequence do not halt; the third read, at tick 192, does.
    keys.answers = {"x", "\x1b[A", key};
    EXPECT_TRUE(play_fast(match, keys));
    EXPECT_EQ(match.world().tick(), 3 * kFastKeyInterval);
  }
}

TEST(PlayFast, AKeyPressedAtTheVeryEndStillHalts) {
  // The match ends at tick 63 before any poll, so only the final read sees the q.
  Match match(sitters(2), 1, kFastKeyInterval - 1);
  ScriptedKeys keys;
  keys.answers = {"q"};
  EXPECT_TRUE(play_fast(match, keys));
}

class PlayOnScreen : public testing::Test {
 protected:
  bool play(Match& match) {
    // Each write is fed to the terminal and a copy of the screen is kept, so shown() can search
    // every screen displayed.
    return play_on_screen(match, "Match 1 of 2", 77, keys, [this](std::string_view text) {
      terminal.feed(std::string(text));
      screens.push_back(terminal.screen());
      ++writes;
    });
  }
  // Whether some screen shown had `text` in it.
  bool shown(const std::string& text) const {
    for (const std::string& screen : screens) {
      if (screen.find(text) != std::string::npos) return true;
    }
    return false;
  }
  ScriptedKeys keys;
  Terminal terminal;
  std::vector<std::string> screens;
  int writes = 0;
};

TEST_F(PlayOnScreen, PlaysAtTheStartSpeedAndHoldsTheLastFrame) {
  Match match(sitters(2), 1, 40);
  EXPECT_FALSE(play(match));
  // At the start speed of 4 ticks a frame, 40 ticks take 10 frames with one key read each; the
  // hold then reads once per frame.
  int frames = 40 / kSpeeds[kStartSpeed];
  EXPECT_EQ(match.world().tick(), 40);
  EXPECT_EQ(keys.calls, frames + kFinalHoldFrames);
  EXPECT_TRUE(shown("Over at tick 40"));
  EXPECT_TRUE(shown("Match 1 of 2"));
  EXPECT_TRUE(shown("Seed 77"));
}

TEST_F(PlayOnScreen, AKeyCutsTheHoldShortAndQThereHalts) {
  Match match(sitters(2), 1, 4);
  // The empty answer covers the one playing frame (4 ticks at speed 4), and "x" ends the hold at
  // its first frame: 2 reads.
  keys.answers = {"", "x"};
  EXPECT_FALSE(play(match));
  EXPECT_EQ(keys.calls, 2);

  Match again(sitters(2), 1, 4);
  keys.calls = 0;
  keys.answers = {"", "q"};
  EXPECT_TRUE(play(again));
}

TEST_F(PlayOnScreen, QHaltsAtOnceAndSaysSo) {
  Match match(sitters(2), 1, 1000);
  keys.answers = {"", "", "q"};
  EXPECT_TRUE(play(match));
  // Two empty frames play 4 ticks each; q on the third read stops before any more.
  EXPECT_EQ(match.world().tick(), 2 * kSpeeds[kStartSpeed]);
  EXPECT_EQ(keys.calls, 3) << "no hold after a halt";
  EXPECT_TRUE(shown("Halted at tick 8"));
}

TEST_F(PlayOnScreen, PauseAndSpeed) {
  Match match(sitters(2), 1, 1000);
  // "--" is two slower steps from the faster speed, landing one below the start speed.
  keys.answers = {" ", "", "", " ", "+", "", "--", "", "q"};
  EXPECT_TRUE(play(match));
  int normal = kSpeeds[kStartSpeed];
  int faster = kSpeeds[kStartSpeed + 1];
  int slower = kSpeeds[kStartSpeed - 1];
  // paused for three frames, then one normal frame, two faster, two slower
  EXPECT_EQ(match.world().tick(), normal + 2 * faster + 2 * slower);
  EXPECT_TRUE(shown("Tick 0  paused"));
  EXPECT_TRUE(shown("speed x" + std::to_string(faster)));
}

TEST_F(PlayOnScreen, UnchangedFramesSendNothing) {
  Match match(sitters(2), 1, 1000);
  // Once paused, frames are unchanged, so redraw sends nothing until the halt.
  keys.answers = {" ", "", "", "", "", "q"};
  EXPECT_TRUE(play(match));
  // The first frame, the "paused" line and the halted line: nothing for
  // the paused frames in between.
  EXPECT_EQ(writes, 3);
}

TEST_F(PlayOnScreen, ASignalToStopHalts) {
  Match match(sitters(2), 1, 1000);
  // Stop is already requested, so play halts before the first tick.
  keys.stop = true;
  EXPECT_TRUE(play(match));
  EXPECT_EQ(match.world().tick(), 0);
}

}  // namespace
}  // namespace gearfray::arena
