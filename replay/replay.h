// A recorded match: what its screen needs at every tick, so that it plays
// back as it was shown, whatever became of the robots' files since. The
// file format (version kReplayVersion) is described in docs/replay-format.md.
//
// A replay holds its tick records as changes: a record costs what changed
// in its tick (a tick in which nothing moved costs nothing but its count),
// so its memory grows with what happened in the match, not with its ticks
// times its robots. A ReplayCursor rebuilds the records one after another
// or from the nearest of a few kept states (keys), so a scene of any tick
// is at hand without the whole match in memory.
#ifndef GEARFRAY_REPLAY_REPLAY_H
#define GEARFRAY_REPLAY_REPLAY_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "world/match.h"
#include "files/exchange.h"
#include "replay/scene.h"

namespace gearfray::arena {

using files::MatchNumber;

inline constexpr int kReplayVersion = 4;
// The oldest version this program still reads.
inline constexpr int kOldestReplayVersion = 1;
inline constexpr char kReplayMagic[] = "GFREPLAY";  // the first 8 bytes
// What a replay may take unpacked; a file that holds more is refused.
inline constexpr std::size_t kMaxReplayContents = std::size_t{64} << 20;
// At most this many tick records (a match of the second edition ends by
// tick 10,000).
inline constexpr std::size_t kMaxReplayRecords = 1000000;

// One robot at one tick.
struct ReplayRobot {
  Point at;
  int heading = 0;
  int damage = 0;
  bool alive = false;
  int destroyed_at = -1;
  bool moving = false;
  ProgramState state = ProgramState::kRunning;
  std::optional<PrintedValue> last_printed;
  // Once its program was stopped by a fault: the text, held by the replay
  // (or, while recording, by whoever gives the record).
  std::string_view fault;
};

// The field at the end of one tick (the first: before the first tick), and
// what happened in it, for the frames' bursts, flashes and sounds.
struct ReplayTick {
  int tick = 0;
  std::vector<ReplayRobot> robots;  // one per entrant; absent ones stay default
  std::vector<SceneShell> shells;
  std::vector<SceneBurst> bursts;
  std::vector<int> hurt;  // command-line places that took damage
  bool shot = false;
  bool collision = false;
  bool destroyed = false;
};

struct ReplayEntrant {
  std::string name;
  bool present = false;
  std::string problem;  // why it could not be loaded
};

// A state the records can be rebuilt from: the one before record `record`,
// whose changes begin at byte `offset`. Fault texts are kept as places in
// the changes, so that a key costs no copy of them.
struct ReplayKey {
  std::size_t record = 0;
  std::size_t offset = 0;
  ReplayTick state;  // no effects; robots' faults empty
  std::vector<std::pair<std::size_t, std::size_t>> faults;  // offset and size of each robot's text
};

struct Replay {
  std::uint64_t base_seed = 0;   // as the panel shows it
  std::uint64_t match_seed = 0;  // the match's own, from the base and the number
  std::optional<MatchNumber> number;
  int rules = kSecondEdition;  // the world's rules edition it was played under
  std::vector<ReplayEntrant> entrants;
  bool halted = false;
  std::vector<int> scores;        // at the end, one per entrant
  std::vector<RobotStats> stats;  // at the end, one per entrant

  // The records, at least the one before play (see docs/replay-format.md,
  // "Records"); made by a ReplayWriter, read through a ReplayCursor.
  std::string changes;
  std::size_t records = 0;
  std::vector<ReplayKey> keys;

  std::size_t record_count() const { return records; }
  // Record `index` (the last for one beyond), its fault texts held by
  // this replay.
  ReplayTick record(std::size_t index) const;
  // The screen's view of record `index`; the scores and statistics are
  // the final ones at the last record, none before.
  Scene scene(std::size_t index) const;
  // The memory it holds, in bytes, about.
  std::size_t held_bytes() const;
};

// Walks the records of a replay, which must outlive it: on one at a time
// costs what that record changed; a seek goes from the nearest key.
class ReplayCursor {
 public:
  // At record 0. `version` is that of the format the records are in:
  // version 3's hold no repeat run.
  explicit ReplayCursor(const Replay& replay, int version = kReplayVersion);
  std::size_t index() const { return read_ == 0 ? 0 : read_ - 1; }
  const ReplayTick& record() const { return now_; }
  // On to the next record; false (and staying) at the last.
  bool next();
  // To record `index` (the last for one beyond).
  void seek(std::size_t index);
  Scene scene() const;
  // The command-line places (a bit each) whose fault text the record set.
  std::uint64_t faults_changed() const { return faults_changed_; }
  // At the last record with every change read.
  bool at_end() const;

 private:
  void read_unit();
  // Reads the record unit at `at` into now_; where it ends.
  std::size_t read_record(std::size_t at, bool first);
  void restore(const ReplayKey& key);

  const Replay* replay_;
  int version_;
  std::size_t read_ = 0;  // records read: the one shown is read_ - 1
  std::size_t offset_ = 0;
  std::uint64_t quiet_left_ = 0;  // records of a quiet run still to come
  std::uint64_t repeats_left_ = 0;  // records of a repeat run still to come
  std::size_t repeated_ = 0;        // where the record a repeat run repeats is
  bool may_repeat_ = false;         // the unit read last is a record a run may repeat
  std::uint64_t faults_changed_ = 0;
  ReplayTick now_;
};

// Makes a replay record by record: from a match as it is played (the
// recorder) or from a file of an older version.
class ReplayWriter {
 public:
  // `replay`'s seeds, number, rules and entrants; it holds no record yet.
  explicit ReplayWriter(Replay replay);
  // Adds the next record. Fault texts are compared with the record
  // before only for the command-line places whose bit is set in
  // `faults_may_differ` (a text is long, and changes once at most).
  void add(const ReplayTick& record, std::uint64_t faults_may_differ = ~std::uint64_t{0});
  std::size_t records() const { return replay_.records; }
  std::size_t bytes() const { return used_; }
  // The replay with its end: the scores, statistics and whether halted.
  Replay finish(bool halted, std::vector<int> scores, std::vector<RobotStats> stats);

 private:
  void flush_runs();
  bool key_due() const;
  void keep_key();

  Replay replay_;
  std::size_t used_ = 0;             // the bytes of replay_.changes written; the rest is room
  ReplayTick last_;                  // the record before, faults in last_faults_
  std::vector<std::string> last_faults_;
  std::vector<std::pair<std::size_t, std::size_t>> fault_places_;  // in replay_.changes
  std::uint64_t quiet_ = 0;          // quiet records not yet written
  std::uint64_t repeats_ = 0;        // records not yet written that repeat the last one written
  std::size_t repeatable_at_ = 0;    // the last record written, which the next may repeat;
  std::size_t repeatable_size_ = 0;  // 0 when none may
};

std::string encode_replay(const Replay& replay);

// Why a file cannot be played back, in words for the player.
struct ReplayProblem {
  std::string text;
};
// The replay in `bytes`, or what is wrong with it: not a replay, a version
// this program cannot read (naming both), too large, or damaged. Its memory
// is bounded by kMaxReplayContents whatever the file says.
std::variant<Replay, ReplayProblem> decode_replay(std::string_view bytes);

}  // namespace gearfray::arena

#endif
