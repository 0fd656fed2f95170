// The texts of ERROR.TXT, which the hub shows on its 80-column screen, and
// the disassembly of an instruction.
#include <algorithm>

#include "machine/builtins.h"
#include "lang/compiler.h"

namespace gearfray::robots {
namespace {

// Source lines are shown cut to this width, around the caret.
constexpr std::size_t kShownWidth = kListedLineChars;
constexpr std::string_view kIndent = "  ";

// `before`, the number, `after` (appended, not added up with +, which
// GCC 12 at -O3 warns of wrongly).
std::string with_number(std::string_view before, std::int32_t value, std::string_view after = {}) {
  std::string text(before);
  text += std::to_string(value);
  text += after;
  return text;
}

}  // namespace

// Each diagnostic takes three lines: the place and message, the source line cut to kShownWidth,
// and a caret under the column. A count of the errors follows.
std::string error_listing(const CompileResult& result, std::string_view output_name) {
  std::string text;
  for (const Diagnostic& d : result.errors) {
    text += d.file + " line " + std::to_string(d.line) + " column " + std::to_string(d.column) +
            ": " + d.message + "\n";
    // Column 0 is treated as the first column.
    std::size_t caret = d.column > 0 ? d.column - 1 : 0;
    std::size_t first = 0;
    // The shown text starts at the line's beginning unless the caret would fall outside the width;
    // it then starts half a width before the caret. Example with a width of 70 and column 100:
    // caret 99, first 64, and the caret drawn 35 spaces in.
    if (caret >= kShownWidth) first = caret - kShownWidth / 2;
    // If the cut starts beyond the line's end, the line shows empty but the caret is still drawn.
    std::string shown = first < d.source_line.size() ? d.source_line.substr(first, kShownWidth)
                                                     : std::string();
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    text += std::string(kIndent) + shown + "\n";
    text += std::string(kIndent) + std::string(caret - first, ' ') + "^\n";
  }
  const std::size_t n = result.errors.size();
  text += std::to_string(n) + (n == 1 ? " error" : " errors");
  if (result.stopped_early) text += " (the compiler stopped there)";
  text += "; " + std::string(output_name) + " was not written.\n";
  return text;
}

std::string success_listing(std::string_view source_name, const Program& program,
                            std::string_view output_name, std::size_t output_bytes) {
  return std::string(source_name) + " compiled without errors: " +
         std::to_string(program.code.size()) + " instructions, " +
         std::to_string(program.global_cells) + " global cells; " + std::string(output_name) +
         " written (" + std::to_string(output_bytes) + " bytes).\n";
}

std::string instruction_text(const Program& program, std::uint32_t pc) {
  // A pc past the code, or an opcode beyond kOpCount, shows as "?".
  if (pc >= program.code.size()) return "?";
  const Instruction& in = program.code[pc];
  if (static_cast<int>(in.op) >= kOpCount) return "?";
  const OpInfo& info = op_info(in.op);
  const auto operand = [&](OperandKind kind, std::int32_t value) -> std::string {
    switch (kind) {
      case OperandKind::kConstant:
        // A loaded program's operand is the value itself. Otherwise it is an index into constants,
        // shown as "#index" when out of range.
        if (program.constants_resolved) return std::to_string(value);
        return value >= 0 && static_cast<std::size_t>(value) < program.constants.size()
                   ? std::to_string(program.constants[static_cast<std::size_t>(value)])
                   : with_number("#", value);
      case OperandKind::kFunction:
        if (value >= 0 && static_cast<std::size_t>(value) < program.functions.size() &&
            !program.functions[static_cast<std::size_t>(value)].name.empty())
          return program.functions[static_cast<std::size_t>(value)].name;
        return with_number("#", value);
      case OperandKind::kBuiltin:
        if (value >= 0 && value < kBuiltinCount)
          return std::string(builtin_info(static_cast<Builtin>(value)).name);
        return with_number("#", value);
      case OperandKind::kTarget:
        return with_number("-> ", value);
      case OperandKind::kSize:
        return with_number("[", value, "]");
      case OperandKind::kAmount:
        // Amounts always carry a sign: "+1" and "-1".
        return with_number(value < 0 ? "" : "+", value);
      default:
        return std::to_string(value);
    }
  };
  std::string text(info.text);
  for (int i = 0; i < info.operands; ++i) text += ' ' + operand(info.kinds[i], in.operand(i));
  return text;
}

}  // namespace gearfray::robots
