/*
 * Checks play_fast, play_on_screen and outcome_line against scripted keys and an emulated
 * terminal. The keys answer one string per read and count reads, so tick totals and read counts
 * pin down when keys were looked at. Each on-screen test records every screen the terminal showed
 * after each write, and then looks for text in those screens.
 */
#include "programs/arena/play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "programs/arena/test_support.h"

namespace gearfray::arena {
namespace {

using testing_support::ScriptedKeys;
using testing_support::ScriptedRobot;
using testing_support::Terminal;

// Robots whose script does nothing, named S0, S1 and so on, so a match with them runs to its tick
// limit.
std::vector<Entrant> sitters(int count) {
  std::vector<Entrant> entrants;
  for (int i = 0; i < count; ++i) {
    entrants.push_back({"S" + std::to_string(i), std::make_unique<ScriptedRobot>([](RobotBody&) {}), {}});
  }
  return entrants;
}

TEST(PlayFast, RunsToTheEndWithoutKeys) {
  static_assert(300 < kQuietTicks, "the sitters last to the limit");
  Match match(sitters(2), 1, 300);
  ScriptedKeys keys;
  EXPECT_FALSE(play_fast(match, keys));
  EXPECT_EQ(match.world().tick(), 300);
  // Four reads inside the loop at ticks 64, 128, 192 and 256, plus the final read.
  EXPECT_EQ(keys.calls, 300 / kFastKeyInterval + 1);
}

TEST(PlayFast, HaltsOnQOrEscButNotOnOtherKeys) {
  for (const char* key : {"q", "\x1b"}) {
    Match match(sitters(2), 1, 1000);
    ScriptedKeys keys;
    // One answer per key read. The plain x and the arrow sequence (which begins with Esc) do not
    // halt, and the third read halts at tick 3 × 64 = 192.
    keys.answers = {"x", "\x1b[A", key};
    EXPECT_TRUE(play_fast(match, keys));
    EXPECT_EQ(match.world().tick(), 3 * kFastKeyInterval);
  }
}

TEST(PlayFast, AKeyPressedAtTheVeryEndStillHalts) {
  // The limit of 63 is below kFastKeyInterval, so no read happens inside the loop; only the read
  // after the end sees q.
  Match match(sitters(2), 1, kFastKeyInterval - 1);
  ScriptedKeys keys;
  keys.answers = {"q"};
  EXPECT_TRUE(play_fast(match, keys));
}

class PlayOnScreen : public testing::Test {
 protected:
  // The two fields set are the title and the seed.
  bool play(Match& match) { return play_with(match, PlaySettings{"Match 1 of 2", 77}).halted; }
  PlayResult play_with(Match& match, const PlaySettings& settings) {
    // Before feeding the text, the emulated terminal is resized to what the keys last reported.
    // Each write then leaves one screen in `screens` and bumps `writes`.
    return play_on_screen(match, settings, keys, [this](std::string_view text) {
      // The terminal has the size the program was told when it drew.
      ScreenSize size = keys.size.value_or(ScreenSize{kScreenColumns, kScreenRows});
      if (size != terminal_size) terminal.resize(terminal_size = size);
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
  ScreenSize terminal_size{kScreenColumns, kScreenRows};
  std::vector<std::string> screens;
  int writes = 0;
};

TEST_F(PlayOnScreen, PlaysAtTheStartSpeedAndHoldsTheLastFrame) {
  Match match(sitters(2), 1, 40);
  EXPECT_FALSE(play(match));
  // At the start speed, 40 ticks take 40/4 = 10 frames, and then the hold adds kFinalHoldFrames
  // reads.
  int frames = 40 / kSpeeds[kStartSpeed];
  EXPECT_EQ(match.world().tick(), 40);
  EXPECT_EQ(keys.calls, frames + kFinalHoldFrames);
  EXPECT_TRUE(shown("Draw: time ran out with 2 left"));
  EXPECT_TRUE(shown("Match 1 of 2"));
  EXPECT_TRUE(shown("Seed 77"));
}

TEST_F(PlayOnScreen, AKeyCutsTheHoldShortAndQThereHalts) {
  Match match(sitters(2), 1, 4);
  // The 4-tick limit fits in the first frame at 4 ticks a frame, so the second read is already in
  // the hold, and x leaves it after 2 reads.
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
  // Two frames of 4 ticks each before q on the third read, which is why the halted line says tick
  // 8.
  EXPECT_EQ(match.world().tick(), 2 * kSpeeds[kStartSpeed]);
  EXPECT_EQ(keys.calls, 3) << "no hold after a halt";
  EXPECT_TRUE(shown("Halted at tick 8"));
}

TEST_F(PlayOnScreen, PauseAndSpeed) {
  Match match(sitters(2), 1, 1000);
  // The double minus lowers the speed twice, from kStartSpeed+1 to kStartSpeed-1. Traced: 4 + 2×8
  // + 2×2 = 24 ticks.
  keys.answers = {" ", "", "", " ", "+", "", "--", "", "q"};
  EXPECT_TRUE(play(match));
  int normal = kSpeeds[kStartSpeed];
  int faster = kSpeeds[kStartSpeed + 1];
  int slower = kSpeeds[kStartSpeed - 1];
  // paused for three frames, then one normal frame, two faster, two slower
  EXPECT_EQ(match.world().tick(), normal + 2 * faster + 2 * slower);
  // Pause took effect before the first tick was played.
  EXPECT_TRUE(shown("Tick 0  paused"));
  EXPECT_TRUE(shown("speed x" + std::to_string(faster)));
}

TEST_F(PlayOnScreen, UnchangedFramesSendNothing) {
  Match match(sitters(2), 1, 1000);
  keys.answers = {" ", "", "", "", "", "q"};
  EXPECT_TRUE(play(match));
  // The first frame, the "paused" line and the halted line: nothing for
  // the paused frames in between.
  EXPECT_EQ(writes, 3);
}

TEST_F(PlayOnScreen, ARedrawRequestSendsTheNextFrameWholeOnACleanScreen) {
  Match match(sitters(2), 1, 1000);
  keys.answers = {" ", "", "q"};
  std::vector<std::string> sent;
  auto record = [&](std::string_view text) { sent.emplace_back(text); };
  PlaySettings settings{"", 5};
  // Sets the redraw flag after every frame, so every frame is sent, including paused frames that
  // did not change.
  struct Requesting : MatchSound {
    ScriptedKeys* keys = nullptr;
    void frame(const FrameSounds&, std::int64_t) override { keys->redraw = true; }
  } ask;
  ask.keys = &keys;
  settings.sound = &ask;  // asks for a redraw after every frame
  keys.redraw = true;     // and before the first
  play_on_screen(match, settings, keys, record);
  ASSERT_EQ(sent.size(), 4u) << "three frames, two of them paused and unchanged, and the last";
  // Every output begins with an attribute reset, cursor home and screen erase.
  for (const std::string& out : sent) EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
}

TEST_F(PlayOnScreen, ASignalToStopHalts) {
  Match match(sitters(2), 1, 1000);
  // Stop is already set at the first read, so no tick is played.
  keys.stop = true;
  EXPECT_TRUE(play(match));
  EXPECT_EQ(match.world().tick(), 0);
}

TEST_F(PlayOnScreen, FollowsTheTerminalsSizeAndWaitsWhileItIsTooSmall) {
  Match match(sitters(2), 1, 1000);
  keys.size = ScreenSize{80, 24};
  // One frame at each size; at 50 by 12 the match waits for three frames.
  keys.sizes = {{120, 40}, {50, 12}, {50, 12}, {50, 12}, {80, 25}};
  keys.answers = {"", "", "", "", "", "q"};
  // Speed index 0 plays one tick a frame.
  PlayResult result = play_with(match, PlaySettings{"", 5, 0});
  EXPECT_TRUE(result.halted);
  // Ticks at 80x24 and 120x40, none while too small, and q at 80x25.
  EXPECT_EQ(match.world().tick(), 2 * kSpeeds[0]);
  // 80x24, 120x40, too small (the same for three frames, sent once),
  // 80x25, halted.
  ASSERT_EQ(screens.size(), 5u);
  // The layout the test expects at 120 by 40 for two robots.
  const Layout big = layout_for({120, 40}, 2);
  // Each screen shows the whole field border at its size, and nothing of
  // the screen before it is left.
  std::istringstream at_big(screens[1]);
  std::vector<std::string> rows;
  for (std::string line; std::getline(at_big, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 40u);
  // Three corners of the field border, plus the quit hint on the last row at the panel's column.
  EXPECT_EQ(rows[0][0], '+');
  EXPECT_EQ(rows[0][static_cast<std::size_t>(big.field_columns + 1)], '+');
  EXPECT_EQ(rows[static_cast<std::size_t>(big.field_rows + 1)][0], '+');
  EXPECT_EQ(rows[39].substr(static_cast<std::size_t>(big.panel_column - 1), 6), "q quit");
  EXPECT_NE(screens[2].find("The arena needs a terminal of at least"), std::string::npos) << screens[2];
  // No border character in the too-small screen shows the whole old screen was wiped.
  EXPECT_EQ(screens[2].find('+'), std::string::npos) << "the old field is gone";
  EXPECT_NE(screens[3].find("Seed 5"), std::string::npos) << "back to the match when large enough";
  EXPECT_EQ(screens[3].find("The arena needs"), std::string::npos);
}

TEST_F(PlayOnScreen, StartsAtTheSpeedItIsGivenAndReturnsTheSpeedLeft) {
  Match match(sitters(2), 1, 1000);
  keys.answers = {"", "+", "", "q"};
  // Speed index 4 plays 16 ticks in the first frame, then + raises it to index 5 for two frames of
  // 32: 80 ticks in all.
  PlayResult result = play_with(match, PlaySettings{"", 5, 4});
  EXPECT_TRUE(result.halted);
  EXPECT_EQ(result.speed, 5);
  EXPECT_EQ(match.world().tick(), kSpeeds[4] + 2 * kSpeeds[5]);
}

// Takes down every frame's sounds.
class SoundLog : public MatchSound {
 public:
  std::vector<FrameSounds> frames;
  std::vector<std::int64_t> times;
  // Keeps each frame's sounds and their time.
  void frame(const FrameSounds& sounds, std::int64_t ms) override {
    frames.push_back(sounds);
    times.push_back(ms);
  }
};

TEST_F(PlayOnScreen, EachFrameTellsTheSoundWhatItsTicksBrought) {
  std::vector<Entrant> entrants;
  // Fires once, a shell that bursts 75 units away (in its third tick),
  // and drives from the start.
  entrants.push_back({"GUNNER", std::make_unique<ScriptedRobot>([](RobotBody& body) {
                        // Fires only at time 0, and drives on every tick.
                        if (body.time() == 0) body.fire(0, 75);
                        body.drive(90, 30);
                      }),
                      {}});
  entrants.push_back({"S", std::make_unique<ScriptedRobot>([](RobotBody&) {}), {}});
  Match match(std::move(entrants), 1, 5);
  SoundLog log;
  // One tick a frame and a limit of 5 give five frames, plus the report at the end.
  PlaySettings settings{"", 5, 0, &log};
  play_with(match, settings);
  ASSERT_EQ(log.frames.size(), 6u) << "five frames of one tick, and the end";
  EXPECT_TRUE(log.frames[0].shot);
  EXPECT_FALSE(log.frames[0].burst);
  EXPECT_FALSE(log.frames[1].shot);
  EXPECT_TRUE(log.frames[2].burst);
  for (int frame = 0; frame < 5; ++frame) {
    EXPECT_FALSE(log.frames[frame].destroyed || log.frames[frame].collision) << frame;
    // The match ends in the fifth frame, and its tones with it.
    EXPECT_EQ(log.frames[frame].driving[0], frame < 4) << frame;
    EXPECT_FALSE(log.frames[frame].driving[1]) << frame;
  }
  EXPECT_EQ(log.frames.back(), FrameSounds{}) << "the tones end with the match";
  // The frame times never go back.
  EXPECT_TRUE(std::is_sorted(log.times.begin(), log.times.end()));
}

TEST_F(PlayOnScreen, AWallThatDestroysARobotIsACollisionADestructionAFlashAndAWinner) {
  std::vector<Entrant> entrants;
  entrants.push_back({"DRIVER", std::make_unique<ScriptedRobot>([](RobotBody& body) { body.drive(0, 100); }), {}});
  entrants.push_back({"STAYER", std::make_unique<ScriptedRobot>([](RobotBody&) {}), {}});
  Match match(std::move(entrants), 1);
  // Damage is set one collision short of kMaxDamage, so the first wall collision destroys the
  // driver.
  match.world().robot(match.field_index(0)).damage = kMaxDamage - kCollisionDamage;
  SoundLog log;
  // The fastest speed, so the match ends in few frames.
  PlaySettings settings{"", 5, kSpeedCount - 1, &log};
  EXPECT_FALSE(play_with(match, settings).halted);
  ASSERT_GE(log.frames.size(), 2u);
  // The entry before last, since the last report after the end has everything cleared, as the test
  // before shows.
  const FrameSounds& last = log.frames[log.frames.size() - 2];
  EXPECT_TRUE(last.collision);
  EXPECT_TRUE(last.destroyed);
  EXPECT_TRUE(shown("STAYER wins at tick " + std::to_string(match.world().tick())));
  const Layout layout = layout_for({kScreenColumns, kScreenRows}, 2);
  const Body& wreck = *match.body(0);
  // field_column counts from one, so the string index is one less.
  EXPECT_EQ(terminal.row(field_row(layout, wreck.at))[static_cast<std::size_t>(field_column(layout, wreck.at) - 1)],
            kWreckGlyph);
}

TEST(Outcome, NamesTheWinnerOrSaysWhyNobodyWon) {
  // destroyed_at gives one tick per robot, with -1 for one left alive. Only the first `loaded`
  // entrants get a robot; the rest have none and are kept off the field.
  auto match_of = [](std::vector<int> destroyed_at, int loaded = 3) {
    std::vector<Entrant> entrants;
    for (std::size_t i = 0; i < destroyed_at.size(); ++i) {
      bool in = static_cast<int>(i) < loaded;
      entrants.push_back({"R" + std::to_string(i),
                          in ? std::make_unique<ScriptedRobot>([](RobotBody&) {}) : nullptr, {}});
    }
    auto match = std::make_unique<Match>(std::move(entrants), 1, 100);
    for (std::size_t i = 0; i < destroyed_at.size(); ++i) {
      if (match->field_index(static_cast<int>(i)) < 0 || destroyed_at[i] < 0) continue;
      Body& body = match->world().robot(match->field_index(static_cast<int>(i)));
      body.alive = false;
      body.destroyed_at = destroyed_at[i];
    }
    return match;
  };
  // No tick is played, so the lone survivor wins at tick 0.
  EXPECT_EQ(outcome_line(*match_of({-1, 5, 7})), "R0 wins at tick 0");
  EXPECT_EQ(outcome_line(*match_of({3, 9, 9})), "Draw: the last 2 fell together");
  EXPECT_EQ(outcome_line(*match_of({-1, -1, 4})), "Draw: time ran out with 2 left");
  // With no entrant loaded, none is present.
  EXPECT_EQ(outcome_line(*match_of({-1, -1}, 0)), "No match: no robot could play");
  EXPECT_EQ(outcome_line(*match_of({-1, -1}, 1)), "No match: only R0 played");
}

}  // namespace
}  // namespace gearfray::arena
