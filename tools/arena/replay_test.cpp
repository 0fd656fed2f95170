/*
 * Tests the replay format and its files. A fully recorded match must read back scene for scene as
 * it was shown live, and a stored version-1 file must still read to the same digest. Damaged or
 * foreign files must be refused with the exact message, repeated hurt places must survive, and the
 * folder must keep only the newest numbered files. The file tests run whole sessions through run()
 * in a scratch directory and inspect the replays folder and statistics file left behind.
 */
#include "tools/arena/replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tools/arena/match_record.h"
#include "tools/arena/play.h"
#include "tools/arena/replay_files.h"
#include "tools/arena/replay_recorder.h"
#include "tools/arena/test_support.h"

namespace gearfray::arena {
namespace {

using testing_support::ScratchDirectory;
using testing_support::scripted_loader;
using testing_support::ScriptedKeys;
using testing_support::ScriptedRobot;

// Drives about, prints the tick now and then, and is stopped by a fault
// at tick `fault_at`.
class FaultingRobot : public RobotController {
 public:
  // From fault_at on it neither drives nor logs, and it reports the fixed fault text.
  explicit FaultingRobot(int fault_at) : fault_at_(fault_at) {}
  void tick(RobotBody& body) override {
    if (body.time() >= fault_at_) {
      faulted_ = true;
      return;
    }
    // The heading turns by 7 degrees each tick, so the recorded headings take many values.
    body.drive(body.time() * 7 % 360, 40);
    // Every 50 ticks it logs tick t as the pair (t, -t), giving last_printed values to compare.
    if (body.time() % 50 == 0) log_.push_back({body.time(), -body.time()});
  }
  ProgramState state() const override { return faulted_ ? ProgramState::kFaulted : ProgramState::kRunning; }
  std::string fault() const override { return faulted_ ? "division by zero in line 12" : ""; }
  std::vector<PrintedValue> log() const override { return log_; }

 private:
  int fault_at_;
  bool faulted_ = false;
  std::vector<PrintedValue> log_;
};

// Five entrants covering each case the format handles: two firing robots at places 0 and 1, one
// that faults, one that failed to load (place 3, no controller, with a problem text), and one that
// does nothing.
std::vector<Entrant> varied_entrants() {
  ScratchDirectory dir;
  dir.put("HUNTER.rac", "HUNT");
  std::vector<Entrant> entrants;
  LoadedRobot hunter = scripted_loader()("HUNTER", 3);
  entrants.push_back({"HUNTER", std::move(hunter.controller), {}});
  LoadedRobot second = scripted_loader()("HUNTER", 4);
  entrants.push_back({"HUNTER", std::move(second.controller), {}});
  entrants.push_back({"FAULTY", std::make_unique<FaultingRobot>(300), {}});
  entrants.push_back({"GHOST", nullptr, "cannot find GHOST.rac"});
  entrants.push_back({"SITTER", std::make_unique<ScriptedRobot>([](RobotBody&) {}), {}});
  return entrants;
}

TEST(Replay, EveryTickReadsBackAsTheMatchShowedIt) {
  Match match(varied_entrants(), 99, 2000);
  ReplayRecorder recorder(match, 7, 99, MatchNumber{2, 5});
  // The scene before play comes first, then one per tick, matching the recorder's records one for
  // one.
  std::vector<Scene> seen = {scene_of(match)};
  ScriptedKeys keys;
  play_fast(match, keys, [&](const Match& played) {
    recorder.tick(played);
    seen.push_back(scene_of(played));
  });
  const std::string bytes = encode_replay(recorder.finish(match, false));
  std::variant<Replay, ReplayProblem> read = decode_replay(bytes);
  ASSERT_TRUE(std::holds_alternative<Replay>(read)) << std::get<ReplayProblem>(read).text;
  const Replay& replay = std::get<Replay>(read);
  EXPECT_EQ(replay.base_seed, 7u);
  EXPECT_EQ(replay.match_seed, 99u);
  ASSERT_TRUE(replay.number);
  EXPECT_EQ(replay.number->number, 2);
  EXPECT_EQ(replay.number->total, 5);
  EXPECT_FALSE(replay.halted);
  ASSERT_EQ(replay.ticks.size(), seen.size());
  // Before the end a scene holds no final scores: compare those at the end.
  for (std::size_t index = 0; index + 1 < seen.size(); ++index) {
    Scene expected = seen[index];
    for (SceneRobot& robot : expected.robots) {
      robot.score = 0;
      robot.stats = {};
    }
    ASSERT_TRUE(same_scene(replay.scene(index), expected)) << "tick record " << index;
  }
  const Scene last = replay.scene(replay.ticks.size() - 1);
  EXPECT_TRUE(same_scene(last, scene_of(match)));
  // Place 2 faults during play, so its reason at the end is the fault text; place 3 never loaded,
  // so its reason is the load problem.
  EXPECT_EQ(last.robots[2].reason, "division by zero in line 12");
  EXPECT_EQ(last.robots[3].reason, "cannot find GHOST.rac");
  EXPECT_FALSE(last.robots[3].present);
  EXPECT_EQ(outcome_line(last), outcome_line(match));
  // Bursts and hits are there for the frames' effects.
  std::size_t bursts = 0;
  std::size_t hurt = 0;
  for (const ReplayTick& tick : replay.ticks) {
    bursts += tick.bursts.size();
    hurt += tick.hurt.size();
  }
  EXPECT_GT(bursts, 0u);
  EXPECT_GT(hurt, 0u);
  // Who fired each shell, and where each robot heads (compared above with
  // the match's own), are really there: the hunters fire, the faulty one turns.
  EXPECT_EQ(replay.rules, kSecondEdition);
  std::set<int> owners;
  std::set<int> headings;
  for (std::size_t index = 0; index < replay.ticks.size(); ++index) {
    const Scene scene = replay.scene(index);
    for (const SceneShell& shell : scene.shells) owners.insert(shell.owner);
    for (const SceneBurst& burst : scene.bursts) owners.insert(burst.owner);
    headings.insert(scene.robots[2].heading);
  }
  // Only places 0 and 1 fire; an unknown owner would add -1 to the set.
  EXPECT_EQ(owners, (std::set<int>{0, 1}));
  EXPECT_GT(headings.size(), 10u);
  // Compact: a few bytes a tick.
  EXPECT_LT(bytes.size(), replay.ticks.size() * 16) << bytes.size() << " bytes";
}

// Every member of every record as text, the way the tests of older
// versions compare what they read with what the program that wrote them
// read: FNV-1a of the whole.
std::uint64_t digest_of_records(const Replay& replay) {
  // Heading, rules, and shell owner and power are left out of the text, so the digest covers only
  // fields that version 1 also stored.
  auto point = [](Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
  std::string all;
  for (std::size_t index = 0; index < replay.ticks.size(); ++index) {
    const Scene scene = replay.scene(index);
    const ReplayTick& tick = replay.ticks[index];
    std::string line = std::to_string(scene.tick);
    for (const SceneRobot& r : scene.robots) {
      line += "|" + r.name + " " + std::to_string(r.present) + " " + point(r.at) + " " + std::to_string(r.damage) +
              " " + std::to_string(r.alive) + " " + std::to_string(r.destroyed_at) + " " + std::to_string(r.moving) +
              " " + std::to_string(static_cast<int>(r.state)) + " " + r.reason + " " +
              (r.last_printed ? std::to_string(r.last_printed->tick) + ":" + std::to_string(r.last_printed->value)
                              : "-") +
              " " + std::to_string(r.score) + " " + std::to_string(r.stats.shells_fired) + " " +
              std::to_string(r.stats.hits) + " " + std::to_string(r.stats.damage_dealt) + " " +
              std::to_string(r.stats.damage_taken) + " " + std::to_string(r.stats.robots_destroyed) + " " +
              std::to_string(r.stats.ticks_survived);
    }
    line += "|s";
    for (const SceneShell& shell : scene.shells) line += " " + point(shell.at);
    line += "|b";
    for (const SceneBurst& burst : scene.bursts) line += " " + point(burst.at);
    line += "|h";
    // Hurt places come from the tick itself, because Scene does not carry them.
    for (int hurt : tick.hurt) line += " " + std::to_string(hurt);
    line += "|" + std::to_string(tick.shot) + std::to_string(tick.collision) + std::to_string(tick.destroyed) + "\n";
    all += line;
  }
  // The 64-bit FNV-1a offset basis and prime.
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : all) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

TEST(Replay, OlderVersionsStillPlayAsTheyDid) {
  // version-1.gfr: the match of EveryTickReadsBackAsTheMatchShowedIt as the
  // first version recorded it; the digest is what that version's reader read.
  struct Fixture {
    const char* file;
    std::size_t records;
    std::uint64_t digest;
  } fixtures[] = {
      {"version-1.gfr", 2001, 0x0fe2c49a770d8707ull},
  };
  // records is the expected number of tick records and digest the expected digest of them.
  for (const Fixture& fixture : fixtures) {
    std::variant<Replay, ReplayProblem> read = load_replay(std::string(GEARFRAY_REPLAY_FIXTURES) + "/" + fixture.file);
    ASSERT_TRUE(std::holds_alternative<Replay>(read)) << std::get<ReplayProblem>(read).text;
    const Replay& replay = std::get<Replay>(read);
    ASSERT_EQ(replay.ticks.size(), fixture.records) << fixture.file;
    EXPECT_EQ(digest_of_records(replay), fixture.digest) << fixture.file;
    // What it did not record reads as the defaults.
    EXPECT_EQ(replay.rules, kSecondEdition);
    const Scene scene = replay.scene(replay.ticks.size() - 1);
    EXPECT_EQ(scene.robots[0].heading, 0);
    ASSERT_FALSE(scene.shells.empty());
    // Version 1 stored no owner or power, so the defaults read back.
    EXPECT_EQ(scene.shells[0].owner, -1);
    EXPECT_EQ(scene.shells[0].power, 1);
  }
}

TEST(Replay, RefusesWhatItCannotReadAndSaysWhy) {
  // A short match, halted at the end, gives a valid file to damage in several ways.
  Match match(varied_entrants(), 5, 50);
  ReplayRecorder recorder(match, 1, 5, std::nullopt);
  ScriptedKeys keys;
  play_fast(match, keys, [&](const Match& played) { recorder.tick(played); });
  const std::string good = encode_replay(recorder.finish(match, true));
  ASSERT_TRUE(std::holds_alternative<Replay>(decode_replay(good)));
  EXPECT_TRUE(std::get<Replay>(decode_replay(good)).halted);

  std::string newer = good;
  // Byte 8 is the version's low byte: 3 is one past the newest readable version and 0 one below
  // the oldest.
  newer[8] = 3;
  std::string older = good;
  older[8] = 0;
  std::string flipped = good;
  // A flipped middle byte lands in the compressed stream, which zlib rejects.
  flipped[good.size() / 2] ^= 0x55;
  std::string longer = good;
  longer[10] = static_cast<char>(longer[10] + 1);  // the contents' size
  // Twelve bytes pass the version check but not the 14-byte header, and dropping three trailing
  // bytes truncates the stream.
  struct Case {
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"", "it is not a replay"},
      {"hello world, not a replay at all", "it is not a replay"},
      {newer, "it is a replay of version 3, and this program reads versions 1 to 2 (a newer program made it)"},
      {older, "it is a replay of version 0, and this program reads versions 1 to 2"},
      {good.substr(0, 12), "it is damaged: it ends too early"},
      {good.substr(0, good.size() - 3), "it is damaged: its contents do not unpack"},
      {flipped, "it is damaged: its contents do not unpack"},
      {longer, "it is damaged: its contents do not unpack"},
  };
  for (const Case& c : cases) {
    std::variant<Replay, ReplayProblem> read = decode_replay(c.bytes);
    ASSERT_TRUE(std::holds_alternative<ReplayProblem>(read)) << c.problem;
    EXPECT_EQ(std::get<ReplayProblem>(read).text, c.problem);
  }
}

TEST(Replay, ARobotHurtManyTimesInOneTickReadsBack) {
  // Two shells bursting by both robots in one tick name each robot twice.
  Replay replay;
  // A minimal hand-built replay: two present robots and two tick records, since decoding refuses
  // an empty list of entrants or ticks.
  replay.entrants = {{"A", true, {}}, {"B", true, {}}};
  replay.ticks.resize(2);
  replay.ticks[1].tick = 1;
  for (ReplayTick& tick : replay.ticks) tick.robots.resize(2);
  // Places repeat here; encoding keeps the list as given, so it reads back with the repeats, in
  // order.
  replay.ticks[1].hurt = {0, 1, 0, 1, 1};
  replay.scores = {0, 0};
  replay.stats.resize(2);
  std::variant<Replay, ReplayProblem> read = decode_replay(encode_replay(replay));
  ASSERT_TRUE(std::holds_alternative<Replay>(read)) << std::get<ReplayProblem>(read).text;
  EXPECT_EQ(std::get<Replay>(read).ticks[1].hurt, replay.ticks[1].hurt);
}

TEST(ReplayFiles, HowManyToKeepAndWhichNamesAreReplays) {
  EXPECT_EQ(replays_kept(nullptr), kDefaultReplaysKept);
  EXPECT_EQ(replays_kept(""), kDefaultReplaysKept);
  EXPECT_EQ(replays_kept("2000"), 2000u);
  EXPECT_EQ(replays_kept("0"), 0u);
  EXPECT_EQ(replays_kept("all"), std::nullopt);
  // Text that is not a number falls back to the default.
  EXPECT_EQ(replays_kept("lots"), kDefaultReplaysKept);
  EXPECT_EQ(replay_sequence("00000042-20261216-180405.gfr"), 42u);
  // Too few digits, a wrong extension, a non-digit, a wrong separator and a short name each fail.
  for (const char* other : {"0000042-20261216-180405.gfr", "00000042-20261216-180405.txt",
                            "0000004x-20261216-180405.gfr", "00000042_20261216-180405.gfr", "mine.gfr"}) {
    EXPECT_EQ(replay_sequence(other), std::nullopt) << other;
  }
}

class SessionReplays : public testing::Test {
 protected:
  // Runs one session of robots A and B with base seed 1234, the given keep setting and the given
  // clock value.
  RunOutcome fast(std::optional<std::size_t> kept, std::int64_t now = 1797444245) {
    return run({"A", "B"}, scripted_loader(), SeedChoice{1234, true, {}}, false, keys,
               [](std::string_view) {}, nullptr, ReplaySettings{kept, now});
  }
  // Lists the replays folder sorted by name, including files that are not replays.
  std::vector<std::string> replay_files() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() + "/replays"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  ScratchDirectory dir;
  ScriptedKeys keys;
};

TEST_F(SessionReplays, EveryMatchIsRecordedAndNamedInTheStatistics) {
  dir.put("A.rac", "HUNT");
  dir.put("B.rac", "SIT");
  dir.put("message.dat", "1 3");
  RunOutcome outcome = fast(kDefaultReplaysKept);
  // The first replay in an empty folder gets sequence 1.
  EXPECT_EQ(outcome.replay, "replays/00000001-20261216-180405.gfr");
  const std::string stats = dir.get(kStatsFile).value_or("");
  EXPECT_NE(stats.find("\"replay\": \"replays/00000001-20261216-180405.gfr\""), std::string::npos) << stats;
  std::variant<Replay, ReplayProblem> read = load_replay(outcome.replay);
  ASSERT_TRUE(std::holds_alternative<Replay>(read)) << std::get<ReplayProblem>(read).text;
  const Replay& replay = std::get<Replay>(read);
  EXPECT_EQ(replay.base_seed, 1234u);
  EXPECT_EQ(replay.scores, outcome.scores);
  ASSERT_EQ(replay.entrants.size(), 2u);
  EXPECT_EQ(replay.entrants[0].name, "A");
  EXPECT_EQ(replay.ticks.back().tick, std::get<Replay>(read).scene(replay.ticks.size() - 1).tick);
}

TEST_F(SessionReplays, OnlyTheNewestAreKeptAndOtherFilesAreLeftAlone) {
  dir.put("A.rac", "SIT");
  dir.put("B.rac", "SIT");
  std::filesystem::create_directory(dir.path() + "/replays");
  // One file that does not match the name pattern, and an existing replay with sequence 7 that the
  // new ones are numbered after.
  dir.put("replays/keep-me.gfr", "mine");
  dir.put("replays/00000007-20200101-000000.gfr", "an old one");
  // The three matches write 8, 9 and 10. Keeping two removes 7 and then 8, one per match, while
  // keep-me.gfr is never counted.
  for (int match = 0; match < 3; ++match) fast(2, 1797444245 + match);
  EXPECT_EQ(replay_files(), (std::vector<std::string>{"00000009-20261216-180406.gfr",
                                                      "00000010-20261216-180407.gfr", "keep-me.gfr"}));
  // None recorded, or every one kept.
  fast(0);
  EXPECT_EQ(replay_files().size(), 3u);
  // With nothing recorded, the statistics name no replay.
  EXPECT_EQ(dir.get(kStatsFile).value_or("").find("\"replay\": null") != std::string::npos, true);
  // Keeping all adds three files to the three already there.
  for (int match = 0; match < 3; ++match) fast(std::nullopt);
  EXPECT_EQ(replay_files().size(), 6u);
}

TEST_F(SessionReplays, AFileThatCannotBeReadIsNamedInTheRefusal) {
  std::variant<Replay, ReplayProblem> read = load_replay("no-such.gfr");
  ASSERT_TRUE(std::holds_alternative<ReplayProblem>(read));
  EXPECT_EQ(std::get<ReplayProblem>(read).text, "cannot read no-such.gfr: No such file or directory");
  // The length is given explicitly because the version bytes include a zero byte; version 9 is
  // refused before the header's size is looked at.
  dir.put("foreign.gfr", std::string("GFREPLAY\x09\x00 from elsewhere", 25));
  read = load_replay("foreign.gfr");
  ASSERT_TRUE(std::holds_alternative<ReplayProblem>(read));
  EXPECT_EQ(std::get<ReplayProblem>(read).text,
            "cannot play foreign.gfr: it is a replay of version 9, and this program reads versions 1 to 2 "
            "(a newer program made it)");
}

}  // namespace
}  // namespace gearfray::arena
