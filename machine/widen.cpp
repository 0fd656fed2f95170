#include "machine/widen.h"

namespace gearfray::robots {
namespace {

// Moves every instruction place that `program` names (jump targets,
// function entries, line entries) by `moved`, which has an entry for each
// instruction and one for the end of the code. A place outside the code
// (only a damaged file has one) moves to one that is outside it still.
void move_places(Program& program, const std::vector<std::uint32_t>& moved) {
  constexpr std::uint32_t kOutside = 0x7FFFFFFF;
  const auto at = [&](std::int64_t place) {
    return place >= 0 && static_cast<std::size_t>(place) < moved.size()
               ? moved[static_cast<std::size_t>(place)]
               : kOutside;
  };
  for (Instruction& in : program.code) {
    if (static_cast<int>(in.op) >= kOpCount) continue;  // refused by the loader
    const OpInfo& info = op_info(in.op);
    for (int i = 0; i < info.operands; ++i) {
      if (info.kinds[i] == OperandKind::kTarget)
        in.operand(i) = static_cast<std::int32_t>(at(in.operand(i)));
    }
  }
  for (Function& f : program.functions) f.entry = at(f.entry);
  for (LineEntry& entry : program.lines) entry.instruction = at(entry.instruction);
}

// The wide instruction that the run at `code[pc]` begins, the longest, or
// nothing (kCount). No run may take in a place in `starts`, but for a line
// that begins at the jump that ends it (the jump back of a loop), which
// goes with the line before.
Op widest_at(const std::vector<Instruction>& code, std::size_t pc, const std::vector<bool>& starts,
             const std::vector<bool>& line_starts) {
  Op best = Op::kCount;
  int best_length = 1;
  for (int op = kNarrowOpCount; op < kOpCount; ++op) {
    const OpInfo& info = kOpInfo[op];
    if (info.length <= best_length || pc + info.length > code.size()) continue;
    bool match = true;
    for (int i = 0; i < info.length && match; ++i) {
      const bool jump_of_a_line = i + 1 == info.length && info.parts[i] == Op::kJump;
      match = code[pc + i].op == info.parts[i] &&
              (i == 0 || !starts[pc + i] || (jump_of_a_line && !line_starts[pc + i]));
    }
    if (match) {
      best = static_cast<Op>(op);
      best_length = info.length;
    }
  }
  return best;
}

}  // namespace

bool has_wide_instructions(const Program& program) {
  for (const Instruction& in : program.code) {
    if (is_wide(in.op)) return true;
  }
  return false;
}

Program widen(const Program& program) {
  const std::vector<Instruction>& code = program.code;
  // The places where something begins, which no run may take in.
  std::vector<bool> starts(code.size() + 1, false);
  const auto mark = [&](std::int64_t place) {
    if (place >= 0 && static_cast<std::size_t>(place) < starts.size())
      starts[static_cast<std::size_t>(place)] = true;
  };
  for (const Instruction& in : code) {
    if (static_cast<int>(in.op) >= kOpCount) continue;
    const OpInfo& info = op_info(in.op);
    for (int i = 0; i < info.operands; ++i) {
      if (info.kinds[i] == OperandKind::kTarget) mark(in.operand(i));
    }
  }
  for (const Function& f : program.functions) mark(f.entry);
  std::vector<bool> line_starts = starts;  // the places that more than a line begins at
  for (const LineEntry& entry : program.lines) mark(entry.instruction);

  Program wide = program;
  wide.code.clear();
  std::vector<std::uint32_t> moved(code.size() + 1);
  for (std::size_t pc = 0; pc < code.size();) {
    const Op op = widest_at(code, pc, starts, line_starts);
    const std::uint32_t here = static_cast<std::uint32_t>(wide.code.size());
    if (op == Op::kCount) {
      moved[pc] = here;
      wide.code.push_back(code[pc++]);
      continue;
    }
    const OpInfo& info = op_info(op);
    Instruction in;
    in.op = op;
    int operand = 0;
    for (int i = 0; i < info.length; ++i, ++pc) {
      moved[pc] = here;
      const OpInfo& part = op_info(code[pc].op);  // a narrow one: it matched
      for (int k = 0; k < part.operands; ++k) in.operand(operand++) = code[pc].operand(k);
    }
    wide.code.push_back(in);
  }
  moved[code.size()] = static_cast<std::uint32_t>(wide.code.size());
  // A line that began inside a run (at its last jump) goes with the line
  // the run began in.
  std::vector<LineEntry> lines;
  for (const LineEntry& entry : program.lines) {
    const std::uint32_t at = entry.instruction;
    if (at > 0 && at < code.size() && moved[at] == moved[at - 1]) continue;
    lines.push_back(entry);
  }
  wide.lines = std::move(lines);
  move_places(wide, moved);
  return wide;
}

Program narrow(const Program& program, std::vector<std::uint32_t>* first_part) {
  Program spelled = program;
  spelled.code.clear();
  std::vector<std::uint32_t> moved(program.code.size() + 1);
  for (std::size_t pc = 0; pc < program.code.size(); ++pc) {
    const Instruction& in = program.code[pc];
    moved[pc] = static_cast<std::uint32_t>(spelled.code.size());
    if (!is_wide(in.op)) {
      spelled.code.push_back(in);
      continue;
    }
    const OpInfo& info = op_info(in.op);
    int operand = 0;
    for (int i = 0; i < info.length; ++i) {
      Instruction part;
      part.op = info.parts[i];
      const int operands = op_info(part.op).operands;
      for (int k = 0; k < operands; ++k) part.operand(k) = in.operand(operand++);
      spelled.code.push_back(part);
    }
  }
  moved[program.code.size()] = static_cast<std::uint32_t>(spelled.code.size());
  move_places(spelled, moved);
  if (first_part) *first_part = std::move(moved);
  return spelled;
}

}  // namespace gearfray::robots
