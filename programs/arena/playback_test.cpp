/*
 * Tests playing a replay back by first playing a match on a scripted screen and recording it, then
 * playing its replay with scripted keys. play_and_record wires a ReplayRecorder into the match's
 * on_tick, keeps every text the live screen was sent, and counts the keys the match asked for, so
 * playback can be given the same number of empty reads and compared frame by frame. The status
 * line (row 3 of the emulated Terminal, after its last '|') is read after each frame to see which
 * tick is shown and whether it is paused. The ViewerKeys tests check decode_viewer_keys and
 * ViewerInput on their own, with no match.
 */
#include "programs/arena/playback.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "replay/replay_recorder.h"
#include "programs/arena/test_support.h"

namespace gearfray::arena {
namespace {

using testing_support::ScratchDirectory;
using testing_support::scripted_loader;
using testing_support::ScriptedKeys;
using testing_support::ScriptedRobot;
using testing_support::Terminal;

// Three scripted hunters seeded 11, 12 and 13 and one robot that does nothing, so the match has
// shells, bursts and destructions for the viewer to show and find.
std::vector<Entrant> hunters() {
  ScratchDirectory dir;
  dir.put("H.rac", "HUNT");
  std::vector<Entrant> entrants;
  for (std::uint64_t seed : {11u, 12u, 13u}) {
    entrants.push_back({"H" + std::to_string(seed), scripted_loader()("H", seed).controller, {}});
  }
  entrants.push_back({"SIT", std::make_unique<ScriptedRobot>([](RobotBody&) {}), {}});
  return entrants;
}

// Keeps each text sent as its own entry, so frames compare one to one, and feeds the same texts to
// a Terminal so rows can be compared as shown; the Output captures `this`, which is why Recorded
// holds its Screens in a unique_ptr whose address does not change when Recorded is returned.
struct Screens {
  std::vector<std::string> sent;
  Terminal terminal;
  Output output() {
    return [this](std::string_view text) {
      sent.emplace_back(text);
      terminal.feed(std::string(text));
    };
  }
};

// A match played on the screen, and its replay.
struct Recorded {
  std::unique_ptr<Screens> live = std::make_unique<Screens>();
  Replay replay;
  int calls = 0;  // the keys the match asked for
};

// The live match reads `answers` as its keys; whether it ended halted is passed to finish, so the
// replay ends as the match did, and the title "Match 1 of 2" matches the MatchNumber{1, 2} the
// recorder was given.
Recorded play_and_record(int tick_limit, std::deque<std::string> answers = {}) {
  Recorded recorded;
  Match match(hunters(), 2024, tick_limit);
  ReplayRecorder recorder(match, 77, 2024, MatchNumber{1, 2});
  PlaySettings settings{"Match 1 of 2", 77};
  // Every tick the screen plays goes to the recorder, so the replay holds one record for each
  // frame's tick.
  settings.on_tick = [&](const Match& played) { recorder.tick(played); };
  ScriptedKeys keys;
  keys.answers = std::move(answers);
  const bool halted = play_on_screen(match, settings, keys, recorded.live->output()).halted;
  recorded.calls = keys.calls;
  recorded.replay = recorder.finish(match, halted);
  return recorded;
}

TEST(Playback, ShowsEveryFrameAsTheMatchShowedIt) {
  Recorded recorded = play_and_record(400);
  std::size_t bursts = 0;
  for (std::size_t index = 0; index < recorded.replay.record_count(); ++index)
    bursts += recorded.replay.record(index).bursts.size();
  // Without bursts the frame comparison below would not cover the burst and flash effects playback
  // rebuilds.
  ASSERT_GT(bursts, 0u) << "a match with bursts shows their frames too";

  Screens back;
  ScriptedKeys keys;
  // One empty read for every key the live match read lets playback run unpaused through the same
  // frames; the q after them leaves at the held final frame.
  keys.answers.assign(static_cast<std::size_t>(recorded.calls), "");
  keys.answers.push_back("q");
  play_back(recorded.replay, keys, back.output());
  // Equal counts mean playback neither dropped nor added a frame.
  ASSERT_EQ(back.sent.size(), recorded.live->sent.size());
  // The first frame is sent whole and differs in the keys' line alone.
  for (std::size_t frame = 1; frame < back.sent.size(); ++frame) {
    ASSERT_EQ(back.sent[frame], recorded.live->sent[frame]) << "frame " << frame;
  }
  // Row kScreenRows is the keys' line, which shows kViewerKeys in playback and the match's keys
  // live, so only the rows above it must match.
  for (int row = 1; row < kScreenRows; ++row) {
    EXPECT_EQ(back.terminal.row(row), recorded.live->terminal.row(row)) << row;
  }
  EXPECT_NE(back.terminal.row(kScreenRows).find(kViewerKeys), std::string::npos);
}

// The live match is halted by q on its third key read; e jumps playback to the last record, whose
// frame must show the halted status and not an outcome.
TEST(Playback, AHaltedMatchEndsHalted) {
  Recorded recorded = play_and_record(1000, {"", "", "q"});
  ASSERT_TRUE(recorded.replay.halted);
  Screens back;
  ScriptedKeys keys;
  keys.answers = {"e", "q"};
  play_back(recorded.replay, keys, back.output());
  EXPECT_NE(back.terminal.screen().find("Halted at tick 8"), std::string::npos) << back.terminal.screen();
}

TEST(Playback, StepsOnAndBackJumpsToTheEndAndTheStart) {
  Recorded recorded = play_and_record(40);
  Screens back;
  ScriptedKeys keys;
  // Two steps on, one back, e to the end, an empty read that changes nothing, then Left, Home,
  // Right and End as escape sequences, and q; Left from the end gives the record one before the
  // last.
  keys.answers = {".", ".", ",", "e", "", "\x1b[D", "\x1b[H", "\x1b[C", "\x1b[F", "q"};
  std::vector<std::string> status;
  play_back(recorded.replay, keys, [&](std::string_view text) {
    back.terminal.feed(std::string(text));
    std::string line = back.terminal.row(3);
    // Only the text after the panel's last '|' is kept, without leading spaces; trailing spaces
    // are trimmed below and repeats collapsed, so each change of status appears once.
    line = line.substr(line.rfind('|') + 1);
    status.push_back(line.substr(line.find_first_not_of(' ')));
  });
  auto trimmed = [](std::string text) { return text.erase(text.find_last_not_of(' ') + 1); };
  std::vector<std::string> seen;
  for (const std::string& line : status) {
    if (seen.empty() || seen.back() != trimmed(line)) seen.push_back(trimmed(line));
  }
  // At the end the status shows the outcome of the last scene in place of a tick.
  const std::string outcome = outcome_line(recorded.replay.scene(recorded.replay.record_count() - 1));
  EXPECT_EQ(seen, (std::vector<std::string>{"Tick 0  speed x4", "Tick 1  paused", "Tick 2  paused",
                                            "Tick 1  paused", outcome, "Tick 39  paused",
                                            "Tick 0  paused", "Tick 1  paused", outcome}));
}

// The panel's status line (row 3) after every frame, each change once.
std::vector<std::string> statuses_of(const Replay& replay, std::deque<std::string> answers) {
  Terminal terminal;
  ScriptedKeys keys;
  keys.answers = std::move(answers);
  std::vector<std::string> seen;
  play_back(replay, keys, [&](std::string_view text) {
    terminal.feed(std::string(text));
    std::string line = terminal.row(3);
    // Same reading of row 3 as in the test above, trimmed on both sides, each change kept once.
    line = line.substr(line.rfind('|') + 1);
    line = line.substr(line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    if (seen.empty() || seen.back() != line) seen.push_back(line);
  });
  return seen;
}

TEST(Playback, GoesToATypedTickAndToTheNextAndPreviousDestruction) {
  Recorded recorded = play_and_record(1500);
  const Replay& replay = recorded.replay;
  // The ticks whose records first show a robot gone.
  std::vector<int> destroyed;
  // One entry per record in which some robot turns from alive to not alive; the break keeps two
  // robots lost in one tick as one entry.
  for (std::size_t at = 1; at < replay.record_count(); ++at) {
    const ReplayTick before = replay.record(at - 1);
    const ReplayTick now = replay.record(at);
    for (std::size_t place = 0; place < replay.entrants.size(); ++place) {
      if (before.robots[place].alive && !now.robots[place].alive) {
        destroyed.push_back(now.tick);
        break;
      }
    }
  }
  ASSERT_GE(destroyed.size(), 2u) << "the fixture needs two destructions at different ticks";
  const auto paused = [](int tick) { return "Tick " + std::to_string(tick) + "  paused"; };

  // From tick 0: n finds the first, n the second, p the first again; a p
  // before the first and a typed tick before it find nothing earlier.
  const int first = destroyed[0];
  const int second = destroyed[1];
  // Trace: n goes to `first`, n to `second`, p back to `first`; the next two p find nothing
  // earlier and add no status line; g12 Enter goes to tick 12, and the p after it adds nothing,
  // which holds only while `first` is after tick 12.
  EXPECT_EQ(statuses_of(replay, {"n", "n", "p", "p", "p", "g", "1", "2", "\r", "p", "q"}),
            (std::vector<std::string>{"Tick 0  speed x4", paused(first), paused(second), paused(first),
                                      paused(12)}));
  // Backspace mends a typed number; Esc gives it up, and the keys' line
  // shows what is being typed.
  EXPECT_EQ(statuses_of(replay, {"g3\x7f" "4\r", "g9\x1b", "q"}),
            (std::vector<std::string>{"Tick 0  speed x4", paused(4)}));
  // A tick past the end goes to the end.
  EXPECT_EQ(statuses_of(replay, {"g999999\r", "q"}).back(), outcome_line(replay.scene(replay.record_count() - 1)));
}

TEST(Playback, ShowsTheTickBeingTypedOnTheKeysLine) {
  Recorded recorded = play_and_record(40);
  Screens back;
  ScriptedKeys keys;
  keys.answers = {"g", "3", "7"};
  // With the input ended after g, 3 and 7 and no Enter, playback runs on to its end while the
  // typed number stays pending on the keys' line, with '_' after the digits.
  keys.ends = true;
  std::vector<std::string> lines;
  play_back(recorded.replay, keys, [&](std::string_view text) {
    back.terminal.feed(std::string(text));
    lines.push_back(back.terminal.row(kScreenRows));
  });
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find(std::string(kTickPrompt) + "37_"), std::string::npos) << lines.back();
}

// With no key to come the replay plays to its end and leaves by itself,
// after the final frame's hold.
TEST(Playback, EndsAtTheEndOfItsInput) {
  Recorded recorded = play_and_record(40);
  ScriptedKeys keys;
  keys.ends = true;
  // Without keys playback runs to the end and returns the index of the last record.
  EXPECT_EQ(play_back(recorded.replay, keys, [](std::string_view) {}), recorded.replay.record_count() - 1);
  EXPECT_GT(keys.calls, kFinalHoldFrames) << "the last frame is held";
  // 40 ticks at 4 ticks a frame is about 10 frames, plus the final hold, plus a slack of 5 reads.
  EXPECT_LT(keys.calls, 40 / 4 + kFinalHoldFrames + 5);
}

TEST(Playback, LeavesOnQEscOrASignalAndShowsTheRecordItLeftAt) {
  Recorded recorded = play_and_record(40);
  // Each leave key comes after one step, so play_back returns record 1; the "." after it is never
  // read.
  for (const char* leave : {"q", "Q", "\x1b"}) {
    ScriptedKeys keys;
    keys.answers = {".", leave, "."};
    EXPECT_EQ(play_back(recorded.replay, keys, [](std::string_view) {}), 1u) << leave;
  }
  ScriptedKeys keys;
  // A stop request before any key leaves on the first frame, record 0.
  keys.stop = true;
  EXPECT_EQ(play_back(recorded.replay, keys, [](std::string_view) {}), 0u);
}

TEST(ViewerKeys, DecodeTheMatchKeysAndTheViewersOwn) {
  using C = ViewerCommand;
  struct Case {
    const char* bytes;
    std::vector<C> commands;
  } cases[] = {
      {"q Q", {C::kLeave, C::kPause, C::kLeave}},
      {"\x1b", {C::kLeave}},
      {"+=-_", {C::kFaster, C::kFaster, C::kSlower, C::kSlower}},
      {".>,<", {C::kStepOn, C::kStepOn, C::kStepBack, C::kStepBack}},
      {"\x1b[C\x1b[D\x1bOC", {C::kStepOn, C::kStepBack, C::kStepOn}},
      {"eEbB", {C::kToEnd, C::kToEnd, C::kToStart, C::kToStart}},
      {"\x1b[F\x1b[4~\x1bOF\x1b[H\x1b[1~", {C::kToEnd, C::kToEnd, C::kToEnd, C::kToStart, C::kToStart}},
      // other keys and sequences do nothing
      {"x\x1b[A\x1b[5~\x1b[", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_viewer_keys(c.bytes), c.commands) << c.bytes;
}

// Each case feeds its reads to one fresh ViewerInput in order, so a number may be split across
// reads, as in "g4" then "2\r" giving 42.
TEST(ViewerKeys, ATickNumberIsTypedAfterGAndTheKeysAroundItStayCommands) {
  using C = ViewerCommand;
  using A = ViewerAction;
  struct Case {
    std::vector<const char*> reads;  // one take() each
    std::vector<A> actions;
    bool still_typing;
  } cases[] = {
      {{"g120\r"}, {{C::kToTick, 120}}, false},
      {{".g5\n,"}, {{C::kStepOn}, {C::kToTick, 5}, {C::kStepBack}}, false},
      {{"g4", "2\r"}, {{C::kToTick, 42}}, false},
      {{"G1\x7f\b7\r"}, {{C::kToTick, 7}}, false},
      {{"g12", "\x1b"}, {}, false},
      {{"g12\x1b[Cq"}, {{C::kLeave}}, false},     // an arrow gives it up whole; q leaves after
      {{"g12q."}, {{C::kStepOn}}, false},          // q gives the number up, and does not leave
      {{"g\r"}, {}, false},                       // no digits: nothing
      {{"g1234567890"}, {}, true},                 // six digits at most
      {{"gx+"}, {}, true},                          // no command while typing
      {{"\x1b[1;5G"}, {}, false},                  // a g-ended sequence is no g
      {{"n p"}, {{C::kNextDestruction}, {C::kPause}, {C::kPreviousDestruction}}, false},
  };
  for (const Case& c : cases) {
    ViewerInput input;
    std::vector<A> actions;
    for (const char* read : c.reads) {
      for (const A& action : input.take(read)) actions.push_back(action);
    }
    EXPECT_EQ(actions, c.actions) << c.reads[0];
    // Checks whether a number is still being typed after the last read, as in the six-digit and
    // "gx+" cases.
    EXPECT_EQ(input.typing().has_value(), c.still_typing) << c.reads[0];
  }
  ViewerInput input;
  // Digits after the sixth are dropped, so the first six stay.
  input.take("g1234567");
  EXPECT_EQ(input.typing(), "123456");
}

}  // namespace
}  // namespace gearfray::arena
