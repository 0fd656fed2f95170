/*
 * Builds each function's instruction list and source-line table, then joins them into one Program.
 * emit appends to the current FunctionInfo and adds a line entry only when the source place
 * changes. Folding and fused instructions work by taking back the last instructions emitted with
 * truncate, which also drops their line entries. start_statement sets how far back a fusion may
 * reach. link copies every function's code at an offset, makes jump targets absolute and replaces
 * constant values with indices. check_code_limits maps the first instruction past a loader limit
 * back to its source line.
 */
#include "lang/emitter.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "machine/arithmetic.h"
#include "machine/rac_format.h"

namespace gearfray::robots {
namespace {

// link relocates only these operations' targets, so any operation that carries a jump target in
// `a` must be listed here.
bool is_jump(Op op) { return op == Op::kJump || op == Op::kJumpIfZero || op == Op::kJumpNotLess; }

// Computes a folded result at compile time. Comparisons become 1 or 0, so 2 < 3 folds to 1; an
// operation not listed folds to 0.
Cell apply(Op op, Cell a, Cell b) {
  switch (op) {
    case Op::kAdd: return wrap_add(a, b);
    case Op::kSub: return wrap_sub(a, b);
    case Op::kMul: return wrap_mul(a, b);
    case Op::kDiv: return robot_div(a, b);
    case Op::kMod: return robot_mod(a, b);
    case Op::kEqual: return a == b;
    case Op::kNotEqual: return a != b;
    case Op::kLess: return a < b;
    case Op::kLessEqual: return a <= b;
    case Op::kGreater: return a > b;
    case Op::kGreaterEqual: return a >= b;
    case Op::kBitAnd: return robot_bit_and(a, b);
    case Op::kBitOr: return robot_bit_or(a, b);
    case Op::kBitXor: return robot_bit_xor(a, b);
    case Op::kShiftLeft: return robot_shift_left(a, b);
    case Op::kShiftRight: return robot_shift_right(a, b);
    default: return 0;
  }
}

}  // namespace

// A new line entry is added only when file or line differs from the last one, so the table stays
// sorted by instruction. An entry that would share an instruction number replaces the old one. The
// returned index is what patch later uses.
std::size_t Emitter::emit(Op op, std::int32_t a, std::int32_t b) {
  std::vector<LineEntry>& lines = fn_->lines;
  if (lines.empty() || lines.back().file != place_file_ || lines.back().line != place_line_) {
    const LineEntry entry{static_cast<std::uint32_t>(here()), place_file_, place_line_};
    if (!lines.empty() && lines.back().instruction == here())
      lines.back() = entry;
    else
      lines.push_back(entry);
  }
  fn_->code.push_back(Instruction{op, a, b});
  return fn_->code.size() - 1;
}

Value Emitter::emit_constant(Cell value) {
  emit(Op::kConst, value);
  return Value{true, value};
}

// Line entries for removed instructions go too, so the line table never points past the end of the
// code.
void Emitter::truncate(std::size_t mark) {
  fn_->code.resize(mark);
  while (!fn_->lines.empty() && fn_->lines.back().instruction >= mark) fn_->lines.pop_back();
}

// Fuses only when the kLess was emitted inside the current statement. For example, `while i < n`
// becomes load i, load n, kJumpNotLess instead of kLess and kJumpIfZero. The returned index is
// then the fused instruction's.
std::size_t Emitter::emit_jump_if_false(std::size_t target) {
  if (!fn_->code.empty() && fn_->code.back().op == Op::kLess && here() > statement_start_) {
    fn_->code.back() = Instruction{Op::kJumpNotLess, static_cast<std::int32_t>(target), 0};
    return here() - 1;
  }
  return emit(Op::kJumpIfZero, static_cast<std::int32_t>(target));
}

// `operands` is how many trailing kConst instructions to take back. For 2 + 3, const 2 and const 3
// are truncated and a single const 5 is emitted.
Value Emitter::fold(std::size_t operands, Cell value) {
  truncate(here() - operands);
  return emit_constant(value);
}

// A result that is not constant returns Value{}, so later folding never takes back a non-constant
// instruction.
Value Emitter::binary(Op op, Value left, Value right) {
  if (left.constant && right.constant) return fold(2, apply(op, left.value, right.value));
  emit(op);
  return {};
}

void Emitter::load(const Symbol& s) {
  if (s.kind == Symbol::kGlobal)
    emit(Op::kLoadGlobal, static_cast<std::int32_t>(s.cell));
  else
    emit(Op::kLoadLocal, static_cast<std::int32_t>(s.cell));
}

// Matches the last three instructions as kLoadLocal of the same slot, kConst k, and kAdd or kSub,
// all within this statement. Before link, a kConst's `a` holds the number itself. For example, x =
// x - 5 becomes kIncLocal slot, -5.
void Emitter::store_local(std::uint32_t cell) {
  // x = x + k becomes one instruction.
  const std::vector<Instruction>& code = fn_->code;
  const std::size_t n = code.size();
  const std::int32_t slot = static_cast<std::int32_t>(cell);
  if (n >= 3 && n - 3 >= statement_start_ && code[n - 3].op == Op::kLoadLocal &&
      code[n - 3].a == slot && code[n - 2].op == Op::kConst &&
      (code[n - 1].op == Op::kAdd || code[n - 1].op == Op::kSub)) {
    const Cell k = code[n - 2].a;
    const Cell amount = code[n - 1].op == Op::kAdd ? k : wrap_neg(k);
    truncate(n - 3);
    emit(Op::kIncLocal, slot, amount);
  } else {
    emit(Op::kStoreLocal, slot);
  }
}

// An array parameter is reached through its reference cell. Plain arrays give the machine their
// size in `b` as well.
void Emitter::emit_element(const Symbol& s, bool store) {
  if (s.reference) {
    emit(store ? Op::kStoreRefAt : Op::kLoadRefAt, static_cast<std::int32_t>(s.cell));
    return;
  }
  const bool global = s.kind == Symbol::kGlobal;
  const Op op = store ? (global ? Op::kStoreGlobalAt : Op::kStoreLocalAt)
                      : (global ? Op::kLoadGlobalAt : Op::kLoadLocalAt);
  emit(op, static_cast<std::int32_t>(s.cell), static_cast<std::int32_t>(s.size));
}

// With many functions, spare room would add up to more than their code. A
// long function keeps its room, since copying it would raise the
// compiler's peak instead.
void Emitter::trim(FunctionInfo& f) {
  // 65536 instructions or line entries.
  constexpr std::size_t kLong = 1u << 16;
  if (f.code.size() <= kLong) f.code.shrink_to_fit();
  if (f.lines.size() <= kLong) f.lines.shrink_to_fit();
}

// Functions are laid out in the order of scopes.functions(); each one's function-relative jumps
// and line entries are shifted by its base. Constants are deduplicated: the values 5, 7, 5 give
// the constants list [5, 7] and operands 0, 1, 0. The loop empties each function's code and line
// table, so linking the same scopes again would find no code.
Program link(const std::string& robot_name, Scopes& scopes, const Sources& sources) {
  Program program;
  program.robot_name = robot_name;
  program.global_cells = scopes.global_cells();
  program.globals = scopes.global_symbols();
  program.has_local_names = true;
  program.files = sources.names();
  std::size_t instructions = 0;
  for (const FunctionInfo& f : scopes.functions()) instructions += f.code.size();
  program.code.reserve(instructions);
  std::map<Cell, std::int32_t> constant_index;
  for (FunctionInfo& f : scopes.functions()) {
    const std::uint32_t base = static_cast<std::uint32_t>(program.code.size());
    program.functions.push_back(Function{f.name, base, f.parameters, f.locals, 0, f.local_names});
    for (Instruction in : f.code) {
      if (is_jump(in.op)) in.a += static_cast<std::int32_t>(base);
      if (in.op == Op::kConst) {
        const auto [entry, added] = constant_index.emplace(
            in.a, static_cast<std::int32_t>(program.constants.size()));
        if (added) program.constants.push_back(in.a);
        in.a = entry->second;
      }
      program.code.push_back(in);
    }
    for (LineEntry entry : f.lines) {
      entry.instruction += base;
      program.lines.push_back(entry);
    }
    // Each function's code is in the program now: its own copy goes.
    std::vector<Instruction>().swap(f.code);
    std::vector<LineEntry>().swap(f.lines);
  }
  return program;
}

// Requires result.program to be set. The first limit passed is reported at column 1, and the
// program is then dropped.
void check_code_limits(CompileResult& result, const Sources& sources) {
  Program& program = *result.program;
  const std::optional<CodeLimitPassed> passed = code_limit_passed(program);
  if (!passed) return;
  std::string message;
  switch (passed->limit) {
    case CodeLimit::kInstructions:
      message = "this robot is too big: it makes more than " + std::to_string(kMaxInstructions) +
                " instructions";
      break;
    case CodeLimit::kConstants:
      message = "this robot uses too many different numbers: a robot may use at most " +
                std::to_string(kMaxConstants);
      break;
    case CodeLimit::kStack:
      message = "this needs more room for values than a robot has: split it into several "
                "statements, or pass fewer arguments";
      break;
    case CodeLimit::kSourceLine:
      message = "this file has too many lines for a robot source";
      break;
  }
  std::uint32_t file = 0, line = 1;
  const auto after = std::upper_bound(
      program.lines.begin(), program.lines.end(), passed->instruction,
      [](std::uint32_t value, const LineEntry& entry) { return value < entry.instruction; });
  if (after != program.lines.begin()) {
    file = (after - 1)->file;
    line = (after - 1)->line;
  }
  result.program.reset();
  result.errors.push_back(
      Diagnostic{sources.file(file).name, line, 1, message, sources.line_text(file, line),
                 sources.written_line(file, line)});
}

}  // namespace gearfray::robots
