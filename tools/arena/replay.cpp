/*
 * Turns a Replay into a file and back. The body is a stream of variable-length numbers in which
 * each tick stores only what changed for each present robot since that robot's previous record.
 * The body is then zlib-compressed behind a 14-byte header holding the magic, a little-endian
 * version and the body size. Writer and Reader carry the primitive encodings, and encode_body and
 * decode_body walk the same fields in the same order, so a field added to one must be added to the
 * other at the same place and gated on the version. decode_replay checks the header before
 * unpacking and turns every Damaged thrown while parsing into a ReplayProblem, so callers get a
 * value rather than an exception.
 */
#include "tools/arena/replay.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace gearfray::arena {
namespace {

constexpr std::size_t kMagicSize = 8;
// The header is magic, two version bytes and four body-size bytes, so the compressed stream starts
// at byte 14.
constexpr std::size_t kHeaderSize = kMagicSize + 2 + 4;
// Bounds that no match comes near; a file beyond them is damaged.
constexpr std::uint32_t kMaxBody = 64u << 20;
constexpr std::uint64_t kMaxEntrants = 16;
constexpr std::uint64_t kMaxText = 4096;
constexpr std::uint64_t kMaxTicks = 1000000;
constexpr std::uint64_t kMaxShells = 256;
// Shell power is written clamped to 1..kMaxPower, and on reading anything outside that range is
// refused.
constexpr int kMaxPower = 3;
constexpr std::uint64_t kMaxRules = 1000;

// One byte per present robot per tick: bits 0 and 1 hold alive and moving, bits 2 and 3 the
// ProgramState, and bits 4 to 7 say which optional fields follow. Example: an alive, moving robot
// in state 1 whose printed value changed gives 1|2|4|16 = 23.
enum RobotFlag : std::uint8_t {
  kAlive = 1,
  kMoving = 2,
  kStateShift = 2,  // two bits: the ProgramState
  kStateMask = 3 << kStateShift,
  kPrinted = 16,    // a new last printed value follows
  kFault = 32,      // the fault text follows
  kDestroyed = 64,  // the tick it was destroyed in follows
  kHeading = 128,   // version 2 on: its heading follows
};
// The tick's event byte; decoding refuses any value above 7, that is, any bit beyond these three.
enum TickFlag : std::uint8_t { kShot = 1, kCollision = 2, kDestroyedAny = 4 };

class Writer {
 public:
  void byte(std::uint8_t value) { out_.push_back(static_cast<char>(value)); }
  // Little-endian base-128: seven bits a byte, with the high bit set while more bytes follow. 300
  // goes out as 0xAC 0x02, and any value below 128 takes one byte.
  void number(std::uint64_t value) {
    while (value >= 0x80) {
      byte(static_cast<std::uint8_t>(value | 0x80));
      value >>= 7;
    }
    byte(static_cast<std::uint8_t>(value));
  }
  // Zigzag mapping so small negatives stay short: 0, -1, 1, -2 become 0, 1, 2, 3.
  void signed_number(std::int64_t value) {
    number((static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
  }
  // Longer texts are cut to kMaxText bytes, the same limit the Reader enforces on the way back in.
  void text(const std::string& value) {
    const std::size_t size = std::min<std::size_t>(value.size(), kMaxText);
    number(size);
    out_.append(value, 0, size);
  }
  void point(Point at) {
    signed_number(at.x);
    signed_number(at.y);
  }
  std::string& bytes() { return out_; }

 private:
  std::string out_;
};

// Thrown by Reader and decode_body on any malformed body; what points at a string literal, and
// decode_replay prefixes it with "it is damaged: ".
struct Damaged {
  const char* what;
};

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  // Every read goes through here, so running past the end of the body always becomes Damaged
  // rather than an out-of-range access.
  std::uint8_t byte() {
    if (at_ >= in_.size()) throw Damaged{"it ends too early"};
    return static_cast<std::uint8_t>(in_[at_++]);
  }
  // Inverse of Writer::number; it accepts at most ten bytes and refuses a longer run of
  // continuation bits.
  std::uint64_t number() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint8_t next = byte();
      value |= static_cast<std::uint64_t>(next & 0x7f) << shift;
      if ((next & 0x80) == 0) return value;
    }
    throw Damaged{"a number is too long"};
  }
  // Bounded read for counts and indexes, so a damaged count fails before anything is allocated for
  // it.
  std::uint64_t number(std::uint64_t most, const char* what) {
    const std::uint64_t value = number();
    if (value > most) throw Damaged{what};
    return value;
  }
  std::int64_t signed_number() {
    const std::uint64_t value = number();
    // Undoes the zigzag: 3 gives 1 ^ -1 = -2, and 2 gives 1 ^ 0 = 1.
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
  }
  // Fields kept as int are checked against int's range here, so a damaged 64-bit value is refused
  // instead of narrowed.
  int int_number() {
    const std::int64_t value = signed_number();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
      throw Damaged{"a number is out of range"};
    return static_cast<int>(value);
  }
  std::string text() {
    const std::uint64_t size = number(kMaxText, "a text is too long");
    // Compared against the bytes remaining rather than at_ + size, so the check itself cannot
    // overflow.
    if (in_.size() - at_ < size) throw Damaged{"it ends too early"};
    std::string value(in_.substr(at_, size));
    at_ += size;
    return value;
  }
  Point point() {
    Point at;
    at.x = signed_number();
    at.y = signed_number();
    return at;
  }
  // decode_body requires this at the end, so any trailing bytes count as damage.
  bool done() const { return at_ == in_.size(); }

 private:
  std::string_view in_;
  std::size_t at_ = 0;
};

// Positions go as differences modulo 2^64, so that any two read back exactly.
std::int64_t wrapped_difference(std::int64_t now, std::int64_t before) {
  // Example: before = INT64_MAX and now = INT64_MIN give a difference of 1 after wrapping, and
  // wrapped_sum(INT64_MAX, 1) returns INT64_MIN again.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(before));
}
std::int64_t wrapped_sum(std::int64_t before, std::int64_t difference) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(before) + static_cast<std::uint64_t>(difference));
}

// Header integers are little-endian: put_u16 writes the version and put_u32 the body size.
void put_u16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xff));
  out.push_back(static_cast<char>(value >> 8));
}
void put_u32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}
// The caller must ensure four bytes exist from at; decode_replay checks kHeaderSize before
// calling.
std::uint32_t get_u32(std::string_view in, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return value;
}

// The six statistics go in a fixed order that read_stats mirrors exactly.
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

// A shell or a burst: its point, then (version 2 on) n its owner's place
// plus one (0: not known) and n its power.
void write_shot(Writer& out, Point at, int owner, int power) {
  out.point(at);
  // A negative owner becomes 0 and owner 2 becomes 3; the reader subtracts one again.
  out.number(owner < 0 ? 0 : static_cast<std::uint64_t>(owner) + 1);
  out.number(static_cast<std::uint64_t>(std::clamp(power, 1, kMaxPower)));
}
// Version 1 stored only the point, so owner and power keep Shot's defaults there. The owner is
// read as 0..robots and shifted down, giving -1 for unknown. A power of 0 passes the bounded read
// but is refused below.
template <typename Shot>
Shot read_shot(Reader& in, int version, std::uint64_t robots) {
  Shot shot;
  shot.at = in.point();
  if (version >= 2) {
    shot.owner = static_cast<int>(in.number(robots, "a shell names no such robot")) - 1;
    shot.power = static_cast<int>(in.number(kMaxPower, "a shell's power is out of range"));
    if (shot.power < 1) throw Damaged{"a shell's power is out of range"};
  }
  return shot;
}

// Writes the fields in exactly the order decode_body reads them. At most kMaxEntrants entrants are
// written, and at most kMaxShells shells, bursts and hurt places per tick. Scores and stats
// missing for a place are written as zero.
std::string encode_body(const Replay& replay) {
  Writer out;
  out.number(replay.base_seed);
  out.number(replay.match_seed);
  out.byte(replay.number ? 1 : 0);
  if (replay.number) {
    out.signed_number(replay.number->number);
    out.signed_number(replay.number->total);
  }
  // A negative edition is written as 0.
  out.number(static_cast<std::uint64_t>(std::max(replay.rules, 0)));
  const std::size_t count = std::min<std::size_t>(replay.entrants.size(), kMaxEntrants);
  out.number(count);
  for (std::size_t place = 0; place < count; ++place) {
    const ReplayEntrant& entrant = replay.entrants[place];
    out.text(entrant.name);
    out.byte(entrant.present ? 1 : 0);
    out.text(entrant.problem);
  }
  out.number(replay.ticks.size());
  // Each robot's previous record starts as a default ReplayRobot. decode_body starts from the same
  // defaults, so the first tick's differences are taken against them on both sides.
  std::vector<ReplayRobot> before(count);
  int last_tick = 0;
  for (const ReplayTick& tick : replay.ticks) {
    // Tick numbers go as differences from the previous one, starting from 0, so consecutive ticks
    // 0, 1, 2 cost one byte each.
    out.signed_number(static_cast<std::int64_t>(tick.tick) - last_tick);
    last_tick = tick.tick;
    for (std::size_t place = 0; place < count; ++place) {
      // Absent entrants write nothing; the reader skips the same places using the present byte
      // written above.
      if (!replay.entrants[place].present) continue;
      // A tick with fewer robot records than entrants is padded with a default robot.
      const ReplayRobot robot = place < tick.robots.size() ? tick.robots[place] : ReplayRobot{};
      ReplayRobot& was = before[place];
      std::uint8_t flags = static_cast<std::uint8_t>(static_cast<int>(robot.state) << kStateShift);
      if (robot.alive) flags |= kAlive;
      if (robot.moving) flags |= kMoving;
      // Optional fields are written only when they differ from the robot's previous record, so a
      // robot that never prints, faults or turns costs just the flag byte and three differences.
      if (robot.last_printed && robot.last_printed != was.last_printed) flags |= kPrinted;
      if (robot.fault != was.fault) flags |= kFault;
      if (robot.destroyed_at != was.destroyed_at) flags |= kDestroyed;
      if (robot.heading != was.heading) flags |= kHeading;
      out.byte(flags);
      out.signed_number(wrapped_difference(robot.at.x, was.at.x));
      out.signed_number(wrapped_difference(robot.at.y, was.at.y));
      out.signed_number(static_cast<std::int64_t>(robot.damage) - was.damage);
      if (flags & kPrinted) {
        out.signed_number(robot.last_printed->tick);
        out.signed_number(robot.last_printed->value);
      }
      if (flags & kFault) out.text(robot.fault);
      if (flags & kDestroyed) out.signed_number(robot.destroyed_at);
      if (flags & kHeading) out.signed_number(robot.heading);
      // Must come after every field is written, because each later change is measured against this
      // record.
      was = robot;
    }
    const std::size_t shells = std::min<std::size_t>(tick.shells.size(), kMaxShells);
    out.number(shells);
    for (std::size_t i = 0; i < shells; ++i) write_shot(out, tick.shells[i].at, tick.shells[i].owner, tick.shells[i].power);
    const std::size_t bursts = std::min<std::size_t>(tick.bursts.size(), kMaxShells);
    out.number(bursts);
    for (std::size_t i = 0; i < bursts; ++i) write_shot(out, tick.bursts[i].at, tick.bursts[i].owner, tick.bursts[i].power);
    const std::size_t hurt = std::min<std::size_t>(tick.hurt.size(), kMaxShells);
    out.number(hurt);
    for (std::size_t i = 0; i < hurt; ++i) out.number(static_cast<std::uint64_t>(tick.hurt[i]));
    out.byte(static_cast<std::uint8_t>((tick.shot ? kShot : 0) | (tick.collision ? kCollision : 0) |
                                       (tick.destroyed ? kDestroyedAny : 0)));
  }
  out.byte(replay.halted ? 1 : 0);
  for (std::size_t place = 0; place < count; ++place) {
    out.signed_number(place < replay.scores.size() ? replay.scores[place] : 0);
    write_stats(out, place < replay.stats.size() ? replay.stats[place] : RobotStats{});
  }
  return std::move(out.bytes());
}

// Reads what encode_body wrote, checking every count and range as it goes. Version 1 lacks the
// rules edition, headings, and shell owners and powers, so those take their defaults.
Replay decode_body(std::string_view body, int version) {
  Reader in(body);
  Replay replay;
  replay.base_seed = in.number();
  replay.match_seed = in.number();
  const std::uint8_t has_number = in.byte();
  // Bytes that must be 0 or 1 are checked strictly, and any other value counts as damage.
  if (has_number > 1) throw Damaged{"the match number is damaged"};
  if (has_number) replay.number = MatchNumber{in.int_number(), in.int_number()};
  replay.rules = version >= 2 ? static_cast<int>(in.number(kMaxRules, "its rules edition is out of range"))
                              : kSecondEdition;
  const std::uint64_t count = in.number(kMaxEntrants, "it names too many robots");
  // A replay needs at least one entrant and one tick record; this also keeps count - 1, used below
  // for hurt places, from wrapping.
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
  const std::uint64_t ticks = in.number(kMaxTicks, "it holds too many ticks");
  if (ticks == 0) throw Damaged{"it holds no tick"};
  std::vector<ReplayRobot> before(count);
  int last_tick = 0;
  for (std::uint64_t index = 0; index < ticks; ++index) {
    ReplayTick tick;
    // Added in 64 bits so a delta near the int limits cannot overflow before the check. After the
    // first record, each tick must come strictly later than the last.
    const std::int64_t tick_number = static_cast<std::int64_t>(last_tick) + in.int_number();
    if (tick_number < 0 || tick_number > std::numeric_limits<int>::max() ||
        (index > 0 && tick_number <= last_tick)) {
      throw Damaged{"its ticks are out of order"};
    }
    tick.tick = last_tick = static_cast<int>(tick_number);
    tick.robots.resize(count);
    for (std::uint64_t place = 0; place < count; ++place) {
      if (!replay.entrants[place].present) continue;
      // Starts from the previous record so that fields without their flag keep their earlier
      // values.
      ReplayRobot robot = before[place];
      const std::uint8_t flags = in.byte();
      // State value 3 has no ProgramState, and the heading flag is refused in version 1.
      if ((version < 2 && (flags & kHeading)) || ((flags & kStateMask) >> kStateShift) > 2)
        throw Damaged{"a robot's state is damaged"};
      robot.alive = flags & kAlive;
      robot.moving = flags & kMoving;
      robot.state = static_cast<ProgramState>((flags & kStateMask) >> kStateShift);
      robot.at.x = wrapped_sum(robot.at.x, in.signed_number());
      robot.at.y = wrapped_sum(robot.at.y, in.signed_number());
      // The change is bounded before adding so the 64-bit sum stays far inside its range; the
      // result must still fit in an int.
      const std::int64_t change = in.signed_number();
      if (change > (std::int64_t{1} << 33) || change < -(std::int64_t{1} << 33))
        throw Damaged{"a number is out of range"};
      const std::int64_t damage = static_cast<std::int64_t>(robot.damage) + change;
      if (damage < std::numeric_limits<int>::min() || damage > std::numeric_limits<int>::max())
        throw Damaged{"a number is out of range"};
      robot.damage = static_cast<int>(damage);
      if (flags & kPrinted) robot.last_printed = PrintedValue{in.int_number(), in.int_number()};
      if (flags & kFault) robot.fault = in.text();
      if (flags & kDestroyed) robot.destroyed_at = in.int_number();
      if (flags & kHeading) {
        robot.heading = in.int_number();
        // Only headings 0 to 359 are accepted.
        if (robot.heading < 0 || robot.heading >= 360) throw Damaged{"a robot's heading is out of range"};
      }
      tick.robots[place] = robot;
      before[place] = std::move(robot);
    }
    const std::uint64_t shells = in.number(kMaxShells, "a tick holds too many shells");
    for (std::uint64_t i = 0; i < shells; ++i) tick.shells.push_back(read_shot<SceneShell>(in, version, count));
    const std::uint64_t bursts = in.number(kMaxShells, "a tick holds too many bursts");
    for (std::uint64_t i = 0; i < bursts; ++i) tick.bursts.push_back(read_shot<SceneBurst>(in, version, count));
    const std::uint64_t hurt = in.number(kMaxShells, "a tick names too many robots");
    // Hurt places are entrant indexes, so 0..count-1; duplicates are allowed and kept in order.
    for (std::uint64_t i = 0; i < hurt; ++i)
      tick.hurt.push_back(static_cast<int>(in.number(count - 1, "a tick names no such robot")));
    const std::uint8_t events = in.byte();
    if (events > 7) throw Damaged{"a tick's events are damaged"};
    tick.shot = events & kShot;
    tick.collision = events & kCollision;
    tick.destroyed = events & kDestroyedAny;
    replay.ticks.push_back(std::move(tick));
  }
  const std::uint8_t halted = in.byte();
  if (halted > 1) throw Damaged{"its end is damaged"};
  replay.halted = halted == 1;
  for (std::uint64_t place = 0; place < count; ++place) {
    replay.scores.push_back(in.int_number());
    replay.stats.push_back(read_stats(in));
  }
  if (!in.done()) throw Damaged{"something follows its end"};
  return replay;
}

}  // namespace

// Builds the view of one tick record. An index past the end shows the last record, and an empty
// replay gives a default Scene. Entrants that are absent or lack a robot record show their load
// problem as the reason; present ones show the fault text only while faulted.
Scene Replay::scene(std::size_t index) const {
  Scene scene;
  if (ticks.empty()) return scene;
  index = std::min(index, ticks.size() - 1);
  const ReplayTick& tick = ticks[index];
  const bool at_end = index + 1 == ticks.size();
  scene.tick = tick.tick;
  scene.rules = rules;
  scene.shells = tick.shells;
  scene.bursts = tick.bursts;
  for (std::size_t place = 0; place < entrants.size(); ++place) {
    const ReplayEntrant& entrant = entrants[place];
    SceneRobot robot;
    robot.name = entrant.name;
    robot.present = entrant.present;
    if (entrant.present && place < tick.robots.size()) {
      const ReplayRobot& at = tick.robots[place];
      robot.at = at.at;
      robot.heading = at.heading;
      robot.damage = at.damage;
      robot.alive = at.alive;
      robot.destroyed_at = at.destroyed_at;
      robot.moving = at.moving;
      robot.state = at.state;
      robot.last_printed = at.last_printed;
      if (at.state == ProgramState::kFaulted) robot.reason = at.fault;
    } else {
      robot.reason = entrant.problem;
    }
    if (at_end && place < scores.size()) robot.score = scores[place];
    if (at_end && place < stats.size()) robot.stats = stats[place];
    scene.robots.push_back(std::move(robot));
  }
  return scene;
}

// Compresses the body at zlib's best level into a buffer of compressBound's size, then puts the
// header in front. An empty result means compression failed, and save_replay treats it as a failed
// write.
std::string encode_replay(const Replay& replay) {
  const std::string body = encode_body(replay);
  uLongf packed_size = compressBound(static_cast<uLong>(body.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                reinterpret_cast<const Bytef*>(body.data()), static_cast<uLong>(body.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    return {};
  }
  packed.resize(packed_size);
  // Always writes the current version; the header's size is that of the uncompressed body, which
  // decode_replay needs to size its buffer.
  std::string file(kReplayMagic, kMagicSize);
  put_u16(file, static_cast<std::uint16_t>(kReplayVersion));
  put_u32(file, static_cast<std::uint32_t>(body.size()));
  return file + packed;
}

// The checks run from cheapest to dearest: magic and version first, so a newer file is named as
// such whatever its layout; then the header length, the claimed size, unpacking and parsing.
std::variant<Replay, ReplayProblem> decode_replay(std::string_view bytes) {
  if (bytes.size() < kMagicSize + 2 || bytes.substr(0, kMagicSize) != std::string_view(kReplayMagic, kMagicSize)) {
    return ReplayProblem{"it is not a replay"};
  }
  const int version = static_cast<unsigned char>(bytes[kMagicSize]) |
                      static_cast<unsigned char>(bytes[kMagicSize + 1]) << 8;
  if (version < kOldestReplayVersion || version > kReplayVersion) {
    return ReplayProblem{"it is a replay of version " + std::to_string(version) +
                         ", and this program reads versions " + std::to_string(kOldestReplayVersion) +
                         " to " + std::to_string(kReplayVersion) +
                         (version > kReplayVersion ? " (a newer program made it)" : "")};
  }
  if (bytes.size() < kHeaderSize) return ReplayProblem{"it is damaged: it ends too early"};
  const std::uint32_t body_size = get_u32(bytes, kMagicSize + 2);
  // Caps the allocation below at kMaxBody whatever the header claims.
  if (body_size > kMaxBody) return ReplayProblem{"it is damaged: it claims to be too large"};
  std::string body(body_size, '\0');
  uLongf unpacked = body_size;
  const std::string_view packed = bytes.substr(kHeaderSize);
  // The unpacked length must equal the header's size exactly; zlib's own checks reject a damaged
  // or truncated stream.
  if (uncompress(reinterpret_cast<Bytef*>(body.data()), &unpacked,
                 reinterpret_cast<const Bytef*>(packed.data()), static_cast<uLong>(packed.size())) != Z_OK ||
      unpacked != body_size) {
    return ReplayProblem{"it is damaged: its contents do not unpack"};
  }
  // Damaged is the only exception turned into a ReplayProblem here.
  try {
    return decode_body(body, version);
  } catch (const Damaged& damaged) {
    return ReplayProblem{std::string("it is damaged: ") + damaged.what};
  }
}

}  // namespace gearfray::arena
