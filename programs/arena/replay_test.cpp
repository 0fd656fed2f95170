/*
 * Tests the replay format end to end: matches are played fast with a ReplayRecorder fed each tick,
 * encoded, decoded and compared scene by scene with what the match itself showed. Hand-built
 * files, from put_number, put_signed, put_text, replay_file, opening and ending, give
 * decode_replay crafted contents to check its bounds, its refusal texts and the memory it takes,
 * and fixture files of older versions are checked through a digest of every record. The
 * ReplayFiles and SessionReplays tests cover how many replays a session keeps, how they are
 * numbered and named, and how a replays path that is not an ordinary folder stops recording but
 * not the match.
 */
#include "replay/replay.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <set>

#include "programs/arena/match_record.h"
#include "programs/arena/play.h"
#include "replay/replay_files.h"
#include "replay/replay_recorder.h"
#include "programs/arena/test_support.h"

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
  explicit FaultingRobot(int fault_at) : fault_at_(fault_at) {}
  // Once the time reaches fault_at it only sets faulted_, so from then on it neither drives nor
  // logs.
  void tick(RobotBody& body) override {
    if (body.time() >= fault_at_) {
      faulted_ = true;
      return;
    }
    // The heading moves 7 degrees a tick, so the faulty robot's recorded heading takes many
    // values, which the headings check below relies on.
    body.drive(body.time() * 7 % 360, 40);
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

// Two seeded hunters sharing the name HUNTER, a robot faulting at tick 300, a GHOST entrant with
// no controller and a load error, and a sitter; later checks use these places, 2 for the fault
// text and 3 for the absent robot.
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
  // The opening scene comes first and one scene follows per tick, so seen[i] pairs with record i.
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
  ASSERT_EQ(replay.record_count(), seen.size());
  // Before the end a scene holds no final scores: compare those at the end.
  // Walked through, and each also reached on its own (from a key).
  ReplayCursor cursor(replay);
  for (std::size_t index = 0; index + 1 < seen.size(); ++index) {
    Scene expected = seen[index];
    // Scores and stats are compared only at the last record, so they are zeroed in the expected
    // scenes before it.
    for (SceneRobot& robot : expected.robots) {
      robot.score = 0;
      robot.stats = {};
    }
    ASSERT_EQ(cursor.index(), index);
    ASSERT_TRUE(same_scene(cursor.scene(), expected)) << "tick record " << index;
    // Every 97th record is also read by random access, not only through the walking cursor.
    if (index % 97 == 0) {
      ASSERT_TRUE(same_scene(replay.scene(index), expected)) << "tick record " << index;
    }
    ASSERT_TRUE(cursor.next());
  }
  EXPECT_FALSE(cursor.next());
  // Seeks back and on, near and far, from one cursor.
  ASSERT_GT(replay.keys.size(), 2u) << "a match of this length keeps keys";
  // Indices in both directions and right next to one another, so the cursor seeks both backwards
  // and forwards from wherever the last seek left it.
  for (std::size_t index : {std::size_t{1500}, std::size_t{3}, std::size_t{1999}, std::size_t{0},
                            std::size_t{1024}, std::size_t{1023}, std::size_t{1025}, std::size_t{511}}) {
    cursor.seek(index);
    Scene expected = seen[index];
    for (SceneRobot& robot : expected.robots) robot.score = 0, robot.stats = {};
    ASSERT_EQ(cursor.index(), index);
    ASSERT_TRUE(same_scene(cursor.scene(), expected)) << "sought record " << index;
  }
  const Scene last = replay.scene(replay.record_count() - 1);
  EXPECT_TRUE(same_scene(last, scene_of(match)));
  EXPECT_EQ(last.robots[2].reason, "division by zero in line 12");
  EXPECT_EQ(last.robots[3].reason, "cannot find GHOST.rac");
  EXPECT_FALSE(last.robots[3].present);
  EXPECT_EQ(outcome_line(last), outcome_line(match));
  // Bursts and hits are there for the frames' effects.
  std::size_t bursts = 0;
  std::size_t hurt = 0;
  for (ReplayCursor at(replay);; ) {
    bursts += at.record().bursts.size();
    hurt += at.record().hurt.size();
    if (!at.next()) break;
  }
  EXPECT_GT(bursts, 0u);
  EXPECT_GT(hurt, 0u);
  // Who fired each shell, and where each robot heads (compared above with
  // the match's own), are really there: the hunters fire, the faulty one turns.
  EXPECT_EQ(replay.rules, kRulesEdition);
  std::set<int> owners;
  std::set<int> powers;
  std::set<int> headings;
  for (std::size_t index = 0; index < replay.record_count(); ++index) {
    const Scene scene = replay.scene(index);
    for (const SceneShell& shell : scene.shells) owners.insert(shell.owner);
    for (const SceneBurst& burst : scene.bursts) owners.insert(burst.owner);
    for (const SceneBurst& burst : scene.bursts) powers.insert(burst.power);
    headings.insert(scene.robots[2].heading);
  }
  // Only the two hunters fire, so places 0 and 1 are the only owners of shells and bursts.
  EXPECT_EQ(owners, (std::set<int>{0, 1}));
  EXPECT_EQ(powers, (std::set<int>{kDefaultFirePower})) << "two-argument fire";
  EXPECT_GT(headings.size(), 10u);
  // Compact: a few bytes a tick.
  EXPECT_LT(bytes.size(), replay.record_count() * 16) << bytes.size() << " bytes";
}

// The packer is kept from replay to replay: each packs as if it were the
// first, whatever was packed before it.
TEST(Replay, EachReplayPacksAsTheFirstDid) {
  // Each call plays a fresh match of `ticks` ticks with no match number and returns its finished
  // replay.
  auto recorded = [](int ticks) {
    Match match(varied_entrants(), 99, ticks);
    ReplayRecorder recorder(match, 7, 99, std::nullopt);
    ScriptedKeys keys;
    play_fast(match, keys, [&](const Match& played) { recorder.tick(played); });
    return recorder.finish(match, false);
  };
  const Replay long_one = recorded(1500);
  const Replay short_one = recorded(40);
  const std::string first = encode_replay(long_one);
  const std::string other = encode_replay(short_one);
  // Encoding the long replay again after the short one must give the same bytes, so nothing
  // carried over from one encoding changes the next.
  EXPECT_EQ(encode_replay(long_one), first);
  ASSERT_TRUE(std::holds_alternative<Replay>(decode_replay(other)));
  EXPECT_EQ(std::get<Replay>(decode_replay(other)).record_count(), short_one.record_count());
}

// The replay keeps the match's rules edition and each burst's power, as
// the world had them: by the second edition's rules every shell is its one.
TEST(Replay, RecordsTheRulesEditionAndEachBurstsPower) {
  // The gun fires with power 1 for its first 20 ticks and with 3 after; the third edition keeps
  // both powers, while the second edition turns every burst into power 2.
  for (int rules : {kRulesEditionThird, kRulesEditionSecond}) {
    std::vector<Entrant> entrants;
    entrants.push_back({"GUN", std::make_unique<ScriptedRobot>([](RobotBody& body) {
                          body.fire(0, 50, body.time() < 20 ? 1 : 3);
                        }), {}});
    entrants.push_back({"SIT", std::make_unique<ScriptedRobot>([](RobotBody&) {}), {}});
    Match match(std::move(entrants), 3, 80, rules);
    ReplayRecorder recorder(match, 1, 2, std::nullopt);
    ScriptedKeys keys;
    play_fast(match, keys, [&](const Match& played) { recorder.tick(played); });
    std::variant<Replay, ReplayProblem> read = decode_replay(encode_replay(recorder.finish(match, false)));
    ASSERT_TRUE(std::holds_alternative<Replay>(read));
    const Replay& replay = std::get<Replay>(read);
    EXPECT_EQ(replay.rules, rules);
    std::set<int> powers;
    for (std::size_t index = 0; index < replay.record_count(); ++index) {
      for (const SceneBurst& burst : replay.scene(index).bursts) powers.insert(burst.power);
    }
    const std::set<int> expected = rules == kRulesEditionThird ? std::set<int>{1, 3} : std::set<int>{2};
    EXPECT_EQ(powers, expected) << rules;
  }
}

// Every member of every record as text, the way the tests of older
// versions compare what they read with what the program that wrote them
// read: FNV-1a of the whole. Version 1 recorded no headings, owners nor
// powers: `full` adds them, for the versions that do.
std::uint64_t digest_of_records(const Replay& replay, bool full = false) {
  // One line per record (tick, every robot's fields, with `full` their headings, then shells,
  // bursts, hurt places and the tick's shot, collision and destroyed flags), hashed whole; any
  // change to a field's text or order changes every digest and fails the fixtures of older
  // versions.
  auto point = [](Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
  std::string all;
  ReplayCursor cursor(replay);
  // The body runs for record 0 before the first next(), then once for each later record, ending
  // when next() finds no more.
  for (bool more = true; more; more = cursor.next()) {
    const Scene scene = cursor.scene();
    const ReplayTick& tick = cursor.record();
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
    if (full) {
      for (const SceneRobot& r : scene.robots) line += " " + std::to_string(r.heading);
    }
    auto shot = [&](Point at, int owner, int power) {
      return " " + point(at) + (full ? "/" + std::to_string(owner) + "/" + std::to_string(power) : "");
    };
    line += "|s";
    for (const SceneShell& shell : scene.shells) line += shot(shell.at, shell.owner, shell.power);
    line += "|b";
    for (const SceneBurst& burst : scene.bursts) line += shot(burst.at, burst.owner, burst.power);
    line += "|h";
    for (int hurt : tick.hurt) line += " " + std::to_string(hurt);
    line += "|" + std::to_string(tick.shot) + std::to_string(tick.collision) + std::to_string(tick.destroyed) + "\n";
    all += line;
  }
  // 64-bit FNV-1a: xor each byte into the hash, then multiply by the FNV prime.
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : all) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

TEST(Replay, OlderVersionsStillPlayAsTheyDid) {
  // version-1.gfr: the match of EveryTickReadsBackAsTheMatchShowedIt as the
  // first version recorded it; version-3.gfr: the same match with a sixth
  // robot that drives on and prints every tick, as version 3 recorded it.
  // Each digest is what that version's reader read.
  struct Fixture {
    const char* file;
    int version;
    std::size_t records;
    std::uint64_t digest;
  } fixtures[] = {
      {"version-1.gfr", 1, 2001, 0x0fe2c49a770d8707ull},
      {"version-3.gfr", 3, 2001, 0x0deed7381c0c77b4ull},
  };
  for (const Fixture& fixture : fixtures) {
    std::variant<Replay, ReplayProblem> read = load_replay(std::string(GEARFRAY_REPLAY_FIXTURES) + "/" + fixture.file);
    ASSERT_TRUE(std::holds_alternative<Replay>(read)) << std::get<ReplayProblem>(read).text;
    const Replay& replay = std::get<Replay>(read);
    ASSERT_EQ(replay.record_count(), fixture.records) << fixture.file;
    // Version 1 files are digested without the headings, owners and powers they lack; later
    // versions with them.
    EXPECT_EQ(digest_of_records(replay, fixture.version >= 2), fixture.digest) << fixture.file;
    // The defaults are checked only for the first version's file.
    if (fixture.version > 1) continue;
    // What it did not record reads as the defaults.
    EXPECT_EQ(replay.rules, kSecondEdition);
    const Scene scene = replay.scene(replay.record_count() - 1);
    EXPECT_EQ(scene.robots[0].heading, 0);
    ASSERT_FALSE(scene.shells.empty());
    EXPECT_EQ(scene.shells[0].owner, -1);
    EXPECT_EQ(scene.shells[0].power, 1);
  }
}

TEST(Replay, RefusesWhatItCannotReadAndSaysWhy) {
  Match match(varied_entrants(), 5, 50);
  ReplayRecorder recorder(match, 1, 5, std::nullopt);
  ScriptedKeys keys;
  play_fast(match, keys, [&](const Match& played) { recorder.tick(played); });
  // Written as halted, so the good file is also checked to read back halted.
  const std::string good = encode_replay(recorder.finish(match, true));
  ASSERT_TRUE(std::holds_alternative<Replay>(decode_replay(good)));
  EXPECT_TRUE(std::get<Replay>(decode_replay(good)).halted);

  std::string newer = good;
  // replay_file's layout puts the version byte at offset 8, after the 8-byte magic, and the
  // contents' size at offsets 10 to 13, low byte first; these copies change the version, one byte
  // of the packed data, or the declared size.
  newer[8] = 5;
  std::string older = good;
  older[8] = 0;
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x55;
  std::string longer = good;
  longer[10] = static_cast<char>(longer[10] + 1);  // the contents' size
  struct Case {
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"", "it is not a replay"},
      {"hello world, not a replay at all", "it is not a replay"},
      {newer, "it is a replay of version 5, and this program reads versions 1 to 4 (a newer program made it)"},
      {older, "it is a replay of version 0, and this program reads versions 1 to 4"},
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

// The writer is used directly: an opening record, then a record whose hurt list names each robot
// more than once; it must read back in the same order with every repeat.
TEST(Replay, ARobotHurtManyTimesInOneTickReadsBack) {
  // Two shells bursting by both robots in one tick name each robot twice.
  Replay opening;
  opening.entrants = {{"A", true, {}}, {"B", true, {}}};
  ReplayWriter writer(opening);
  ReplayTick tick;
  tick.robots.resize(2);
  writer.add(tick);
  tick.tick = 1;
  tick.hurt = {0, 1, 0, 1, 1};
  writer.add(tick);
  std::variant<Replay, ReplayProblem> read = decode_replay(encode_replay(writer.finish(false, {0, 0}, {{}, {}})));
  ASSERT_TRUE(std::holds_alternative<Replay>(read)) << std::get<ReplayProblem>(read).text;
  EXPECT_EQ(std::get<Replay>(read).record(1).hurt, tick.hurt);
}

// 10000 ticks give 10001 records, the opening one included; fewer than 200 changes and under 4096
// bytes held mean the idle ticks cost almost nothing, and record 7777 must still be reached by
// random access.
TEST(Replay, AMatchInWhichNothingHappensCostsItsCountAlone) {
  // Five robots that never move, for the whole match: a replay the size of
  // a few records, whatever the ticks. (By the second edition's rules, in
  // which a quiet match runs to its limit.)
  std::vector<Entrant> entrants;
  for (int place = 0; place < 5; ++place)
    entrants.push_back({"IDLE", std::make_unique<ScriptedRobot>([](RobotBody&) {}), {}});
  Match match(std::move(entrants), 11, 10000, kRulesEditionSecond);
  ReplayRecorder recorder(match, 1, 11, std::nullopt);
  ScriptedKeys keys;
  play_fast(match, keys, [&](const Match& played) { recorder.tick(played); });
  const Replay replay = recorder.finish(match, false);
  ASSERT_EQ(replay.record_count(), 10001u);
  EXPECT_LT(replay.changes.size(), 200u);
  EXPECT_LT(replay.held_bytes(), 4096u);
  EXPECT_EQ(replay.scene(7777).tick, 7777);
  EXPECT_TRUE(same_scene(replay.scene(10000), scene_of(match)));
  const std::variant<Replay, ReplayProblem> read = decode_replay(encode_replay(replay));
  ASSERT_TRUE(std::holds_alternative<Replay>(read)) << std::get<ReplayProblem>(read).text;
  EXPECT_TRUE(same_scene(std::get<Replay>(read).scene(10000), scene_of(match)));
}

// Prints the tick every tick, drives on at `speed` towards `heading`, and
// is stopped by a fault at tick `fault_at` (never when negative).
class PrintingRobot : public RobotController {
 public:
  PrintingRobot(int heading, int speed, int fault_at = -1) : heading_(heading), speed_(speed), fault_at_(fault_at) {}
  void tick(RobotBody& body) override {
    if (body.time() == fault_at_) {
      faulted_ = true;
      return;
    }
    if (speed_ > 0) body.drive(heading_, speed_);
    log_.push_back({body.time(), body.time() * 3});
  }
  ProgramState state() const override { return faulted_ ? ProgramState::kFaulted : ProgramState::kRunning; }
  std::string fault() const override { return faulted_ ? "stack overflow in line 7" : ""; }
  std::vector<PrintedValue> log() const override { return log_; }

 private:
  int heading_;
  int speed_;
  int fault_at_;
  bool faulted_ = false;
  std::vector<PrintedValue> log_;
};

TEST(Replay, TicksThatChangeAsTheOneBeforeCostTheirCountAlone) {
  // Robots that print every tick, one driving slowly across the field, one
  // stopped by a fault halfway: a few bytes for the whole match, not a
  // record a tick, and every tick reads back as the match showed it.
  std::vector<Entrant> entrants;
  for (int place = 0; place < 3; ++place)
    entrants.push_back({"PRINTER", std::make_unique<PrintingRobot>(0, 0), {}});
  entrants.push_back({"DRIVER", std::make_unique<PrintingRobot>(90, 1), {}});
  entrants.push_back({"FAULTY", std::make_unique<PrintingRobot>(0, 0, 5000), {}});
  Match match(std::move(entrants), 11, 10000, kRulesEditionSecond);
  ReplayRecorder recorder(match, 1, 11, std::nullopt);
  std::vector<Scene> seen = {scene_of(match)};
  ScriptedKeys keys;
  play_fast(match, keys, [&](const Match& played) {
    recorder.tick(played);
    seen.push_back(scene_of(played));
  });
  const Replay recorded = recorder.finish(match, false);
  // As above, 10000 ticks give 10001 records.
  ASSERT_EQ(recorded.record_count(), 10001u);
  EXPECT_LT(recorded.changes.size(), 1000u) << "as a record a tick it took some 170,000";
  const std::variant<Replay, ReplayProblem> read = decode_replay(encode_replay(recorded));
  ASSERT_TRUE(std::holds_alternative<Replay>(read)) << std::get<ReplayProblem>(read).text;
  // The recorded replay and its decoded copy are checked alike.
  for (const Replay* replay : {&recorded, &std::get<Replay>(read)}) {
    ReplayCursor cursor(*replay);
    for (std::size_t index = 0; index < seen.size(); ++index) {
      Scene expected = seen[index];
      if (index + 1 < seen.size()) {
        // Scores and stats are zeroed in every expected scene except the last, which holds the
        // final ones.
        for (SceneRobot& robot : expected.robots) robot.score = 0, robot.stats = {};
      }
      ASSERT_TRUE(same_scene(cursor.scene(), expected)) << "tick record " << index;
      // Each also reached on its own, from a key (the ones after the
      // fault hold its text as a place in the records).
      if (index % 613 == 0) ASSERT_TRUE(same_scene(replay->scene(index), expected)) << "sought record " << index;
      cursor.next();
    }
    // The fault at tick 5000 still shows at record 9000, and robot 0's last print is the one
    // logged when the time was 8999, value 3 * 8999 = 26997.
    EXPECT_EQ(replay->scene(9000).robots[4].reason, "stack overflow in line 7");
    EXPECT_EQ(replay->scene(9000).robots[0].last_printed, (PrintedValue{8999, 3 * 8999}));
  }
}

// Numbers as the replay contents write them.
void put_number(std::string& out, std::uint64_t value) {
  // Unsigned variable-length numbers: seven bits a byte, low bits first, the high bit set while
  // more bytes follow; 300 becomes 0xAC 0x02.
  for (; value >= 0x80; value >>= 7) out += static_cast<char>(value | 0x80);
  out += static_cast<char>(value);
}
void put_signed(std::string& out, std::int64_t value) {
  // Zigzag maps signed to unsigned so small magnitudes stay short: 0 to 0, -1 to 1, 1 to 2, -2 to
  // 3.
  put_number(out, (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
}
void put_text(std::string& out, const std::string& text) {
  // A text is its length as a number, then its bytes.
  put_number(out, text.size());
  out += text;
}
// A file of `version` around `contents`, packed.
std::string replay_file(int version, const std::string& contents, int level = 1) {
  // compressBound gives zlib's largest possible output, and the buffer is cut to the size
  // compress2 reports.
  uLongf size = compressBound(static_cast<uLong>(contents.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(contents.data()),
            static_cast<uLong>(contents.size()), level);
  packed.resize(size);
  std::string file(kReplayMagic, 8);
  file += static_cast<char>(version);
  file += '\0';
  for (int shift = 0; shift < 32; shift += 8) file += static_cast<char>((contents.size() >> shift) & 0xff);
  return file + packed;
}
// The seeds, no match number, (version 3: rules 2) and `robots`, all
// playing but the ones named absent.
std::string opening(int version, int robots, std::vector<int> absent = {}) {
  // Two zero seeds, a zero byte, the rules number only from version 2 on, then the robot count and
  // for each robot a name "R<place>", a byte 1 when playing and 0 when named absent, and an empty
  // text.
  std::string out;
  put_number(out, 0);
  put_number(out, 0);
  out += '\0';
  if (version >= 2) put_number(out, 2);
  put_number(out, static_cast<std::uint64_t>(robots));
  for (int place = 0; place < robots; ++place) {
    put_text(out, "R" + std::to_string(place));
    out += std::find(absent.begin(), absent.end(), place) == absent.end() ? '\1' : '\0';
    put_text(out, "");
  }
  return out;
}
std::string ending(int robots) {
  // A zero byte, then seven zero signed numbers for each robot.
  std::string out(1, '\0');
  for (int i = 0; i < robots * 7; ++i) put_signed(out, 0);
  return out;
}

TEST(Replay, ACraftedReplayTakesMemoryByWhatItHoldsNotByItsTicks) {
  // Version 1, which wrote every robot into every record: 16 robots, each
  // stopped by a fault of 4,096 bytes from the start, for 300,000 ticks.
  // As a copy of every robot in every tick it took 20 GB.
  constexpr int kRobots = 16;
  constexpr std::size_t kTicks = 300000;
  const std::string fault(4096, 'x');
  std::string contents = opening(1, kRobots);
  put_number(contents, kTicks);
  for (std::size_t tick = 0; tick < kTicks; ++tick) {
    // Each robot's fault text is written only in the tick-0 record; later records refer to it, so
    // the file stays under 1 MiB and the decoded replay must hold under 1 MiB too while the middle
    // record still shows the whole text.
    put_signed(contents, tick == 0 ? 0 : 1);
    for (int place = 0; place < kRobots; ++place) {
      contents += static_cast<char>(2 << 2 | (tick == 0 ? 32 : 0));  // faulted; its text first
      contents.append(3, '\0');
      if (tick == 0) put_text(contents, fault);
    }
    contents.append(4, '\0');
  }
  contents += ending(kRobots);
  const std::string file = replay_file(1, contents);
  ASSERT_LT(file.size(), 1u << 20);
  const std::variant<Replay, ReplayProblem> read = decode_replay(file);
  ASSERT_TRUE(std::holds_alternative<Replay>(read)) << std::get<ReplayProblem>(read).text;
  const Replay& replay = std::get<Replay>(read);
  EXPECT_EQ(replay.record_count(), kTicks);
  EXPECT_LT(replay.held_bytes(), std::size_t{1} << 20);
  const Scene middle = replay.scene(kTicks / 2);
  EXPECT_EQ(middle.tick, static_cast<int>(kTicks / 2));
  EXPECT_EQ(middle.robots[kRobots - 1].reason, fault);
}

TEST(Replay, RefusesACraftedReplayBeyondItsBoundsAndSaysWhy) {
  // Version 3's records: a first record (1), a quiet run (0, count), a
  // record with a robot's changes (5, mask, flags ...).
  auto v3 = [](std::uint64_t records, const std::string& changes, std::vector<int> absent = {}) {
    std::string contents = opening(3, 2, absent);
    put_number(contents, records);
    put_number(contents, changes.size());
    return replay_file(3, contents + changes + ending(2));
  };
  // The record count is one past kMaxReplayRecords, laid out as version 1.
  std::string too_many_ticks = opening(1, 2);
  put_number(too_many_ticks, kMaxReplayRecords + 1);
  std::string claims_too_much = replay_file(3, "x");
  // The declared size becomes 0x00ffffff, about 16 MiB, under the cap but far more than one packed
  // byte can give.
  claims_too_much[10] = claims_too_much[11] = claims_too_much[12] = '\xff';
  claims_too_much[13] = '\0';
  std::string claims_beyond_the_cap = claims_too_much;
  // The declared size becomes 0x10000000, 256 MiB, above the 64 MiB cap, so it is refused for its
  // size, not as damaged.
  claims_beyond_the_cap[10] = claims_beyond_the_cap[11] = claims_beyond_the_cap[12] = '\0';
  claims_beyond_the_cap[13] = '\x10';
  struct Case {
    std::string file;
    const char* problem;
  } cases[] = {
      {v3(3, std::string("\1\0\1", 3)), "it is damaged: it ends too early"},
      {v3(3, std::string("\1\0\2\1", 4)), "it is damaged: something follows its last tick"},
      {v3(3, std::string("\1\0\3", 3)), "it is damaged: a quiet run is out of range"},
      {v3(2, std::string("\0\1", 2)), "it is damaged: its first tick is missing"},
      {v3(2, std::string("\1\5\2\1\1\1", 6), {1}), "it is damaged: a tick names a robot that did not play"},
      {v3(2, std::string("\1\5\4\1\1\1", 6)), "it is damaged: a tick names no such robot"},
      {v3(1, std::string("\5\1\2\xe8\2", 5)), "it is damaged: a robot's heading is out of range"},
      {v3(1, std::string("\x81", 1)), "it is damaged: a tick is damaged"},
      {v3(1, std::string("\x09\1\0\0\1\4", 6)), "it is damaged: a shell's power is out of range"},
      {replay_file(1, too_many_ticks), "it is damaged: it holds too many ticks"},
      {claims_too_much, "it is damaged: it claims more than it holds"},
      {claims_beyond_the_cap, "it is too large to play: its contents take 256 MiB, more than the 64 MiB a replay may"},
  };
  // Each crafted file must be refused with exactly its own text.
  for (const Case& c : cases) {
    const std::variant<Replay, ReplayProblem> read = decode_replay(c.file);
    ASSERT_TRUE(std::holds_alternative<ReplayProblem>(read)) << c.problem;
    EXPECT_EQ(std::get<ReplayProblem>(read).text, c.problem);
  }
  // Version 4's repeat runs (0x80, count) come only right after a record
  // that is not the first; version 3 has none.
  auto v4 = [](std::uint64_t records, const std::string& changes) {
    std::string contents = opening(3, 2);
    put_number(contents, records);
    put_number(contents, changes.size());
    return replay_file(4, contents + changes + ending(2));
  };
  const std::string first("\1", 1);
  const std::string moved("\5\1\1\2\2", 5);  // robot 0 moved by 1, 1
  struct RepeatCase {
    std::string file;
    const char* problem;
  } repeats[] = {
      {v4(2, "\x80\1"), "it is damaged: its first tick is missing"},
      {v4(2, first + "\x80\1"), "it is damaged: a repeat run follows no record it may repeat"},
      {v4(4, first + moved + std::string("\0\1\x80\1", 4)), "it is damaged: a repeat run follows no record it may repeat"},
      {v4(4, first + moved + "\x80\1\x80\1"), "it is damaged: a repeat run follows no record it may repeat"},
      {v4(3, first + moved + std::string("\x80\0", 2)), "it is damaged: a repeat run is out of range"},
      {v4(3, first + moved + "\x80\2"), "it is damaged: a repeat run is out of range"},
      {v3(3, first + moved + "\x80\1"), "it is damaged: a tick is damaged"},
  };
  for (const RepeatCase& c : repeats) {
    const std::variant<Replay, ReplayProblem> read = decode_replay(c.file);
    ASSERT_TRUE(std::holds_alternative<ReplayProblem>(read)) << c.problem;
    EXPECT_EQ(std::get<ReplayProblem>(read).text, c.problem);
  }
  // The first record, a move, a repeat run of 3 and the move again: each repeat applies the move
  // once more, so record i has robot 0 at (i, i), as checked at records 2, 4 and 5.
  const std::variant<Replay, ReplayProblem> repeated = decode_replay(v4(6, first + moved + "\x80\3" + moved));
  ASSERT_TRUE(std::holds_alternative<Replay>(repeated)) << std::get<ReplayProblem>(repeated).text;
  for (int index : {2, 4, 5}) {
    const Scene scene = std::get<Replay>(repeated).scene(static_cast<std::size_t>(index));
    EXPECT_EQ(scene.tick, index);
    EXPECT_EQ(scene.robots[0].at.x, index);
    EXPECT_EQ(scene.robots[0].at.y, index);
  }

  // The same records, well formed, read.
  const std::variant<Replay, ReplayProblem> good = decode_replay(v3(4, std::string("\1\0\2", 3) + std::string("\5\1\2\x87\1", 5)));
  ASSERT_TRUE(std::holds_alternative<Replay>(good)) << std::get<ReplayProblem>(good).text;
  EXPECT_EQ(std::get<Replay>(good).scene(1).tick, 1);
  EXPECT_EQ(std::get<Replay>(good).scene(2).robots[0].heading, 0);
  EXPECT_EQ(std::get<Replay>(good).scene(3).robots[0].heading, 135);
  EXPECT_EQ(std::get<Replay>(good).scene(3).tick, 3);

  // The extremes a file of an older version may hold read back from the
  // records they become: a value printed at the lowest tick there is.
  std::string extremes = opening(1, 2);
  put_number(extremes, 2);
  put_signed(extremes, 0);
  for (int place = 0; place < 2; ++place) extremes.append(4, '\0');
  extremes.append(4, '\0');
  // A tick at the largest int and a printed value at the smallest int for both tick and value must
  // survive unchanged into the records they become.
  put_signed(extremes, std::numeric_limits<int>::max());
  extremes += static_cast<char>(16);
  extremes.append(3, '\0');
  put_signed(extremes, std::numeric_limits<int>::min());
  put_signed(extremes, std::numeric_limits<int>::min());
  extremes.append(8, '\0');  // the other robot, and the tick's shells, bursts, hurt and events
  const std::variant<Replay, ReplayProblem> far = decode_replay(replay_file(1, extremes + ending(2)));
  ASSERT_TRUE(std::holds_alternative<Replay>(far)) << std::get<ReplayProblem>(far).text;
  const Scene last = std::get<Replay>(far).scene(1);
  EXPECT_EQ(last.tick, std::numeric_limits<int>::max());
  EXPECT_EQ(last.robots[0].last_printed, (PrintedValue{std::numeric_limits<int>::min(), std::numeric_limits<int>::min()}));
}

TEST(ReplayFiles, HowManyToKeepAndWhichNamesAreReplays) {
  // An unset or empty value gives the default, plain digits a count, "all" no limit; anything
  // else, including other case, signs, spaces, exponents or a number too large, gives the default
  // and a warning quoting the value.
  struct Case {
    const char* value;
    std::optional<std::size_t> kept;
    bool warned;
  } cases[] = {
      {nullptr, kDefaultReplaysKept, false}, {"", kDefaultReplaysKept, false}, {"2000", 2000u, false},
      {"0", 0u, false}, {"all", std::nullopt, false},
      // Values that mean nothing: the default, and a word.
      {"lots", kDefaultReplaysKept, true}, {"ALL", kDefaultReplaysKept, true}, {"-1", kDefaultReplaysKept, true},
      {"1e3", kDefaultReplaysKept, true}, {" 5", kDefaultReplaysKept, true}, {"+3", kDefaultReplaysKept, true},
      {"99999999999999999999999", kDefaultReplaysKept, true},
  };
  for (const Case& c : cases) {
    const ReplaysKept kept = read_replays_kept(c.value);
    const char* shown = c.value ? c.value : "(unset)";
    EXPECT_EQ(kept.kept, c.kept) << shown;
    EXPECT_EQ(!kept.warning.empty(), c.warned) << shown;
    if (c.warned) {
      EXPECT_NE(kept.warning.find(std::string("=") + c.value + " means nothing"), std::string::npos);
    }
  }
  // A replay name is eight digits, or more without a leading zero, fitting 64 bits, a dash, the
  // time part and .gfr; anything else is not a replay and gives nullopt.
  EXPECT_EQ(replay_sequence("00000042-20261216-180405.gfr"), 42u);
  EXPECT_EQ(replay_sequence("100000000-20261216-180405.gfr"), 100000000u);
  EXPECT_EQ(replay_sequence("18446744073709551615-20261216-180405.gfr"), 18446744073709551615u);
  for (const char* other : {"0000042-20261216-180405.gfr", "00000042-20261216-180405.txt",
                            "0000004x-20261216-180405.gfr", "00000042_20261216-180405.gfr", "mine.gfr",
                            "000000042-20261216-180405.gfr", "18446744073709551616-20261216-180405.gfr"}) {
    EXPECT_EQ(replay_sequence(other), std::nullopt) << other;
  }
}

class SessionReplays : public testing::Test {
 protected:
  // A two-robot session of A and B with seed 1234, keeping `kept` replays and taking `now` as the
  // time; the replays folder sits in the fixture's scratch directory.
  RunOutcome fast(std::optional<std::size_t> kept, std::int64_t now = 1797444245) {
    return run({"A", "B"}, scripted_loader(), SeedChoice{1234, true, {}}, false, keys,
               [](std::string_view) {}, nullptr, ReplaySettings{kept, now, {}});
  }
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
  // The first replay in an empty folder gets number 1, and the statistics file names its path.
  RunOutcome outcome = fast(kDefaultReplaysKept);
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
  const Scene last = replay.scene(replay.record_count() - 1);
  EXPECT_EQ(last.robots[0].score, outcome.scores[0]);
  EXPECT_EQ(last.robots[1].score, outcome.scores[1]);
}

TEST_F(SessionReplays, OnlyTheNewestAreKeptAndOtherFilesAreLeftAlone) {
  dir.put("A.rac", "SIT");
  dir.put("B.rac", "SIT");
  std::filesystem::create_directory(dir.path() + "/replays");
  dir.put("replays/keep-me.gfr", "mine");
  dir.put("replays/00000007-20200101-000000.gfr", "an old one");
  // The old replay numbered 7 makes numbering go on from 8; keeping 2 over three matches leaves 9
  // and 10, removes 8 and the old 7, and keep-me.gfr, which is not a replay's name, is left alone.
  for (int match = 0; match < 3; ++match) fast(2, 1797444245 + match);
  EXPECT_EQ(replay_files(), (std::vector<std::string>{"00000009-20261216-180406.gfr",
                                                      "00000010-20261216-180407.gfr", "keep-me.gfr"}));
  // None recorded, or every one kept.
  fast(0);
  EXPECT_EQ(replay_files().size(), 3u);
  EXPECT_EQ(dir.get(kStatsFile).value_or("").find("\"replay\": null") != std::string::npos, true);
  for (int match = 0; match < 3; ++match) fast(std::nullopt);
  EXPECT_EQ(replay_files().size(), 6u);
}

TEST_F(SessionReplays, NumbersGoOnPast99999999AndMatchesOfOneSecondEachHaveTheirOwn) {
  dir.put("A.rac", "SIT");
  dir.put("B.rac", "SIT");
  std::filesystem::create_directory(dir.path() + "/replays");
  dir.put("replays/99999999-20200101-000000.gfr", "an old one");
  std::vector<std::string> named;
  // Numbering goes on past 99999999 into nine digits, and with the same time for every match the
  // numbers alone keep the names apart.
  for (int match = 0; match < 3; ++match) {
    named.push_back(fast(2).replay);
    const std::string stats = dir.get(kStatsFile).value_or("");
    EXPECT_NE(stats.find("\"replay\": \"" + named.back() + "\""), std::string::npos) << stats;
  }
  EXPECT_EQ(named, (std::vector<std::string>{"replays/100000000-20261216-180405.gfr",
                                             "replays/100000001-20261216-180405.gfr",
                                             "replays/100000002-20261216-180405.gfr"}));
  EXPECT_EQ(replay_files(), (std::vector<std::string>{"100000001-20261216-180405.gfr",
                                                      "100000002-20261216-180405.gfr"}));
}

TEST_F(SessionReplays, AReplaysThatIsNoOrdinaryFolderIsNotUsed) {
  dir.put("A.rac", "SIT");
  dir.put("B.rac", "SIT");
  std::filesystem::create_directory(dir.path() + "/elsewhere");
  dir.put("elsewhere/00000001-20200101-000000.gfr", "someone's");
  struct Case {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a link", [&] { std::filesystem::create_directory_symlink(dir.path() + "/elsewhere", dir.path() + "/replays"); }},
      {"a file", [&] { dir.put("replays", "a file"); }},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo((dir.path() + "/replays").c_str(), 0600), 0); }},
  };
  // The score file is removed before each run, so finding it again shows this run played its match
  // even without a replay.
  for (const Case& c : cases) {
    std::filesystem::remove(dir.path() + "/replays");
    c.make();
    std::filesystem::remove(dir.path() + "/" + kScoreFile);
    const RunOutcome outcome = fast(1);
    EXPECT_EQ(outcome.replay, "") << c.what;
    EXPECT_NE(std::find(outcome.report.begin(), outcome.report.end(),
                        std::string("replays is not an ordinary folder (") + c.what + "); no replay is recorded"),
              outcome.report.end())
        << c.what;
    EXPECT_TRUE(dir.get(kScoreFile)) << "the match is played with " << c.what;
    EXPECT_NE(dir.get(kStatsFile).value_or("").find("\"replay\": null"), std::string::npos) << c.what;
  }
  // The folder the link pointed to keeps its one file, unchanged.
  EXPECT_EQ(dir.get("elsewhere/00000001-20200101-000000.gfr"), "someone's");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() + "/elsewhere"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(SessionReplays, AFileThatCannotBeReadIsNamedInTheRefusal) {
  std::variant<Replay, ReplayProblem> read = load_replay("no-such.gfr");
  ASSERT_TRUE(std::holds_alternative<ReplayProblem>(read));
  // A read failure is "cannot read", the path and the system's reason text.
  EXPECT_EQ(std::get<ReplayProblem>(read).text, "cannot read no-such.gfr: No such file or directory");
  // A header naming version 9 is refused with the "cannot play" text and the versions this program
  // reads.
  dir.put("foreign.gfr", std::string("GFREPLAY\x09\x00 from elsewhere", 25));
  read = load_replay("foreign.gfr");
  ASSERT_TRUE(std::holds_alternative<ReplayProblem>(read));
  EXPECT_EQ(std::get<ReplayProblem>(read).text,
            "cannot play foreign.gfr: it is a replay of version 9, and this program reads versions 1 to 4 "
            "(a newer program made it)");
}

}  // namespace
}  // namespace gearfray::arena
