/*
 * Tests that play_back reproduces a live match's screen output write for write, shows a halted
 * replay as halted, steps and jumps through records as the keys ask, returns the record it left
 * at, and decodes viewer keys. Replays come from play_and_record, which plays a match of three
 * hunters and a sitter on the screen. A ReplayRecorder records that match on every tick.
 */
#include "tools/arena/playback.h"

#include <gtest/gtest.h>

#include "tools/arena/replay_recorder.h"
#include "tools/arena/test_support.h"

namespace gearfray::arena {
namespace {

using testing_support::ScratchDirectory;
using testing_support::scripted_loader;
using testing_support::ScriptedKeys;
using testing_support::ScriptedRobot;
using testing_support::Terminal;

// Three hunting robots from scripted_loader with seeds 11, 12 and 13 and one sitter, so the match
// has shots and bursts to replay.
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
  // Held by pointer because output() captures this; the capture stays valid when Recorded is moved
  // out of play_and_record.
  std::unique_ptr<Screens> live = std::make_unique<Screens>();
  Replay replay;
  int calls = 0;  // the keys the match asked for
};

Recorded play_and_record(int tick_limit, std::deque<std::string> answers = {}) {
  Recorded recorded;
  Match match(hunters(), 2024, tick_limit);
  ReplayRecorder recorder(match, 77, 2024, MatchNumber{1, 2});
  PlaySettings settings{"Match 1 of 2", 77};
  // The recorder sees every tick the match plays, so each record matches a played tick.
  settings.on_tick = [&](const Match& played) { recorder.tick(played); };
  ScriptedKeys keys;
  keys.answers = std::move(answers);
  const bool halted = play_on_screen(match, settings, keys, recorded.live->output()).halted;
  recorded.calls = keys.calls;
  // The replay is told whether play was halted, which later decides the final phase of playback.
  recorded.replay = recorder.finish(match, halted);
  return recorded;
}

TEST(Playback, ShowsEveryFrameAsTheMatchShowedIt) {
  Recorded recorded = play_and_record(400);
  std::size_t bursts = 0;
  for (std::size_t index = 0; index < recorded.replay.record_count(); ++index)
    bursts += recorded.replay.record(index).bursts.size();
  ASSERT_GT(bursts, 0u) << "a match with bursts shows their frames too";

  Screens back;
  ScriptedKeys keys;
  // Playback reads keys as many times as the live match did, then leaves. It should therefore send
  // the same number of writes, hold frames included.
  keys.answers.assign(static_cast<std::size_t>(recorded.calls), "");
  keys.answers.push_back("q");
  play_back(recorded.replay, keys, back.output());
  ASSERT_EQ(back.sent.size(), recorded.live->sent.size());
  // The first frame is sent whole and differs in the keys' line alone.
  for (std::size_t frame = 1; frame < back.sent.size(); ++frame) {
    ASSERT_EQ(back.sent[frame], recorded.live->sent[frame]) << "frame " << frame;
  }
  // Every row but the last, the key line, ends up the same on both terminals.
  for (int row = 1; row < kScreenRows; ++row) {
    EXPECT_EQ(back.terminal.row(row), recorded.live->terminal.row(row)) << row;
  }
  EXPECT_NE(back.terminal.row(kScreenRows).find(kViewerKeys), std::string::npos);
}

TEST(Playback, AHaltedMatchEndsHalted) {
  // Two empty frames at speed 4 and then q halt the live match at tick 8.
  Recorded recorded = play_and_record(1000, {"", "", "q"});
  ASSERT_TRUE(recorded.replay.halted);
  Screens back;
  ScriptedKeys keys;
  // "e" jumps to the last record, where a halted replay shows Halted instead of an outcome.
  keys.answers = {"e", "q"};
  play_back(recorded.replay, keys, back.output());
  EXPECT_NE(back.terminal.screen().find("Halted at tick 8"), std::string::npos) << back.terminal.screen();
}

TEST(Playback, StepsOnAndBackJumpsToTheEndAndTheStart) {
  Recorded recorded = play_and_record(40);
  Screens back;
  ScriptedKeys keys;
  // Traced: the start at tick 0, two steps on to 2, one back to 1, "e" to the outcome, Left to 39,
  // Home to 0, Right to 1, and End to the outcome again.
  keys.answers = {".", ".", ",", "e", "", "\x1b[D", "\x1b[H", "\x1b[C", "\x1b[F", "q"};
  std::vector<std::string> status;
  play_back(recorded.replay, keys, [&](std::string_view text) {
    back.terminal.feed(std::string(text));
    // The status is the text of row 3 after the last '|', without leading spaces; repeated lines
    // are merged below.
    std::string line = back.terminal.row(3);
    line = line.substr(line.rfind('|') + 1);
    status.push_back(line.substr(line.find_first_not_of(' ')));
  });
  auto trimmed = [](std::string text) { return text.erase(text.find_last_not_of(' ') + 1); };
  std::vector<std::string> seen;
  for (const std::string& line : status) {
    if (seen.empty() || seen.back() != trimmed(line)) seen.push_back(trimmed(line));
  }
  const std::string outcome = outcome_line(recorded.replay.scene(recorded.replay.record_count() - 1));
  EXPECT_EQ(seen, (std::vector<std::string>{"Tick 0  speed x4", "Tick 1  paused", "Tick 2  paused",
                                            "Tick 1  paused", outcome, "Tick 39  paused",
                                            "Tick 0  paused", "Tick 1  paused", outcome}));
}

TEST(Playback, LeavesOnQEscOrASignalAndShowsTheRecordItLeftAt) {
  Recorded recorded = play_and_record(40);
  for (const char* leave : {"q", "Q", "\x1b"}) {
    ScriptedKeys keys;
    // "." steps to record 1, the leave key returns it, and the "." after it is never read.
    keys.answers = {".", leave, "."};
    EXPECT_EQ(play_back(recorded.replay, keys, [](std::string_view) {}), 1u) << leave;
  }
  ScriptedKeys keys;
  keys.stop = true;
  // With a stop already requested, play_back returns before any step, at record 0.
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
  // The space in "q Q" is a pause; a lone "\x1b[" at the end yields nothing.
  for (const Case& c : cases) EXPECT_EQ(decode_viewer_keys(c.bytes), c.commands) << c.bytes;
}

}  // namespace
}  // namespace gearfray::arena
