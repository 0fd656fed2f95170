// A compiled robot as the machine runs it: what the compiler produces, what
// a .rac file holds and what the loader hands back after checking it.
#ifndef GEARFRAY_ROBOTS_PROGRAM_H
#define GEARFRAY_ROBOTS_PROGRAM_H

#include <cstdint>
#include <string>
#include <vector>

#include "robots/arithmetic.h"
#include "robots/opcodes.h"

namespace gearfray::robots {

struct Instruction {
  Op op = Op::kHalt;
  std::int32_t a = 0;
  std::int32_t b = 0;
};

struct Function {
  std::string name;
  std::uint32_t entry = 0;       // index of its first instruction
  std::uint32_t parameters = 0;  // the first `parameters` locals
  std::uint32_t locals = 0;      // local cells, parameters included
  std::uint32_t max_stack = 0;   // deepest operand stack (set by the loader's check)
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
  // The edition of the language the robot was compiled for (its .rac
  // version): a first-edition robot keeps the first edition's costs.
  std::uint16_t edition = 2;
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

}  // namespace gearfray::robots

#endif
