/*
 * Turns a Program into the bytes of a .rac file and loads such bytes back, refusing any file whose
 * header, sections or code fail a check. write_rac_version builds the body with Writer, which
 * writes little-endian integers and length-prefixed names, then prepends magic, version, zero
 * flags, body length and checksum. load_rac checks that header and then reads the body with
 * Reader, which turns short reads into zeros and a flag, so every section is parsed before a
 * single refusal is given. check_program then validates the tables and walks each function's paths
 * to bound its operand stack and set max_stack. Only after these checks are kConst operands
 * replaced by constant values.
 */
#include "machine/rac_format.h"

#include <cstring>
#include <optional>

#include "machine/builtins.h"
#include "machine/folder.h"
#include "machine/machine.h"
#include "machine/widen.h"

namespace gearfray::robots {
namespace {

// Collects bytes low byte first. A name longer than kMaxNameLength is cut to that length, so its
// u16 prefix always passes Reader::text's limit.
class Writer {
 public:
  void u8(std::uint8_t v) { bytes.push_back(v); }
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
  }
  // 0x01020304 is written as 04 03 02 01.
  void u32(std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) u8(static_cast<std::uint8_t>(v >> shift));
  }
  // A negative value keeps its two's-complement bits: -1 is written as FF FF FF FF.
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void text(const std::string& s) {
    const std::size_t length = std::min<std::size_t>(s.size(), kMaxNameLength);
    u16(static_cast<std::uint16_t>(length));
    bytes.insert(bytes.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(length));
  }
  std::vector<std::uint8_t> bytes;
};

// Reads the body; every read past the end marks the reader as truncated
// and yields zeros, so parsing can go on to one clear message.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool truncated() const { return truncated_; }
  bool at_end() const { return position_ == bytes_.size(); }
  std::uint8_t u8() {
    if (position_ >= bytes_.size()) {
      truncated_ = true;
      return 0;
    }
    return bytes_[position_++];
  }
  std::uint16_t u16() {
    const std::uint16_t low = u8();
    // The low byte is read into its own variable first because, in one expression, the order of
    // the two u8() calls would be unsequenced and the bytes could swap.
    return static_cast<std::uint16_t>(low | (u8() << 8));
  }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    // Low byte first, matching Writer::u32.
    for (int shift = 0; shift < 32; shift += 8) v |= static_cast<std::uint32_t>(u8()) << shift;
    return v;
  }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  std::string text() {
    const std::uint16_t length = u16();
    // A length over kMaxNameLength marks the name bad; a length within the limit but past the end
    // marks truncation. Either way the rest of the body is skipped, so later reads see truncation,
    // and load_rac tests bad_text() first so a too-long name gets its own message.
    if (length > kMaxNameLength || length > bytes_.size() - position_) {
      truncated_ = truncated_ || length <= kMaxNameLength;
      bad_text_ = length > kMaxNameLength;
      position_ = bytes_.size();
      return {};
    }
    std::string s(reinterpret_cast<const char*>(bytes_.data() + position_), length);
    position_ += length;
    return s;
  }
  bool bad_text() const { return bad_text_; }
  // A count of items of at least `item_size` bytes each that can still be
  // in the file: a larger count is truncation, not an allocation.
  bool room_for(std::uint32_t count, std::size_t item_size) {
    // The product is taken in 64 bits so a huge count cannot wrap. For example, 1,000,000 globals
    // at 10 bytes each need 10,000,000 bytes; with fewer bytes left the caller skips the section
    // and truncation is reported, with no resize.
    if (static_cast<std::uint64_t>(count) * item_size > bytes_.size() - position_) {
      truncated_ = true;
      return false;
    }
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  bool truncated_ = false;
  bool bad_text_ = false;
};

// Reads a little-endian u32 at a fixed header offset. load_rac calls it only after confirming the
// header's kRacHeaderSize bytes are present.
std::uint32_t get_u32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::string corrupt(std::uint32_t instruction, const std::string& what) {
  return "corrupt code: instruction " + std::to_string(instruction) + " " + what;
}

struct StackEffect {
  std::uint32_t pops;
  std::uint32_t pushes;
};

// Takes pops and pushes from the opcode table. A variable-pop opcode pops the parameter count of
// the function, or the argument count of the built-in, named by operand a. Operand a must already
// be range-checked, as check_function's first pass does.
StackEffect stack_effect(const Program& program, const Instruction& in) {
  if (in.op == Op::kCount) return {0, 0};
  const OpInfo& info = op_info(in.op);
  const std::uint32_t pushes = static_cast<std::uint32_t>(info.pushes);
  if (info.pops != kVariablePops) return {static_cast<std::uint32_t>(info.pops), pushes};
  if (info.a == OperandKind::kFunction) return {program.functions[in.a].parameters, pushes};
  return {builtin_info(static_cast<Builtin>(in.a)).arguments, pushes};
}

// True when cells first to first+size-1 all lie below `cells`, summed in 64 bits so a first near
// the int32 maximum cannot wrap. For example, first 6 and size 4 fit in 10 cells; first 7 does
// not.
bool in_range(std::int32_t first, std::int32_t size, std::uint32_t cells) {
  return first >= 0 && size >= 1 &&
         static_cast<std::uint64_t>(first) + static_cast<std::uint64_t>(size) <= cells;
}

// Checks the operands of every instruction of function `index` and follows
// every path through it to find its deepest operand stack. Returns an
// error, or nothing when the function is sound.
// When the function needs more stack than a robot has, `overflow_at`
// (when given) receives the instruction that passes it.
// `shown`, when given, names for each instruction the one of the file that
// it is a part of (the file's wide instructions are checked spelled out).
std::optional<std::string> check_function(Program& program, std::uint32_t index,
                                          std::uint32_t* overflow_at = nullptr,
                                          const std::vector<std::uint32_t>* shown = nullptr) {
  // Names the instruction as the file numbers it: with `shown`, a spelled-out part maps back to
  // its wide instruction.
  const auto corrupt = [shown](std::uint32_t pc, const std::string& what) {
    return robots::corrupt(shown && pc < shown->size() ? (*shown)[pc] : pc, what);
  };
  Function& f = program.functions[index];
  const std::uint32_t begin = f.entry;
  // The function ends where the next one begins. check_program's table checks keep entries
  // increasing and inside the code, so begin is below end.
  const std::uint32_t end = index + 1 < program.functions.size()
                                ? program.functions[index + 1].entry
                                : static_cast<std::uint32_t>(program.code.size());
  for (std::uint32_t pc = begin; pc < end; ++pc) {
    Instruction& in = program.code[pc];
    // Jumps may land only inside the same function, which keeps the depth walk below within
    // [begin, end).
    const auto target_ok = [&] {
      return in.a >= static_cast<std::int32_t>(begin) && in.a < static_cast<std::int32_t>(end);
    };
    // Guarded by its own opcode bound, so op_info is reached only for a known opcode even though
    // this test comes before the unknown-opcode one.
    if (program.edition < 2 && static_cast<int>(in.op) < kOpCount && op_info(in.op).edition > 1)
      return corrupt(pc, "has an opcode that version 1 does not have");
    if (static_cast<int>(in.op) >= kOpCount) return corrupt(pc, "has an unknown opcode");
    const OpInfo& info = op_info(in.op);
    // An array opcode carries its size in b, so b cells from a are checked instead of one.
    const bool array = info.b == OperandKind::kSize;
    switch (info.a) {
      case OperandKind::kConstant:
        if (in.a < 0 || static_cast<std::uint32_t>(in.a) >= program.constants.size())
          return corrupt(pc, "names a constant that is not in the file");
        break;
      case OperandKind::kGlobal:
        if (!in_range(in.a, array ? in.b : 1, program.global_cells))
          return corrupt(pc, array ? "uses a global array outside the robot's memory"
                                   : "uses a global cell outside the robot's memory");
        break;
      case OperandKind::kLocal:
        if (!in_range(in.a, array ? in.b : 1, f.locals))
          return corrupt(pc, array ? "uses a local array outside its frame"
                                   : "uses a local outside its frame");
        break;
      case OperandKind::kReference:
        // An array parameter takes two frame cells, reference and size, so both must fit.
        if (!in_range(in.a, 2, f.locals))
          return corrupt(pc, "uses an array parameter outside its frame");
        break;
      case OperandKind::kTarget:
        if (!target_ok()) return corrupt(pc, "jumps outside its function");
        break;
      case OperandKind::kFunction:
        // Index 0, the start-up code, may never be called.
        if (in.a <= 0 || static_cast<std::uint32_t>(in.a) >= program.functions.size())
          return corrupt(pc, "calls a function that is not in the file");
        break;
      case OperandKind::kBuiltin:
        if (in.a < 0 || in.a >= builtin_count_of_edition(program.edition))
          return corrupt(pc, "calls an unknown built-in function");
        break;
      case OperandKind::kNone:
      case OperandKind::kSize:
      case OperandKind::kAmount:
        break;
    }
    // The start-up code has no caller to return to.
    if (in.op == Op::kReturn && index == 0) return corrupt(pc, "returns from the start-up code");
  }

  // Depth of the operand stack before each instruction, following jumps.
  constexpr std::int64_t kUnseen = -1;
  // depth[i] is the stack depth before instruction begin+i, or kUnseen. An instruction is pushed
  // only when first seen, so the loop makes at most end-begin visits.
  std::vector<std::int64_t> depth(end - begin, kUnseen);
  std::vector<std::uint32_t> pending{begin};
  depth[0] = 0;
  std::uint32_t deepest = 0;
  // Locals and the operand stack share kStackCells cells: a function with L locals may stack
  // kStackCells minus L values.
  const std::uint32_t room = kStackCells - f.locals;
  while (!pending.empty()) {
    const std::uint32_t pc = pending.back();
    pending.pop_back();
    const Instruction& in = program.code[pc];
    const StackEffect effect = stack_effect(program, in);
    const std::int64_t before = depth[pc - begin];
    // Refuses an instruction that pops more values than the depth known to reach it.
    if (before < static_cast<std::int64_t>(effect.pops)) return corrupt(pc, "takes more values than the stack holds");
    const std::int64_t after = before - effect.pops + effect.pushes;
    if (after > room) {
      if (overflow_at) *overflow_at = pc;
      return corrupt(pc, "needs more stack than a robot has");
    }
    // The larger of before and after counts. For example, at depth 5 an instruction that pops 3
    // and pushes 1 leaves 3, yet 5 were held, so deepest becomes 5.
    deepest = std::max(deepest, static_cast<std::uint32_t>(std::max(before, after)));
    auto flow_to = [&](std::uint32_t next) -> std::optional<std::string> {
      if (next >= end) return corrupt(pc, "runs off the end of its function");
      std::int64_t& seen = depth[next - begin];
      // The first path to reach an instruction fixes its depth; every later path must match it, so
      // each instruction has one depth and is walked once.
      if (seen == kUnseen) {
        seen = after;
        pending.push_back(next);
      } else if (seen != after) {
        return corrupt(next, "is reached with different stack depths");
      }
      return std::nullopt;
    };
    const Flow flow = op_info(in.op).flow;
    // A branch both jumps and falls through, a jump only jumps, a stop does neither, and the rest
    // fall through. Falling past end is refused, so a function's last reachable instruction must
    // jump or stop.
    const bool jumps = flow == Flow::kJump || flow == Flow::kBranch;
    const bool falls_through = flow != Flow::kJump && flow != Flow::kStop;
    if (jumps) {
      if (auto error = flow_to(static_cast<std::uint32_t>(in.a))) return error;
    }
    if (falls_through) {
      if (auto error = flow_to(pc + 1)) return error;
    }
  }
  // Set only when the whole function passes; on an error max_stack keeps its earlier value.
  f.max_stack = deepest;
  return std::nullopt;
}

// Checks the function table, local names, globals and line table before any code, because
// check_function relies on increasing entries and bounded frames. Returns the first error found.
std::optional<std::string> check_program(Program& program,
                                         const std::vector<std::uint32_t>* shown = nullptr) {
  if (program.functions.empty()) return "the file holds no functions";
  if (program.code.empty()) return "the file holds no code";
  if (program.global_cells > kMaxGlobalCells) return "the robot's memory is too large";
  for (std::uint32_t i = 0; i < program.functions.size(); ++i) {
    const Function& f = program.functions[i];
    const std::string which = "corrupt function table: function " + std::to_string(i);
    // Entries start at 0 and strictly increase, so each function covers the code up to the next
    // and together they cover all of it.
    if (i == 0 && f.entry != 0) return which + " does not start the code";
    if (i > 0 && f.entry <= program.functions[i - 1].entry) return which + " is out of place";
    if (f.entry >= program.code.size()) return which + " starts past the code";
    if (f.parameters > f.locals || f.locals > kStackCells) return which + " has a bad frame";
    if (i == 0 && f.parameters != 0) return which + ", the start-up code, takes parameters";
  }
  for (std::uint32_t i = 0; i < program.functions.size(); ++i) {
    const Function& f = program.functions[i];
    for (const LocalSymbol& local : f.local_names) {
      // An array needs at least one cell, an array parameter exactly two, anything else one. A
      // kind above kArrayParameter is an unknown byte from the file.
      const bool size_ok = local.kind == LocalSymbol::kArray ? local.size >= 1
                           : local.kind == LocalSymbol::kArrayParameter ? local.size == 2
                                                                         : local.size == 1;
      if (local.kind > LocalSymbol::kArrayParameter || !size_ok ||
          !in_range(static_cast<std::int32_t>(local.cell), static_cast<std::int32_t>(local.size),
                    f.locals))
        return "corrupt local names: " + local.name + " of function " + std::to_string(i) +
               " lies outside its frame";
    }
  }
  for (const GlobalSymbol& g : program.globals) {
    if (!in_range(static_cast<std::int32_t>(g.cell), static_cast<std::int32_t>(g.size),
                  program.global_cells))
      return "corrupt symbol table: " + g.name + " lies outside the robot's memory";
  }
  for (std::size_t i = 0; i < program.lines.size(); ++i) {
    const LineEntry& entry = program.lines[i];
    // Instructions must not decrease from entry to entry, as source_place's binary search needs.
    if (entry.instruction >= program.code.size() || entry.file >= program.files.size() ||
        (i > 0 && entry.instruction < program.lines[i - 1].instruction))
      return "corrupt line table: entry " + std::to_string(i) + " is out of place";
    if (entry.line == 0 || entry.line > kMaxSourceLine)
      return "corrupt line table: entry " + std::to_string(i) + " names line " +
             std::to_string(entry.line) + ", which no source has";
  }
  // Code comes last, after the tables it depends on.
  for (std::uint32_t i = 0; i < program.functions.size(); ++i) {
    if (auto error = check_function(program, i, nullptr, shown)) return error;
  }
  return std::nullopt;
}

// Checks a program that holds wide instructions: spelled out, it must pass
// every check of the narrow code, and then each of its functions needs the
// stack that its spelled-out code needs.
std::optional<std::string> check_wide_program(Program& program) {
  std::vector<std::uint32_t> first_part;
  // first_part[pc] is the first spelled-out instruction of wide instruction pc. The loop below
  // reads first_part[pc + 1], so it must hold one more entry than the wide code.
  Program spelled = narrow(program, &first_part);
  std::vector<std::uint32_t> shown(spelled.code.size());
  for (std::uint32_t pc = 0; pc < program.code.size(); ++pc) {
    // If wide instruction 4 spells out as parts 7 to 9, shown[7], shown[8] and shown[9] are 4, so
    // errors name instruction 4.
    for (std::uint32_t part = first_part[pc]; part < first_part[pc + 1]; ++part) shown[part] = pc;
  }
  if (auto error = check_program(spelled, &shown)) return error;
  // Indexes both programs alike, relying on the spelled-out program keeping one function for each
  // wide one.
  for (std::size_t i = 0; i < program.functions.size(); ++i)
    program.functions[i].max_stack = spelled.functions[i].max_stack;
  return std::nullopt;
}

LoadResult refuse(std::string why) { return LoadResult{nullptr, std::move(why)}; }

}  // namespace

// FNV-1a: each byte is XORed in and the hash is multiplied by the prime, wrapping mod 2^32. An
// empty body hashes to the starting value itself.
std::uint32_t rac_checksum(std::span<const std::uint8_t> bytes) {
  std::uint32_t hash = 2166136261u;
  for (std::uint8_t b : bytes) {
    hash ^= b;
    hash *= 16777619u;
  }
  return hash;
}

std::uint16_t rac_version_for(std::uint16_t edition) {
  // Edition 1 gives version 1, edition 2 gives kLastSecondEditionRacVersion, and edition 3 or
  // above gives kRacVersion.
  return edition < 2 ? 1 : edition < 3 ? kLastSecondEditionRacVersion : kRacVersion;
}

std::uint16_t edition_of_rac_version(std::uint16_t version) {
  // Versions 2 and 3 hold second-edition robots; 4 and 5 hold third-edition ones.
  return version < 2 ? 1 : version <= kLastSecondEditionRacVersion ? 2 : 3;
}

std::vector<std::uint8_t> write_rac(const Program& program) {
  return write_rac_version(program, rac_version_for(program.edition));
}

std::vector<std::uint8_t> write_rac_version(const Program& given, std::uint16_t version) {
  // Version 5 on holds the code in wide instructions, older ones narrow.
  const Program program =
      version >= kFirstVersionWithWideInstructions ? widen(given)
      : has_wide_instructions(given)               ? narrow(given)
                                                   : given;
  // Sections go in the order load_rac reads them: name, globals, functions, constants, code,
  // files, lines, then local names. A change here must be mirrored there.
  Writer body;
  body.text(program.robot_name);
  body.u32(program.global_cells);
  body.u32(static_cast<std::uint32_t>(program.globals.size()));
  for (const GlobalSymbol& g : program.globals) {
    body.text(g.name);
    body.u32(g.cell);
    body.u32(g.size);
  }
  body.u32(static_cast<std::uint32_t>(program.functions.size()));
  for (const Function& f : program.functions) {
    body.text(f.name);
    body.u32(f.entry);
    body.u32(f.parameters);
    body.u32(f.locals);
  }
  body.u32(static_cast<std::uint32_t>(program.constants.size()));
  for (Cell c : program.constants) body.i32(c);
  body.u32(static_cast<std::uint32_t>(program.code.size()));
  for (const Instruction& in : program.code) {
    body.u8(static_cast<std::uint8_t>(in.op));
    // Each opcode writes exactly its table's operand count; an opcode out of range writes none.
    const int operands = static_cast<int>(in.op) < kOpCount ? op_info(in.op).operands : 0;
    for (int i = 0; i < operands; ++i) body.i32(in.operand(i));
  }
  body.u32(static_cast<std::uint32_t>(program.files.size()));
  for (const std::string& file : program.files) body.text(file);
  body.u32(static_cast<std::uint32_t>(program.lines.size()));
  for (const LineEntry& entry : program.lines) {
    body.u32(entry.instruction);
    body.u32(entry.file);
    body.u32(entry.line);
  }
  if (version >= kFirstVersionWithLocalNames) {
    for (const Function& f : program.functions) {
      body.u32(static_cast<std::uint32_t>(f.local_names.size()));
      for (const LocalSymbol& local : f.local_names) {
        body.text(local.name);
        body.u32(local.cell);
        body.u32(local.size);
        body.u8(local.kind);
      }
    }
  }

  // Header of 16 bytes: magic, u16 version, u16 zero flags, u32 body length, and u32 checksum of
  // the body alone.
  Writer file;
  for (char c : kRacMagic) file.u8(static_cast<std::uint8_t>(c));
  file.u16(version);
  file.u16(0);
  file.u32(static_cast<std::uint32_t>(body.bytes.size()));
  file.u32(rac_checksum(body.bytes));
  file.bytes.insert(file.bytes.end(), body.bytes.begin(), body.bytes.end());
  return file.bytes;
}

LoadResult load_rac(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < sizeof kRacMagic ||
      std::memcmp(bytes.data(), kRacMagic, sizeof kRacMagic) != 0)
    return refuse("not a compiled robot (the file does not begin with GRAC)");
  if (bytes.size() < kRacHeaderSize) return refuse("the file is truncated (its header is cut short)");
  // Version sits at bytes 4 and 5, flags at 6 and 7, length at 8 to 11 and checksum at 12 to 15,
  // as written by write_rac_version.
  const std::uint16_t version = static_cast<std::uint16_t>(bytes[4] | bytes[5] << 8);
  if (version < kOldestRacVersion || version > kRacVersion)
    return refuse("compiled robot format version " + std::to_string(version) +
                  " is not one of the versions " + std::to_string(kOldestRacVersion) + " to " +
                  std::to_string(kRacVersion) + " that this program reads; compile the robot again");
  const std::uint16_t flags = static_cast<std::uint16_t>(bytes[6] | bytes[7] << 8);
  if (flags != 0) return refuse("the file is damaged (unknown flags in its header)");
  const std::uint32_t length = get_u32(bytes, 8);
  const std::span<const std::uint8_t> body = bytes.subspan(kRacHeaderSize);
  // The body must be exactly `length` bytes, neither shorter nor longer.
  if (body.size() < length) return refuse("the file is truncated");
  if (body.size() > length) return refuse("the file is damaged (bytes after its end)");
  if (rac_checksum(body) != get_u32(bytes, 12))
    return refuse("the file is damaged (its checksum does not match)");

  auto program = std::make_shared<Program>();
  program->edition = edition_of_rac_version(version);
  Reader in(body);
  program->robot_name = in.text();
  program->global_cells = in.u32();
  const std::uint32_t symbols = in.u32();
  // Each count passes room_for with the least size its items can take: a global is a 2-byte name
  // length plus two u32s, 10 bytes. A false count is taken as truncation before any resize.
  if (in.room_for(symbols, 10)) {
    program->globals.resize(symbols);
    for (GlobalSymbol& g : program->globals) {
      g.name = in.text();
      g.cell = in.u32();
      g.size = in.u32();
    }
  }
  const std::uint32_t functions = in.u32();
  // Functions, constants, code and files also have hard limits, refused outright rather than read.
  if (functions > kMaxFunctions) return refuse("the file holds too many functions");
  if (in.room_for(functions, 14)) {
    program->functions.resize(functions);
    for (Function& f : program->functions) {
      f.name = in.text();
      f.entry = in.u32();
      f.parameters = in.u32();
      f.locals = in.u32();
    }
  }
  const std::uint32_t constants = in.u32();
  if (constants > kMaxConstants) return refuse("the file holds too many constants");
  if (in.room_for(constants, 4)) {
    program->constants.resize(constants);
    for (Cell& c : program->constants) c = in.i32();
  }
  const std::uint32_t instructions = in.u32();
  if (instructions > kMaxInstructions) return refuse("the file holds too much code");
  if (in.room_for(instructions, 1)) {
    program->code.resize(instructions);
    // Stops once truncated, since every later read would yield only zeros.
    for (std::uint32_t i = 0; i < instructions && !in.truncated(); ++i) {
      Instruction& instruction = program->code[i];
      const std::uint8_t op = in.u8();
      // Each opcode is checked as it is read because the number of operand bytes that follow
      // depends on kOpInfo[op].
      if (op >= kOpCount) return refuse(corrupt(i, "has an unknown opcode"));
      instruction.op = static_cast<Op>(op);
      if (is_wide(instruction.op) && version < kFirstVersionWithWideInstructions)
        return refuse(corrupt(i, "has an opcode that version " + std::to_string(version) +
                                     " does not have"));
      for (int k = 0; k < kOpInfo[op].operands; ++k) instruction.operand(k) = in.i32();
    }
  }
  const std::uint32_t files = in.u32();
  if (files > kMaxFiles) return refuse("the file names too many source files");
  if (in.room_for(files, 2)) {
    program->files.resize(files);
    for (std::string& name : program->files) name = in.text();
  }
  const std::uint32_t lines = in.u32();
  if (in.room_for(lines, 12)) {
    program->lines.resize(lines);
    for (LineEntry& entry : program->lines) {
      entry.instruction = in.u32();
      entry.file = in.u32();
      entry.line = in.u32();
    }
  }
  program->has_local_names = version >= kFirstVersionWithLocalNames;
  if (program->has_local_names) {
    for (Function& f : program->functions) {
      const std::uint32_t count = in.u32();
      // A count that cannot fit ends the section; later functions keep empty local_names, and
      // truncation is reported below.
      if (!in.room_for(count, 11)) break;
      f.local_names.resize(count);
      for (LocalSymbol& local : f.local_names) {
        local.name = in.text();
        local.cell = in.u32();
        local.size = in.u32();
        local.kind = static_cast<LocalSymbol::Kind>(in.u8());
      }
    }
  }
  // Tested in this order so that a too-long name, which also skips the rest of the body, is not
  // reported as truncation.
  if (in.bad_text()) return refuse("the file is damaged (a name is too long)");
  if (in.truncated()) return refuse("the file is truncated (a section is cut short)");
  if (!in.at_end()) return refuse("the file is damaged (bytes after its last section)");

  // Wide code is checked through its narrow spelling; both paths fill each function's max_stack.
  if (auto error = has_wide_instructions(*program) ? check_wide_program(*program)
                                                   : check_program(*program))
    return refuse(*error);
  // After the checks, every operand of constant kind is replaced by the constant it indexes, and
  // constants_resolved records that kConst now carries values.
  for (Instruction& instruction : program->code) {
    const OpInfo& info = op_info(instruction.op);
    for (int k = 0; k < info.operands; ++k) {
      if (info.kinds[k] == OperandKind::kConstant)
        instruction.operand(k) = program->constants[static_cast<std::size_t>(instruction.operand(k))];
    }
  }
  program->constants_resolved = true;
  return LoadResult{std::move(program), {}};
}

// Reports the first limit passed, in this order: code size, a kConst index at or past
// kMaxConstants, a line past kMaxSourceLine, then stack.
std::optional<CodeLimitPassed> code_limit_passed(Program& program) {
  if (program.code.size() > kMaxInstructions)
    return CodeLimitPassed{CodeLimit::kInstructions, kMaxInstructions};
  for (std::uint32_t pc = 0; pc < program.code.size(); ++pc) {
    const Instruction& in = program.code[pc];
    if (in.op == Op::kConst && static_cast<std::uint32_t>(in.a) >= kMaxConstants)
      return CodeLimitPassed{CodeLimit::kConstants, pc};
  }
  for (const LineEntry& entry : program.lines) {
    if (entry.line > kMaxSourceLine)
      return CodeLimitPassed{CodeLimit::kSourceLine, entry.instruction};
  }
  // The stack check of the loader itself.
  for (std::uint32_t i = 0; i < program.functions.size(); ++i) {
    constexpr std::uint32_t kNowhere = ~0u;
    std::uint32_t at = kNowhere;
    // check_function can fail for other reasons, but only a stack overflow sets `at`, so other
    // errors are passed over here. Each function that passes gets its max_stack set.
    if (check_function(program, i, &at) && at != kNowhere)
      return CodeLimitPassed{CodeLimit::kStack, at};
  }
  return std::nullopt;
}

LoadResult load_robot(std::string_view robot_name) {
  const std::string wanted = std::string(robot_name) + ".rac";
  // An empty name or one holding '/' is refused, so only a file of the current folder is read.
  if (robot_name.empty() || robot_name.find('/') != std::string_view::npos)
    return refuse("'" + std::string(robot_name) + "' is not the name of a robot in this folder");
  const std::optional<std::string> found = find_file_any_case(wanted);
  if (!found) return refuse("cannot find the compiled robot " + wanted + " in this folder");
  const std::optional<std::string> bytes = read_file(*found, kMaxRacBytes);
  if (!bytes) return refuse("cannot read " + *found);
  // The size is checked again after reading, refusing anything over kMaxRacBytes.
  if (bytes->size() > kMaxRacBytes) return refuse(*found + " is too big for a compiled robot");
  LoadResult result = load_rac(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  // The refusal is prefixed with the file name as found, in its own letter case.
  if (!result) result.error = *found + ": " + result.error;
  return result;
}

}  // namespace gearfray::robots
