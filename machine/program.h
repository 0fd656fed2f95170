// A compiled robot as the machine runs it: what the compiler produces, what
// a .rac file holds and what the loader hands back after checking it.
#ifndef GEARFRAY_MACHINE_PROGRAM_H
#define GEARFRAY_MACHINE_PROGRAM_H

#include <cstdint>
#include <string>
#include <vector>

#include "machine/arithmetic.h"
#include "machine/opcodes.h"

namespace gearfray::robots {

// An instruction and its operands: a narrow one has at most a and b; a
// wide one (opcodes.h) the operands of its parts, in order, in a to d.
struct Instruction {
  Op op = Op::kHalt;
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::int32_t c = 0;
  std::int32_t d = 0;
  std::int32_t operand(int i) const { return i == 0 ? a : i == 1 ? b : i == 2 ? c : d; }
  std::int32_t& operand(int i) { return i == 0 ? a : i == 1 ? b : i == 2 ? c : d; }
};

// A named local variable, array or array parameter of a function, for the
// debugger. An array parameter takes two cells: the reference to the
// caller's array and its size.
struct LocalSymbol {
  enum Kind : std::uint8_t { kVariable = 0, kArray = 1, kArrayParameter = 2 };
  std::string name;
  std::uint32_t cell = 0;  // the frame slot of its first cell
  std::uint32_t size = 1;  // cells of an array; 1 otherwise
  Kind kind = kVariable;
  bool operator==(const LocalSymbol&) const = default;
};

struct Function {
  std::string name;
  std::uint32_t entry = 0;       // index of its first instruction
  std::uint32_t parameters = 0;  // the first `parameters` locals
  std::uint32_t locals = 0;      // local cells, parameters included
  std::uint32_t max_stack = 0;   // deepest operand stack (set by the loader's check)
  // Its locals by name, in the order declared; empty when the file does
  // not say (a .rac older than version 3).
  std::vector<LocalSymbol> local_names;
};

// A named global variable or array, for the debugger and fault reports.
struct GlobalSymbol {
  std::string name;
  std::uint32_t cell = 0;
  std::uint32_t size = 1;
};

// Instructions from `instruction` on come from line `line` of file `file`,
// up to the next entry.
struct LineEntry {
  std::uint32_t instruction = 0;
  std::uint32_t file = 0;
  std::uint32_t line = 0;
};

struct Program {
  std::string robot_name;
  std::uint32_t global_cells = 0;
  std::vector<GlobalSymbol> globals;
  // functions[0] is the start-up code: global initialisers, then main().
  // The functions stand in the order of their code and cover it whole.
  std::vector<Function> functions;
  std::vector<Cell> constants;
  // In a Program the compiler builds, kConst operands index `constants`;
  // the loader resolves them so that a loaded program's kConst carries the
  // value itself.
  std::vector<Instruction> code;
  std::vector<std::string> files;
  std::vector<LineEntry> lines;
  bool constants_resolved = false;
  // Whether the functions' local_names are known (a compiled program, or a
  // .rac of version 3 on), so that unnamed cells are the compiler's own.
  bool has_local_names = false;
  // The edition of the language the robot was compiled for (1 for a
  // version-1 .rac, 2 for version 2 or 3, 3 for version 4): a robot keeps
  // the costs and the built-ins of its edition.
  std::uint16_t edition = 3;
};

// Where an instruction comes from: file name and line, or an empty file
// name when the line table does not say.
struct SourcePlace {
  std::string file;
  std::uint32_t line = 0;
};
SourcePlace source_place(const Program& program, std::uint32_t instruction);
// The function whose code holds `instruction`.
const Function* function_at(const Program& program, std::uint32_t instruction);
// The disassembly of one instruction: "load.l 3", "load.g[] 4 [8]",
// "jz -> 12", "call aim", "builtin scan", "inc.l 2 +1"; "?" past the code.
std::string instruction_text(const Program& program, std::uint32_t instruction);

}  // namespace gearfray::robots

#endif
