/*
 * Looks up what an instruction index stands for: the opcode's text, and, by binary search over
 * tables sorted by starting instruction, the line entry or function that covers it.
 */
#include "machine/program.h"

#include <algorithm>

namespace gearfray::robots {

const char* op_name(Op op) {
  const int index = static_cast<int>(op);
  return index >= 0 && index < kOpCount ? kOpInfo[index].text.data() : "?";
}

SourcePlace source_place(const Program& program, std::uint32_t instruction) {
  const auto after = std::upper_bound(
      program.lines.begin(), program.lines.end(), instruction,
      [](std::uint32_t value, const LineEntry& entry) { return value < entry.instruction; });
  // An instruction before the first line entry, or an entry naming a file past the file table,
  // gives an empty place.
  if (after == program.lines.begin()) return {};
  const LineEntry& entry = *(after - 1);
  if (entry.file >= program.files.size()) return {};
  return SourcePlace{program.files[entry.file], entry.line};
}

const Function* function_at(const Program& program, std::uint32_t instruction) {
  const auto after = std::upper_bound(
      program.functions.begin(), program.functions.end(), instruction,
      [](std::uint32_t value, const Function& f) { return value < f.entry; });
  if (after == program.functions.begin()) return nullptr;
  return &*(after - 1);
}

}  // namespace gearfray::robots
