/*
 * Turns a match replay into a packed file and back, and walks its records. ReplayWriter takes one
 * tick at a time and compares it with the state it last wrote. It appends to the replay's changes
 * string only what differs, folds unchanged ticks into quiet runs and byte-identical records into
 * repeat runs, and now and then keeps a key: a full state and its offset. ReplayCursor reads those
 * bytes in the same order, applies each record's differences to the state it holds, and uses the
 * keys to seek. decode_replay unpacks a file and rebuilds it through a writer, so every version
 * read ends in the same in-memory form; reading errors are thrown as Damaged and returned as a
 * ReplayProblem.
 */
#include "replay/replay.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace gearfray::arena {
namespace {

// The header is 8 bytes of magic, a 2-byte version and a 4-byte contents size, both little-endian:
// 14 bytes in all.
constexpr std::size_t kMagicSize = 8;
constexpr std::size_t kHeaderSize = kMagicSize + 2 + 4;
// zlib packs at most about 1032 to 1: contents that claim more than their
// packed bytes could hold are damaged, and are refused before any memory
// is taken for them.
constexpr std::uint64_t kMostUnpackedPerPacked = 1040;
// zlib's fastest levels: the records repeat much, which its thorough
// levels search at great length for a few bytes (a tenth of a match's time).
constexpr int kPackingLevel = 3;
// Upper bounds that readers enforce and writers clamp to; 16 robots fit easily in the 64-bit
// change mask.
constexpr std::uint64_t kMaxEntrants = 16;
constexpr std::uint64_t kMaxText = 4096;
constexpr std::uint64_t kMaxShells = 256;
// Shell and burst power lies in 1 to 3; a power of 0 is refused on reading.
constexpr int kMaxPower = 3;
constexpr std::uint64_t kMaxRules = 1000;
// Headings are kept in 0 to 359.
constexpr int kFullTurn = 360;
// A key every so many records or bytes of changes, whichever comes first:
// a seek rebuilds at most that much.
constexpr std::size_t kKeyRecords = 512;
constexpr std::size_t kKeyBytes = 8192;
// The first size of the changes string; the writer's used_ counts the real contents within it.
constexpr std::size_t kFirstRoom = 16384;

// --- Version 4's records (docs/replay-format.md, "Records") ---
// A unit's first byte: 0 a quiet run, 0x80 (version 4) a repeat run, else
// a record with these parts.
constexpr std::uint8_t kQuietRun = 0;
constexpr std::uint8_t kRepeatRun = 0x80;
// Bits of a record's first byte. Bit 0 is always set, which keeps a record apart from a quiet run
// (0), and bit 7 is never set, which keeps it apart from a repeat run (0x80); each other bit says
// that one optional part follows, in bit order.
enum UnitFlag : std::uint8_t {
  kRecord = 1,
  kTickStep = 2,
  kRobotChanges = 4,
  kShellsFollow = 8,
  kBurstsFollow = 16,
  kHurtFollows = 32,
  kEventsFollow = 64,
};
// A robot's changes.
enum ChangeFlag : std::uint8_t {
  // A robot's flag byte needs at least one bit and never bit 7; its parts follow in bit order.
  kPlace = 1,
  kNewHeading = 2,
  kNewDamage = 4,
  kStatus = 8,  // a byte follows: bit 0 alive, bit 1 moving, bits 2-3 the state
  kNewPrint = 16,
  kNewFault = 32,
  kNewDestroyedAt = 64,
};
// A tick's events byte; values above 7 are refused.
enum TickFlag : std::uint8_t { kShot = 1, kCollision = 2, kDestroyedAny = 4 };

// --- Versions 1 and 2: every robot in every record ---
enum OldRobotFlag : std::uint8_t {
  // The byte each present robot gets in every old tick; state values above 2 are refused, and so
  // is the heading bit in version 1.
  kAlive = 1,
  kMoving = 2,
  kStateShift = 2,  // two bits: the ProgramState
  kStateMask = 3 << kStateShift,
  kPrinted = 16,    // a new last printed value follows
  kFault = 32,      // the fault text follows
  kDestroyed = 64,  // the tick it was destroyed in follows
  kHeading = 128,   // version 2: its heading follows
};

// Writes at `used` in `out`, which it grows ahead (by doubling): the bytes
// of `out` past `used` are room, not contents. So a number takes one check
// of room, not one a byte, and a record costs what its bytes cost.
class Writer {
 public:
  // Both are held by reference, so the caller's string and count see every write.
  Writer(std::string& out, std::size_t& used) : out_(out), used_(used) {}
  void byte(std::uint8_t value) {
    make_room(1);
    out_[used_++] = static_cast<char>(value);
  }
  // Seven bits a byte, low bits first, with the top bit set while more follow; a 64-bit value
  // takes at most 10 bytes, the room asked for. Example: 300 is written as 0xAC 0x02.
  [[gnu::always_inline]] void number(std::uint64_t value) {
    make_room(10);
    char* const start = out_.data() + used_;
    char* at = start;
    for (; value >= 0x80; value >>= 7) *at++ = static_cast<char>(value | 0x80);
    *at++ = static_cast<char>(value);
    used_ += static_cast<std::size_t>(at - start);
  }
  // Zigzag: 0, -1, 1, -2 become 0, 1, 2, 3, so small values of either sign stay short; -3 becomes
  // 5.
  [[gnu::always_inline]] void signed_number(std::int64_t value) {
    number((static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
  }
  // Where the text's bytes went.
  std::size_t text(std::string_view value) {
    // Longer texts are cut, so what is written always passes the reader's bound.
    const std::size_t size = std::min<std::size_t>(value.size(), kMaxText);
    number(size);
    make_room(size);
    const std::size_t at = used_;
    std::memcpy(out_.data() + at, value.data(), size);
    used_ += size;
    return at;
  }
  void point(Point at) {
    signed_number(at.x);
    signed_number(at.y);
  }
  // Room for `bytes` more past `used`.
  void make_room(std::size_t bytes) {
    if (out_.size() - used_ < bytes) grow(bytes);
  }

 private:
  // Apart, so that the writes around it keep their registers.
  [[gnu::noinline]] void grow(std::size_t bytes) { out_.resize(std::max(out_.size() * 2, used_ + bytes + 64)); }

  std::string& out_;
  std::size_t& used_;
};

// Bytes written in one go.
struct Written {
  std::string bytes;
  std::size_t used = 0;
  Writer writer() { return Writer(bytes, used); }
  // Trims the string to `used`, dropping the room the writer grew past the contents.
  std::string take() && {
    bytes.resize(used);
    return std::move(bytes);
  }
};

// Thrown by the reading steps on malformed input; `what` points at a string literal, which
// decode_replay puts after "it is damaged: ".
struct Damaged {
  const char* what;
};

// Reads from a view at a position and throws Damaged rather than read past the end; each bounded
// read checks its value before handing it back.
class Reader {
 public:
  explicit Reader(std::string_view in, std::size_t at = 0) : in_(in), at_(at) {}
  std::uint8_t byte() {
    if (at_ >= in_.size()) throw Damaged{"it ends too early"};
    return static_cast<std::uint8_t>(in_[at_++]);
  }
  std::uint64_t number() {
    std::uint64_t value = 0;
    // At most ten bytes are read: a number still unfinished after them is refused.
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint8_t next = byte();
      value |= static_cast<std::uint64_t>(next & 0x7f) << shift;
      if ((next & 0x80) == 0) return value;
    }
    throw Damaged{"a number is too long"};
  }
  std::uint64_t number(std::uint64_t most, const char* what) {
    const std::uint64_t value = number();
    if (value > most) throw Damaged{what};
    return value;
  }
  std::int64_t signed_number() {
    const std::uint64_t value = number();
    // Undoes the writer's zigzag: 5 gives 2 ^ -1, which is -3.
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
  }
  int int_number() {
    const std::int64_t value = signed_number();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
      throw Damaged{"a number is out of range"};
    return static_cast<int>(value);
  }
  // A text as a view of the input, which must outlive it.
  std::string_view text() {
    const std::uint64_t size = number(kMaxText, "a text is too long");
    if (in_.size() - at_ < size) throw Damaged{"it ends too early"};
    std::string_view value = in_.substr(at_, size);
    at_ += size;
    return value;
  }
  Point point() {
    Point at;
    at.x = signed_number();
    at.y = signed_number();
    return at;
  }
  std::size_t at() const { return at_; }
  void skip(std::size_t count) {
    if (in_.size() - at_ < count) throw Damaged{"it ends too early"};
    at_ += count;
  }
  bool done() const { return at_ == in_.size(); }

 private:
  std::string_view in_;
  std::size_t at_ = 0;
};

// Positions go as differences modulo 2^64, so that any two read back exactly.
std::int64_t wrapped_difference(std::int64_t now, std::int64_t before) {
  // Example: going from the largest int64 to the smallest is a difference of 1, and adding 1 back
  // wraps to the smallest again.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(before));
}
std::int64_t wrapped_sum(std::int64_t before, std::int64_t difference) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(before) + static_cast<std::uint64_t>(difference));
}

// Changes beyond plus or minus 2^33 are refused first, so the int64 sum cannot overflow; the sum
// must then fit an int.
int summed_int(int before, std::int64_t change) {
  if (change > (std::int64_t{1} << 33) || change < -(std::int64_t{1} << 33)) throw Damaged{"a number is out of range"};
  const std::int64_t sum = static_cast<std::int64_t>(before) + change;
  if (sum < std::numeric_limits<int>::min() || sum > std::numeric_limits<int>::max())
    throw Damaged{"a number is out of range"};
  return static_cast<int>(sum);
}

// Little-endian, low byte first, as get_u32 and decode_replay read them.
void put_u16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xff));
  out.push_back(static_cast<char>(value >> 8));
}
void put_u32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}
// Reads four bytes at `at` with no bounds check: the caller makes sure the whole header is there.
std::uint32_t get_u32(std::string_view in, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return value;
}

// The six statistics go in this fixed order, which read_stats follows.
void write_stats(Writer& out, const RobotStats& stats) {
  for (int value : {stats.shells_fired, stats.hits, stats.damage_dealt, stats.damage_taken,
                    stats.robots_destroyed, stats.ticks_survived}) {
    out.signed_number(value);
  }
}
RobotStats read_stats(Reader& in) {
  RobotStats stats;
  for (int* value : {&stats.shells_fired, &stats.hits, &stats.damage_dealt, &stats.damage_taken,
                     &stats.robots_destroyed, &stats.ticks_survived}) {
    *value = in.int_number();
  }
  return stats;
}

// Bit 0 alive, bit 1 moving, bits 2 and 3 the program state; readers refuse values above 11.
std::uint8_t status_of(const ReplayRobot& robot) {
  return static_cast<std::uint8_t>((robot.alive ? 1 : 0) | (robot.moving ? 2 : 0) |
                                   (static_cast<int>(robot.state) << 2));
}
std::uint8_t events_of(const ReplayTick& tick) {
  return static_cast<std::uint8_t>((tick.shot ? kShot : 0) | (tick.collision ? kCollision : 0) |
                                   (tick.destroyed ? kDestroyedAny : 0));
}
// Bursts, hurt robots and events belong to one tick only. Shells are kept, because a record's
// shell positions are differences from them.
void clear_effects(ReplayTick& tick) {
  tick.bursts.clear();
  tick.hurt.clear();
  tick.shot = tick.collision = tick.destroyed = false;
}
// Brings any heading into 0 to 359, a negative one too: -90 gives 270 and 450 gives 90.
int normal_heading(int heading) { return ((heading % kFullTurn) + kFullTurn) % kFullTurn; }
// Owners go as their place plus one, with 0 meaning none: -1 or a place past the robots is written
// as 0, and place 2 as 3; readers subtract one again.
std::uint64_t owner_number(int owner, std::size_t robots) {
  return owner < 0 || static_cast<std::size_t>(owner) >= robots ? 0 : static_cast<std::uint64_t>(owner) + 1;
}

// --- The parts every version shares: seeds, number, robots; the end ---

void write_opening(Writer& out, const Replay& replay, std::size_t count) {
  out.number(replay.base_seed);
  out.number(replay.match_seed);
  out.byte(replay.number ? 1 : 0);
  if (replay.number) {
    out.signed_number(replay.number->number);
    out.signed_number(replay.number->total);
  }
  // Clamped into the range that read_opening accepts.
  out.number(static_cast<std::uint64_t>(std::clamp<int>(replay.rules, 0, kMaxRules)));
  out.number(count);
  for (std::size_t place = 0; place < count; ++place) {
    const ReplayEntrant& entrant = replay.entrants[place];
    out.text(entrant.name);
    out.byte(entrant.present ? 1 : 0);
    out.text(entrant.problem);
  }
}

Replay read_opening(Reader& in, int version) {
  Replay replay;
  replay.base_seed = in.number();
  replay.match_seed = in.number();
  const std::uint8_t has_number = in.byte();
  // A flag byte must be exactly 0 or 1; any other value means damage, here and for each entrant's
  // present byte.
  if (has_number > 1) throw Damaged{"the match number is damaged"};
  if (has_number) replay.number = MatchNumber{in.int_number(), in.int_number()};
  // Version 1 has no rules field and is read as kSecondEdition.
  replay.rules = version >= 2 ? static_cast<int>(in.number(kMaxRules, "its rules edition is out of range"))
                              : kSecondEdition;
  // One to kMaxEntrants robots; a replay that names none is refused next.
  const std::uint64_t count = in.number(kMaxEntrants, "it names too many robots");
  if (count == 0) throw Damaged{"it names no robot"};
  for (std::uint64_t place = 0; place < count; ++place) {
    ReplayEntrant entrant;
    entrant.name = in.text();
    const std::uint8_t present = in.byte();
    if (present > 1) throw Damaged{"a robot's entry is damaged"};
    entrant.present = present == 1;
    entrant.problem = in.text();
    replay.entrants.push_back(std::move(entrant));
  }
  return replay;
}

// Every place gets a score and statistics, 0 or defaults where the replay holds fewer, so read_end
// can expect exactly `count` of each.
void write_end(Writer& out, const Replay& replay, std::size_t count) {
  out.byte(replay.halted ? 1 : 0);
  for (std::size_t place = 0; place < count; ++place) {
    out.signed_number(place < replay.scores.size() ? replay.scores[place] : 0);
    write_stats(out, place < replay.stats.size() ? replay.stats[place] : RobotStats{});
  }
}

void read_end(Reader& in, std::size_t count, bool& halted, std::vector<int>& scores,
              std::vector<RobotStats>& stats) {
  const std::uint8_t byte = in.byte();
  if (byte > 1) throw Damaged{"its end is damaged"};
  halted = byte == 1;
  for (std::size_t place = 0; place < count; ++place) {
    scores.push_back(in.int_number());
    stats.push_back(read_stats(in));
  }
  // The end must be the last thing in the contents.
  if (!in.done()) throw Damaged{"something follows its end"};
}

// --- Versions 1 and 2, read record by record into a writer ---

template <typename Shot>
Shot read_old_shot(Reader& in, int version, std::uint64_t robots) {
  Shot shot;
  shot.at = in.point();
  if (version >= 2) {
    // Read as 0 to the robot count and moved down one, so 0 becomes -1, no owner.
    shot.owner = static_cast<int>(in.number(robots, "a shell names no such robot")) - 1;
    shot.power = static_cast<int>(in.number(kMaxPower, "a shell's power is out of range"));
    if (shot.power < 1) throw Damaged{"a shell's power is out of range"};
  }
  return shot;
}

// Versions 1 and 2 hold each present robot's full flags in every tick. The ticks are read one by
// one into a single ReplayTick that carries robot state over and are handed to a ReplayWriter, so
// the result takes the current record form.
Replay decode_old_body(std::string_view body, int version) {
  Reader in(body);
  Replay opening = read_opening(in, version);
  const std::size_t count = opening.entrants.size();
  std::vector<bool> present;
  for (const ReplayEntrant& entrant : opening.entrants) present.push_back(entrant.present);
  ReplayWriter writer(std::move(opening));
  const std::uint64_t ticks = in.number(kMaxReplayRecords, "it holds too many ticks");
  if (ticks == 0) throw Damaged{"it holds no tick"};
  ReplayTick tick;
  tick.robots.resize(count);
  std::vector<std::string_view> faults(count);  // views of `body`
  int last_tick = 0;
  for (std::uint64_t index = 0; index < ticks; ++index) {
    // Tick numbers are differences from the tick before; after the first they must rise strictly
    // and stay within int.
    const std::int64_t tick_number = static_cast<std::int64_t>(last_tick) + in.int_number();
    if (tick_number < 0 || tick_number > std::numeric_limits<int>::max() ||
        (index > 0 && tick_number <= last_tick)) {
      throw Damaged{"its ticks are out of order"};
    }
    tick.tick = last_tick = static_cast<int>(tick_number);
    // Marks the robots whose fault text was read in this tick, so the writer compares only those
    // faults.
    std::uint64_t new_faults = 0;
    for (std::size_t place = 0; place < count; ++place) {
      if (!present[place]) continue;
      ReplayRobot& robot = tick.robots[place];
      const std::uint8_t flags = in.byte();
      if ((version < 2 && (flags & kHeading)) || ((flags & kStateMask) >> kStateShift) > 2)
        throw Damaged{"a robot's state is damaged"};
      robot.alive = flags & kAlive;
      robot.moving = flags & kMoving;
      robot.state = static_cast<ProgramState>((flags & kStateMask) >> kStateShift);
      // Positions and damage are differences from the robot's values in the tick before.
      robot.at.x = wrapped_sum(robot.at.x, in.signed_number());
      robot.at.y = wrapped_sum(robot.at.y, in.signed_number());
      robot.damage = summed_int(robot.damage, in.signed_number());
      if (flags & kPrinted) robot.last_printed = PrintedValue{in.int_number(), in.int_number()};
      if (flags & kFault) {
        robot.fault = in.text();
        new_faults |= std::uint64_t{1} << place;
      }
      if (flags & kDestroyed) robot.destroyed_at = in.int_number();
      if (flags & kHeading) {
        robot.heading = in.int_number();
        if (robot.heading < 0 || robot.heading >= kFullTurn) throw Damaged{"a robot's heading is out of range"};
      }
    }
    // Old ticks give shells, bursts and hurt robots whole, so last tick's lists are cleared first.
    tick.shells.clear();
    tick.bursts.clear();
    tick.hurt.clear();
    const std::uint64_t shells = in.number(kMaxShells, "a tick holds too many shells");
    for (std::uint64_t i = 0; i < shells; ++i) tick.shells.push_back(read_old_shot<SceneShell>(in, version, count));
    const std::uint64_t bursts = in.number(kMaxShells, "a tick holds too many bursts");
    for (std::uint64_t i = 0; i < bursts; ++i) tick.bursts.push_back(read_old_shot<SceneBurst>(in, version, count));
    const std::uint64_t hurt = in.number(kMaxShells, "a tick names too many robots");
    for (std::uint64_t i = 0; i < hurt; ++i)
      tick.hurt.push_back(static_cast<int>(in.number(count - 1, "a tick names no such robot")));
    const std::uint8_t events = in.byte();
    if (events > 7) throw Damaged{"a tick's events are damaged"};
    tick.shot = events & kShot;
    tick.collision = events & kCollision;
    tick.destroyed = events & kDestroyedAny;
    writer.add(tick, new_faults);
  }
  bool halted = false;
  std::vector<int> scores;
  std::vector<RobotStats> stats;
  // The end follows the last tick, and read_end also refuses bytes after it.
  read_end(in, count, halted, scores, stats);
  return writer.finish(halted, std::move(scores), std::move(stats));
}

// --- Versions 3 and 4 ---

// The contents but for the records, which go between the two parts as
// they are: the opening (with the records' count and length) and the end.
std::pair<std::string, std::string> body_parts(const Replay& replay) {
  // Capped so that the count written stays within what read_opening accepts.
  const std::size_t count = std::min<std::size_t>(replay.entrants.size(), kMaxEntrants);
  Written opening;
  Writer out = opening.writer();
  write_opening(out, replay, count);
  // The count of records and the length of the changes come next, so a reader can skip straight to
  // the end.
  out.number(replay.records);
  out.number(replay.changes.size());
  Written end;
  Writer out_end = end.writer();
  write_end(out_end, replay, count);
  return {std::move(opening).take(), std::move(end).take()};
}

// The cursor's records come from a replay's own writer, or from a file
// that decode_body() walks once through them all, checking each; so only
// the file's walk can meet damage, and it refuses the file.
Replay decode_body(std::string body, int version) {
  Reader in(body);
  Replay raw = read_opening(in, version);
  raw.records = in.number(kMaxReplayRecords, "it holds too many ticks");
  if (raw.records == 0) throw Damaged{"it holds no tick"};
  // The stated length cannot exceed the contents, and skip then checks that it fits in what is
  // left.
  const std::uint64_t size = in.number(body.size(), "it ends too early");
  const std::size_t start = in.at();
  in.skip(size);
  bool halted = false;
  std::vector<int> scores;
  std::vector<RobotStats> stats;
  // The end is read before any record is walked, so bytes trailing it are refused first.
  read_end(in, raw.entrants.size(), halted, scores, stats);
  // The records alone stay: the rest of the contents is read.
  body.resize(start + size);
  body.erase(0, start);
  raw.changes = std::move(body);

  // An opening without records, so the writer builds the changes and keys afresh from the walk and
  // does not take the file's own.
  Replay opening;
  opening.base_seed = raw.base_seed;
  opening.match_seed = raw.match_seed;
  opening.number = raw.number;
  opening.rules = raw.rules;
  opening.entrants = raw.entrants;
  ReplayWriter writer(std::move(opening));
  // Reads from `raw`, whose changes are the file's records; each record it yields goes to the
  // writer with the robots whose fault changed.
  ReplayCursor cursor(raw, version);
  writer.add(cursor.record());
  while (cursor.next()) writer.add(cursor.record(), cursor.faults_changed());
  // Bytes left in the changes after the last record mean damage.
  if (!cursor.at_end()) throw Damaged{"something follows its last tick"};
  return writer.finish(halted, std::move(scores), std::move(stats));
}

}  // namespace

// --- ReplayCursor ---

ReplayCursor::ReplayCursor(const Replay& replay, int version) : replay_(&replay), version_(version) {
  if (!replay.keys.empty()) {
    restore(replay.keys.front());
  } else {
    now_.robots.resize(replay.entrants.size());
  }
  if (replay.records > 0) read_unit();
}

// Puts the cursor at a key: the state before the key's record and the offset where that record
// starts. Fault texts are held as offsets into changes and become views of it again here.
void ReplayCursor::restore(const ReplayKey& key) {
  now_ = key.state;
  now_.robots.resize(replay_->entrants.size());
  for (std::size_t place = 0; place < key.faults.size() && place < now_.robots.size(); ++place) {
    const auto [offset, size] = key.faults[place];
    now_.robots[place].fault = std::string_view(replay_->changes).substr(offset, size);
  }
  // read_ counts the records read, so the next unit read is the key's own record.
  read_ = key.record;
  offset_ = key.offset;
  quiet_left_ = 0;
  repeats_left_ = 0;
  may_repeat_ = false;  // a key is always at a record
}

// Returns false once every record is read; otherwise moves one record on.
bool ReplayCursor::next() {
  if (read_ >= replay_->records) return false;
  read_unit();
  return true;
}

// Makes the record at `index`, clamped to the last one, the current one; the current index is
// read_ - 1.
void ReplayCursor::seek(std::size_t index) {
  if (replay_->records == 0) return;
  index = std::min(index, replay_->records - 1);
  // Going back is needed only for a target before the current record: with read_ 8 (current 7),
  // index 6 goes back but index 7 stays.
  if (index + 1 < read_) {
    // Back: from the last key at or before it.
    auto key = std::upper_bound(replay_->keys.begin(), replay_->keys.end(), index,
                                [](std::size_t at, const ReplayKey& k) { return at < k.record; });
    // No key at or before the target: a new cursor starts again from the first record.
    if (key == replay_->keys.begin()) {
      *this = ReplayCursor(*replay_, version_);
    } else {
      // A key's state is from before its record, so one unit is read to stand on it.
      restore(*std::prev(key));
      read_unit();
    }
  } else if (!replay_->keys.empty()) {
    // Forward: a key past where the cursor is spares the records between.
    auto key = std::upper_bound(replay_->keys.begin(), replay_->keys.end(), index,
                                [](std::size_t at, const ReplayKey& k) { return at < k.record; });
    // Jumps only to a key beyond the records already read; any other key would repeat work.
    if (key != replay_->keys.begin() && std::prev(key)->record > read_) {
      restore(*std::prev(key));
      read_unit();
    }
  }
  // Each remaining record is read as one unit, except within a quiet run.
  while (read_ < index + 1) {
    if (quiet_left_ > 0) {
      // Within a quiet run the ticks alone go on.
      const std::uint64_t skip = std::min<std::uint64_t>(quiet_left_, index + 1 - read_);
      if (static_cast<std::uint64_t>(now_.tick) + skip > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        throw Damaged{"its ticks are out of range"};
      now_.tick += static_cast<int>(skip);
      read_ += skip;
      quiet_left_ -= skip;
      // The run's first record already emptied the shells; effects and fault changes belong to
      // none of the skipped ticks.
      clear_effects(now_);
      faults_changed_ = 0;
      continue;
    }
    read_unit();
  }
}

// Moves one record on, taking it from a pending quiet run, a pending repeat run or the next unit
// at offset_.
void ReplayCursor::read_unit() {
  const bool first = read_ == 0;
  ++read_;
  faults_changed_ = 0;
  clear_effects(now_);
  // A quiet record: the tick rises by one, no shell remains, and the robots stay as they were.
  auto quiet_record = [&] {
    if (now_.tick == std::numeric_limits<int>::max()) throw Damaged{"its ticks are out of range"};
    ++now_.tick;
    now_.shells.clear();
  };
  if (quiet_left_ > 0) {
    --quiet_left_;
    quiet_record();
    return;
  }
  if (repeats_left_ > 0) {
    // A repeat reads the same bytes again and applies their differences again, so a robot moving
    // by the same step each tick costs no more bytes.
    --repeats_left_;
    read_record(repeated_, false);
    return;
  }
  Reader in(replay_->changes, offset_);
  const std::uint8_t kind = in.byte();
  // Version 3 has no repeat runs: there a 0x80 byte falls through to read_record, which refuses
  // it.
  if (kind == kQuietRun || (kind == kRepeatRun && version_ >= 4)) {
    if (first) throw Damaged{"its first tick is missing"};
    const std::uint64_t run = in.number();
    // A run counts this record too, so it may cover at most the records left, this one included:
    // with 100 records and read_ now 41, up to 60.
    if (run == 0 || run > replay_->records - (read_ - 1))
      throw Damaged{kind == kQuietRun ? "a quiet run is out of range" : "a repeat run is out of range"};
    offset_ = in.at();
    if (kind == kQuietRun) {
      quiet_left_ = run - 1;
      quiet_record();
    } else {
      // A repeat run must come straight after a record that was read, not after a run or the first
      // record.
      if (!may_repeat_) throw Damaged{"a repeat run follows no record it may repeat"};
      repeats_left_ = run - 1;
      read_record(repeated_, false);
    }
    // So no repeat run can follow a run.
    may_repeat_ = false;
    return;
  }
  // The record's offset is kept in case a repeat run follows it. The first record is never
  // repeatable, because read as a later record its missing tick step would mean +1 instead of tick
  // 0.
  repeated_ = offset_;
  may_repeat_ = !first;
  offset_ = read_record(offset_, first);
}

// Applies the record at `at` to now_ and returns the offset just past it; `first` makes a missing
// tick step mean tick 0 instead of one more than before.
std::size_t ReplayCursor::read_record(std::size_t at, bool first) {
  const std::string_view changes = replay_->changes;
  Reader in(changes, at);
  const std::size_t count = replay_->entrants.size();
  const std::uint8_t kind = in.byte();
  if (!(kind & kRecord) || (kind & 0x80)) throw Damaged{"a tick is damaged"};
  std::int64_t step = first ? 0 : 1;
  if (kind & kTickStep) {
    // An explicit step is the tick itself for the first record and a difference after it, so tick
    // 10 with step 3 gives 13; a later step of 0 would repeat a tick.
    step = static_cast<std::int64_t>(in.number(std::numeric_limits<int>::max(), "its ticks are out of range"));
    if (!first && step == 0) throw Damaged{"its ticks are out of order"};
  }
  const std::int64_t tick = (first ? 0 : static_cast<std::int64_t>(now_.tick)) + step;
  if (tick > std::numeric_limits<int>::max()) throw Damaged{"its ticks are out of range"};
  now_.tick = static_cast<int>(tick);
  if (kind & kRobotChanges) {
    const std::uint64_t mask = in.number();
    // The mask must name at least one robot and no place past the count; the count < 64 guard
    // keeps the shift within 64 bits.
    if (mask == 0 || (count < 64 && (mask >> count) != 0)) throw Damaged{"a tick names no such robot"};
    for (std::size_t place = 0; place < count; ++place) {
      if (!(mask & (std::uint64_t{1} << place))) continue;
      // A robot that did not play has no state that could change.
      if (!replay_->entrants[place].present) throw Damaged{"a tick names a robot that did not play"};
      ReplayRobot& robot = now_.robots[place];
      const std::uint8_t flags = in.byte();
      if (flags == 0 || (flags & 0x80)) throw Damaged{"a robot's changes are damaged"};
      if (flags & kPlace) {
        robot.at.x = wrapped_sum(robot.at.x, in.signed_number());
        robot.at.y = wrapped_sum(robot.at.y, in.signed_number());
      }
      if (flags & kNewHeading)
        robot.heading = static_cast<int>(in.number(kFullTurn - 1, "a robot's heading is out of range"));
      if (flags & kNewDamage) robot.damage = summed_int(robot.damage, in.signed_number());
      if (flags & kStatus) {
        const std::uint8_t status = in.byte();
        // Bits 0 and 1 plus a state of at most 2 in bits 2 and 3 make 11 the largest valid byte.
        if (status > 11) throw Damaged{"a robot's state is damaged"};
        robot.alive = status & 1;
        robot.moving = status & 2;
        robot.state = static_cast<ProgramState>(status >> 2);
      }
      if (flags & kNewPrint) {
        // The printed tick goes as an offset from this record's tick, and the value as a
        // difference from the last printed value, or from 0 if there was none.
        const std::int64_t back = in.signed_number();
        if (back > (std::int64_t{1} << 33) || back < -(std::int64_t{1} << 33)) throw Damaged{"a number is out of range"};
        const std::int64_t printed_tick = static_cast<std::int64_t>(now_.tick) + back;
        if (printed_tick < std::numeric_limits<int>::min() || printed_tick > std::numeric_limits<int>::max())
          throw Damaged{"a number is out of range"};
        const int value = summed_int(robot.last_printed ? robot.last_printed->value : 0, in.signed_number());
        robot.last_printed = PrintedValue{static_cast<int>(printed_tick), value};
      }
      if (flags & kNewFault) {
        // A view into the changes, which must outlive the cursor's state.
        robot.fault = in.text();
        faults_changed_ |= std::uint64_t{1} << place;
      }
      if (flags & kNewDestroyedAt) robot.destroyed_at = in.int_number();
    }
  }
  // Without the shells bit the tick has no shells, and the resize below empties them.
  std::size_t shells = 0;
  if (kind & kShellsFollow) {
    shells = static_cast<std::size_t>(in.number(kMaxShells, "a tick holds too many shells"));
    if (shells == 0) throw Damaged{"a tick's shells are damaged"};
  }
  // A shell at a place already held takes its difference from that shell, and a new place starts
  // from the origin: a shell at (5, 7) moving to (6, 7) is written as 1 and 0.
  const std::size_t before = now_.shells.size();
  now_.shells.resize(shells);
  for (std::size_t i = 0; i < shells; ++i) {
    SceneShell& shell = now_.shells[i];
    if (i >= before) shell = SceneShell{};
    shell.at.x = wrapped_sum(shell.at.x, in.signed_number());
    shell.at.y = wrapped_sum(shell.at.y, in.signed_number());
    shell.owner = static_cast<int>(in.number(count, "a shell names no such robot")) - 1;
    shell.power = static_cast<int>(in.number(kMaxPower, "a shell's power is out of range"));
    if (shell.power < 1) throw Damaged{"a shell's power is out of range"};
  }
  // Bursts carry absolute positions, since they last only one tick.
  if (kind & kBurstsFollow) {
    const std::uint64_t bursts = in.number(kMaxShells, "a tick holds too many bursts");
    for (std::uint64_t i = 0; i < bursts; ++i) {
      SceneBurst burst;
      burst.at = in.point();
      burst.owner = static_cast<int>(in.number(count, "a burst names no such robot")) - 1;
      burst.power = static_cast<int>(in.number(kMaxPower, "a burst's power is out of range"));
      if (burst.power < 1) throw Damaged{"a burst's power is out of range"};
      now_.bursts.push_back(burst);
    }
  }
  if (kind & kHurtFollows) {
    const std::uint64_t hurt = in.number(kMaxShells, "a tick names too many robots");
    for (std::uint64_t i = 0; i < hurt; ++i)
      now_.hurt.push_back(static_cast<int>(in.number(count - 1, "a tick names no such robot")));
  }
  if (kind & kEventsFollow) {
    const std::uint8_t events = in.byte();
    if (events > 7) throw Damaged{"a tick's events are damaged"};
    now_.shot = events & kShot;
    now_.collision = events & kCollision;
    now_.destroyed = events & kDestroyedAny;
  }
  return in.at();
}

// True only when every record is read, no run is partly used and the position is exactly at the
// end of the changes; decode_body uses it to refuse trailing bytes.
bool ReplayCursor::at_end() const {
  return read_ == replay_->records && quiet_left_ == 0 && repeats_left_ == 0 && offset_ == replay_->changes.size();
}

// Builds the Scene for the current record; scores and statistics appear only at the last record.
Scene ReplayCursor::scene() const {
  Scene scene;
  const bool at_end = read_ == replay_->records;
  scene.tick = now_.tick;
  scene.rules = replay_->rules;
  scene.shells = now_.shells;
  scene.bursts = now_.bursts;
  for (std::size_t place = 0; place < replay_->entrants.size(); ++place) {
    const ReplayEntrant& entrant = replay_->entrants[place];
    SceneRobot robot;
    robot.name = entrant.name;
    robot.present = entrant.present;
    if (entrant.present && place < now_.robots.size()) {
      const ReplayRobot& at = now_.robots[place];
      robot.at = at.at;
      robot.heading = at.heading;
      robot.damage = at.damage;
      robot.alive = at.alive;
      robot.destroyed_at = at.destroyed_at;
      robot.moving = at.moving;
      robot.state = at.state;
      robot.last_printed = at.last_printed;
      // The fault text shows only while the program is faulted; a robot that did not play shows
      // its entry problem.
      if (at.state == ProgramState::kFaulted) robot.reason = at.fault;
    } else {
      robot.reason = entrant.problem;
    }
    if (at_end && place < replay_->scores.size()) robot.score = replay_->scores[place];
    if (at_end && place < replay_->stats.size()) robot.stats = replay_->stats[place];
    scene.robots.push_back(std::move(robot));
  }
  return scene;
}

// --- ReplayWriter ---

ReplayWriter::ReplayWriter(Replay replay) : replay_(std::move(replay)) {
  // Entrants past kMaxEntrants are dropped, since read_opening allows no more.
  replay_.entrants.resize(std::min<std::size_t>(replay_.entrants.size(), kMaxEntrants));
  // Any records in the given replay are dropped and built anew by add.
  replay_.changes.clear();
  replay_.records = 0;
  replay_.keys.clear();
  const std::size_t count = replay_.entrants.size();
  // Room for a busy match's first records, so that it seldom moves.
  replay_.changes.resize(kFirstRoom);
  // last_ is the state a reader holds after the last record, and every difference is taken from
  // it.
  last_.robots.resize(count);
  last_faults_.resize(count);
  fault_places_.resize(count);
}

// Writes the pending quiet or repeat run. At most one of the two counters is nonzero, because add
// flushes one before it starts counting the other.
void ReplayWriter::flush_runs() {
  if (quiet_ == 0 && repeats_ == 0) return;
  Writer out(replay_.changes, used_);
  out.byte(quiet_ != 0 ? kQuietRun : kRepeatRun);
  out.number(quiet_ != 0 ? quiet_ : repeats_);
  quiet_ = repeats_ = 0;
}

// A key is due for the first record, or once 512 records or 8192 bytes have passed since the last
// key.
bool ReplayWriter::key_due() const {
  return replay_.keys.empty() || replay_.records - replay_.keys.back().record >= kKeyRecords ||
         used_ - replay_.keys.back().offset >= kKeyBytes;
}

// Holds the state before the record about to be written and that record's offset. Fault views are
// cleared, because they point at the writer's own copies; faults are kept as offsets into changes,
// which stay valid when that string grows.
void ReplayWriter::keep_key() {
  ReplayKey key;
  key.record = replay_.records;
  key.offset = used_;
  key.state.tick = last_.tick;
  key.state.robots = last_.robots;
  for (ReplayRobot& robot : key.state.robots) robot.fault = {};
  key.state.shells = last_.shells;
  key.faults = fault_places_;
  replay_.keys.push_back(std::move(key));
}

// Appends one tick, whose number is forced to rise: the first is at least 0 and each later one at
// least one more than the last, so tick 7 after tick 10 is stored as 11. `faults_may_differ` has a
// bit for each robot whose fault text is compared.
void ReplayWriter::add(const ReplayTick& record, std::uint64_t faults_may_differ) {
  const std::size_t count = replay_.entrants.size();
  const bool first = replay_.records == 0;
  const int tick = first ? std::max(record.tick, 0) : std::max(record.tick, last_.tick + 1);
  // A robot the record lacks is compared as a default robot.
  static const ReplayRobot kAbsent;
  // Which robots changed, and how.
  std::uint64_t mask = 0;
  std::uint8_t changes[kMaxEntrants] = {};
  for (std::size_t place = 0; place < count; ++place) {
    if (!replay_.entrants[place].present) continue;
    const ReplayRobot& now = place < record.robots.size() ? record.robots[place] : kAbsent;
    const ReplayRobot& was = last_.robots[place];
    std::uint8_t flags = 0;
    if (now.at.x != was.at.x || now.at.y != was.at.y) flags |= kPlace;
    // Headings are compared within 0 to 359, so 370 and 10 count as the same.
    if (normal_heading(now.heading) != was.heading) flags |= kNewHeading;
    if (now.damage != was.damage) flags |= kNewDamage;
    if (status_of(now) != status_of(was)) flags |= kStatus;
    // Only a new value that is present is written; a printed value that was cleared is not.
    if (now.last_printed && now.last_printed != was.last_printed) flags |= kNewPrint;
    if ((faults_may_differ >> place & 1) &&
        now.fault.substr(0, kMaxText) != std::string_view(last_faults_[place]))
      flags |= kNewFault;
    if (now.destroyed_at != was.destroyed_at) flags |= kNewDestroyedAt;
    changes[place] = flags;
    if (flags != 0) mask |= std::uint64_t{1} << place;
  }
  std::size_t hurt = 0;
  // Hurt places outside the robots are neither counted nor written.
  for (int place : record.hurt) hurt += place >= 0 && static_cast<std::size_t>(place) < count;
  hurt = std::min<std::size_t>(hurt, kMaxShells);
  const std::size_t shells = std::min<std::size_t>(record.shells.size(), kMaxShells);
  const std::size_t bursts = std::min<std::size_t>(record.bursts.size(), kMaxShells);
  const std::uint8_t events = events_of(record);
  // A quiet record needs a tick step of 1, no robot change, no shells now or before, and no burst,
  // hurt robot or event; a reader's quiet tick empties the shells, so the tick after one with
  // shells must be a record.
  if (!first && tick == last_.tick + 1 && mask == 0 && shells == 0 && last_.shells.empty() && bursts == 0 &&
      hurt == 0 && events == 0) {
    // Nothing happened: only counted.
    if (repeats_ != 0) flush_runs();
    ++quiet_;
    ++replay_.records;
    last_.tick = tick;
    // The record after a quiet run may not be repeated, as readers allow no repeat right after a
    // run.
    repeatable_size_ = 0;
    return;
  }
  // A record that may repeat the one before waits to be compared with it,
  // and a run of those repeats waits for the record that ends it; but a
  // key begins with a record of its own.
  if (repeatable_size_ == 0 || key_due()) {
    flush_runs();
    repeatable_size_ = 0;
    // Kept after the flush, so the key's offset is where this record's bytes start.
    if (key_due()) keep_key();
  }
  std::size_t start = used_;
  Writer out(replay_.changes, used_);
  std::uint8_t kind = kRecord;
  // The step is written only when it differs from the default, 0 for the first record and +1 after
  // it: from tick 10 to 13 the step 3 is written.
  if (tick != (first ? 0 : last_.tick + 1)) kind |= kTickStep;
  if (mask != 0) kind |= kRobotChanges;
  if (shells != 0) kind |= kShellsFollow;
  if (bursts != 0) kind |= kBurstsFollow;
  if (hurt != 0) kind |= kHurtFollows;
  if (events != 0) kind |= kEventsFollow;
  out.byte(kind);
  if (kind & kTickStep) out.number(static_cast<std::uint64_t>(tick - (first ? 0 : last_.tick)));
  last_.tick = tick;
  if (mask != 0) {
    out.number(mask);
    for (std::size_t place = 0; place < count; ++place) {
      const std::uint8_t flags = changes[place];
      if (flags == 0) continue;
      const ReplayRobot& now = place < record.robots.size() ? record.robots[place] : kAbsent;
      ReplayRobot& was = last_.robots[place];
      // Each change written and taken into the record before, field by
      // field, as a reader takes it.
      out.byte(flags);
      if (flags & kPlace) {
        out.signed_number(wrapped_difference(now.at.x, was.at.x));
        out.signed_number(wrapped_difference(now.at.y, was.at.y));
        was.at = now.at;
      }
      if (flags & kNewHeading) {
        was.heading = normal_heading(now.heading);
        out.number(static_cast<std::uint64_t>(was.heading));
      }
      if (flags & kNewDamage) {
        out.signed_number(static_cast<std::int64_t>(now.damage) - was.damage);
        was.damage = now.damage;
      }
      if (flags & kStatus) {
        out.byte(status_of(now));
        was.alive = now.alive;
        was.moving = now.moving;
        was.state = now.state;
      }
      if (flags & kNewPrint) {
        out.signed_number(static_cast<std::int64_t>(now.last_printed->tick) - tick);
        out.signed_number(static_cast<std::int64_t>(now.last_printed->value) -
                          (was.last_printed ? was.last_printed->value : 0));
        was.last_printed = now.last_printed;
      }
      if (flags & kNewFault) {
        const std::size_t at = out.text(now.fault);
        // The writer keeps its own copy of the fault, cut as written, for later comparisons and
        // keys; fault_places_ holds where its bytes lie in changes.
        last_faults_[place].assign(now.fault.substr(0, kMaxText));
        fault_places_[place] = {at, last_faults_[place].size()};
        was.fault = last_faults_[place];
      }
      if (flags & kNewDestroyedAt) {
        out.signed_number(now.destroyed_at);
        was.destroyed_at = now.destroyed_at;
      }
    }
  }
  if (shells != 0) {
    out.number(shells);
    for (std::size_t i = 0; i < shells; ++i) {
      const SceneShell& shell = record.shells[i];
      // Differences from the shell at the same place before, or from the origin, as read_record
      // takes them.
      const Point before = i < last_.shells.size() ? last_.shells[i].at : Point{};
      out.signed_number(wrapped_difference(shell.at.x, before.x));
      out.signed_number(wrapped_difference(shell.at.y, before.y));
      out.number(owner_number(shell.owner, count));
      out.number(static_cast<std::uint64_t>(std::clamp(shell.power, 1, kMaxPower)));
    }
  }
  // last_.shells holds owner and power as a reader will see them, so later differences and keys
  // match the reader's state.
  last_.shells.resize(shells);
  for (std::size_t i = 0; i < shells; ++i) {
    last_.shells[i] = record.shells[i];
    last_.shells[i].owner = static_cast<int>(owner_number(record.shells[i].owner, count)) - 1;
    last_.shells[i].power = std::clamp(record.shells[i].power, 1, kMaxPower);
  }
  if (bursts != 0) {
    out.number(bursts);
    for (std::size_t i = 0; i < bursts; ++i) {
      const SceneBurst& burst = record.bursts[i];
      out.point(burst.at);
      out.number(owner_number(burst.owner, count));
      out.number(static_cast<std::uint64_t>(std::clamp(burst.power, 1, kMaxPower)));
    }
  }
  if (hurt != 0) {
    out.number(hurt);
    std::size_t written = 0;
    for (int place : record.hurt) {
      // Skips invalid places and stops at the count, so the places that follow match the count
      // written.
      if (place < 0 || static_cast<std::size_t>(place) >= count || written == hurt) continue;
      out.number(static_cast<std::uint64_t>(place));
      ++written;
    }
  }
  if (events != 0) out.byte(events);
  ++replay_.records;
  // size is never 0, since the kind byte is always written, so a repeatable_size_ of 0 means there
  // is no record to repeat.
  const std::size_t size = used_ - start;
  if (size == repeatable_size_ &&
      std::memcmp(replay_.changes.data() + repeatable_at_, replay_.changes.data() + start, size) == 0) {
    // The very changes of the record before: counted in the run.
    used_ = start;
    ++repeats_;
    return;
  }
  if (repeats_ != 0) {
    // The run ends: it goes before this record, which moves on past it.
    std::string run;
    std::size_t run_size = 0;
    Writer unit(run, run_size);
    unit.byte(kRepeatRun);
    unit.number(repeats_);
    repeats_ = 0;
    // make_room may move the string, so the record's address is taken only after it.
    out.make_room(run_size);
    used_ = start + size + run_size;
    char* const at = replay_.changes.data() + start;
    std::memmove(at + run_size, at, size);
    std::memcpy(at, run.data(), run_size);
    for (std::size_t place = 0; place < count; ++place)
      if (changes[place] & kNewFault) fault_places_[place].first += run_size;
    start += run_size;
  }
  repeatable_at_ = start;
  // The first record is never repeatable, as readers treat its tick step differently.
  repeatable_size_ = first ? 0 : size;
}

// Flushes any pending run, trims the room past the contents and adds the end; scores and stats are
// cut or padded with defaults to the entrants' count.
Replay ReplayWriter::finish(bool halted, std::vector<int> scores, std::vector<RobotStats> stats) {
  flush_runs();
  replay_.changes.resize(used_);
  replay_.changes.shrink_to_fit();
  replay_.halted = halted;
  replay_.scores = std::move(scores);
  replay_.stats = std::move(stats);
  replay_.scores.resize(replay_.entrants.size());
  replay_.stats.resize(replay_.entrants.size());
  return std::move(replay_);
}

// --- Replay ---

ReplayTick Replay::record(std::size_t index) const {
  if (records == 0) return {};
  ReplayCursor cursor(*this);
  cursor.seek(index);
  return cursor.record();
}

Scene Replay::scene(std::size_t index) const {
  if (records == 0) return {};
  ReplayCursor cursor(*this);
  cursor.seek(index);
  return cursor.scene();
}

// An estimate of the memory held, from the capacities of its containers and the entrants' strings.
std::size_t Replay::held_bytes() const {
  std::size_t bytes = sizeof(Replay) + changes.capacity() + keys.capacity() * sizeof(ReplayKey) +
                      entrants.capacity() * sizeof(ReplayEntrant) + scores.capacity() * sizeof(int) +
                      stats.capacity() * sizeof(RobotStats);
  for (const ReplayEntrant& entrant : entrants) bytes += entrant.name.capacity() + entrant.problem.capacity();
  for (const ReplayKey& key : keys) {
    bytes += key.state.robots.capacity() * sizeof(ReplayRobot) + key.state.shells.capacity() * sizeof(SceneShell) +
             key.faults.capacity() * sizeof(key.faults[0]);
  }
  return bytes;
}

namespace {

// zlib's packing state, some 270 KB of tables, kept from replay to replay
// (one a thread): taking and clearing it afresh for every replay, and the
// C library handing the memory back, cost more than packing a match's
// records. A reset stream packs exactly as a new one.
class Packer {
 public:
  // ready_ says whether deflateInit succeeded; without it every reset returns nullptr and encoding
  // fails.
  Packer() { ready_ = deflateInit(&stream_, kPackingLevel) == Z_OK; }
  ~Packer() {
    if (ready_) deflateEnd(&stream_);
  }
  Packer(const Packer&) = delete;
  Packer& operator=(const Packer&) = delete;
  // The stream, as deflateInit leaves it; nullptr when zlib failed.
  z_stream* reset() {
    if (!ready_) return nullptr;
    // A fresh stream needs no reset; a used one is reset to pack as a new one would.
    if (used_ && deflateReset(&stream_) != Z_OK) return nullptr;
    used_ = true;
    return &stream_;
  }

 private:
  z_stream stream_{};
  bool ready_ = false;
  bool used_ = false;
};

// One packer per thread, built on first use and reused by later encodes on that thread.
z_stream* reset_packer() {
  thread_local Packer packer;
  return packer.reset();
}

}  // namespace

// Returns the header followed by zlib data, or an empty string when the contents do not fit in 32
// bits or zlib fails.
std::string encode_replay(const Replay& replay) {
  // Packed straight from the replay's own records, without a copy of them.
  const auto [opening, end] = body_parts(replay);
  const std::string_view pieces[] = {opening, replay.changes, end};
  std::size_t body_size = 0;
  for (std::string_view piece : pieces) body_size += piece.size();
  if (body_size > std::numeric_limits<std::uint32_t>::max()) return {};
  z_stream* packer = reset_packer();
  if (packer == nullptr) return {};
  z_stream& stream = *packer;
  std::string file(kReplayMagic, kMagicSize);
  put_u16(file, static_cast<std::uint16_t>(kReplayVersion));
  put_u32(file, static_cast<std::uint32_t>(body_size));
  // Packed a piece at a time, so that no buffer of the largest size it
  // could take is cleared first.
  char chunk[16384];
  bool packed = true;
  // The opening and the changes go in with Z_NO_FLUSH and the end with Z_FINISH, so the three
  // pieces become one stream.
  for (std::size_t i = 0; i < std::size(pieces) && packed; ++i) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pieces[i].data()));
    stream.avail_in = static_cast<uInt>(pieces[i].size());
    const int flush = i + 1 == std::size(pieces) ? Z_FINISH : Z_NO_FLUSH;
    int result = Z_OK;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(chunk);
      stream.avail_out = sizeof chunk;
      result = deflate(&stream, flush);
      if (result == Z_STREAM_ERROR) break;
      file.append(chunk, sizeof chunk - stream.avail_out);
      if (result == Z_BUF_ERROR && stream.avail_out != 0) break;  // no progress: a fault
    } while (stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    // A middle piece counts as packed once zlib took all its input, and the last piece only once
    // the stream has ended.
    packed = flush == Z_FINISH ? result == Z_STREAM_END : result != Z_STREAM_ERROR && stream.avail_in == 0;
  }
  if (!packed) return {};
  return file;
}

// Checks the header, unpacks the contents and rebuilds the replay, and returns a ReplayProblem
// with a readable reason where it cannot.
std::variant<Replay, ReplayProblem> decode_replay(std::string_view bytes) {
  if (bytes.size() < kMagicSize + 2 || bytes.substr(0, kMagicSize) != std::string_view(kReplayMagic, kMagicSize)) {
    return ReplayProblem{"it is not a replay"};
  }
  // The version is little-endian, low byte first.
  const int version = static_cast<unsigned char>(bytes[kMagicSize]) |
                      static_cast<unsigned char>(bytes[kMagicSize + 1]) << 8;
  if (version < kOldestReplayVersion || version > kReplayVersion) {
    return ReplayProblem{"it is a replay of version " + std::to_string(version) +
                         ", and this program reads versions " + std::to_string(kOldestReplayVersion) +
                         " to " + std::to_string(kReplayVersion) +
                         (version > kReplayVersion ? " (a newer program made it)" : "")};
  }
  // The size field is read only once the whole header is there.
  if (bytes.size() < kHeaderSize) return ReplayProblem{"it is damaged: it ends too early"};
  const std::uint32_t body_size = get_u32(bytes, kMagicSize + 2);
  const std::string_view packed = bytes.substr(kHeaderSize);
  // Refused before the contents' memory is taken.
  if (body_size > kMaxReplayContents) {
    return ReplayProblem{"it is too large to play: its contents take " + std::to_string(body_size >> 20) +
                         " MiB, more than the " + std::to_string(kMaxReplayContents >> 20) + " MiB a replay may"};
  }
  // Example: 1,000 packed bytes may claim at most 1,040,064 unpacked; any larger claim is refused.
  if (body_size > packed.size() * kMostUnpackedPerPacked + 64)
    return ReplayProblem{"it is damaged: it claims more than it holds"};
  std::string body(body_size, '\0');
  uLongf unpacked = body_size;
  // The unpacked size must equal the header's claim exactly; any other size is damage.
  if (uncompress(reinterpret_cast<Bytef*>(body.data()), &unpacked,
                 reinterpret_cast<const Bytef*>(packed.data()), static_cast<uLong>(packed.size())) != Z_OK ||
      unpacked != body_size) {
    return ReplayProblem{"it is damaged: its contents do not unpack"};
  }
  try {
    // Old versions are rebuilt from their full ticks, and versions 3 and 4 from their records,
    // whose walk checks every record.
    Replay replay = version < 3 ? decode_old_body(body, version) : decode_body(std::move(body), version);
    // The rebuilt records are held to the same bound as the contents.
    if (replay.changes.size() > kMaxReplayContents) {
      return ReplayProblem{"it is too large to play: its records take more than the " +
                           std::to_string(kMaxReplayContents >> 20) + " MiB a replay may"};
    }
    return replay;
  } catch (const Damaged& damaged) {
    return ReplayProblem{std::string("it is damaged: ") + damaged.what};
  }
}

}  // namespace gearfray::arena
