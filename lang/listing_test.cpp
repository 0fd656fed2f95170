// The disassembly of instructions, as the debugger and the tests show them.
#include <gtest/gtest.h>

#include "machine/builtins.h"
#include "machine/program.h"

namespace gearfray::robots {
namespace {

TEST(InstructionText, ShowsEachKindOfOperand) {
  Program program;
  program.functions.resize(2);
  program.functions[1].name = "aim";
  program.constants = {700, -3};
  const struct {
    Instruction in;
    const char* text;
  } cases[] = {
      {{Op::kAdd, 0, 0}, "add"},
      {{Op::kConst, 1, 0}, "const -3"},  // the constant, not its index
      {{Op::kConst, 9, 0}, "const #9"},
      {{Op::kLoadLocal, 3, 0}, "load.l 3"},
      {{Op::kStoreGlobalAt, 4, 8}, "store.g[] 4 [8]"},
      {{Op::kJumpIfZero, 12, 0}, "jz -> 12"},
      {{Op::kCall, 1, 0}, "call aim"},
      {{Op::kCall, 5, 0}, "call #5"},
      {{Op::kBuiltin, static_cast<std::int32_t>(Builtin::kScan), 0}, "builtin scan"},
      {{Op::kIncLocal, 2, -1}, "inc.l 2 -1"},
      {{Op::kIncLocal, 2, 1}, "inc.l 2 +1"},
      {{Op::kLoadRefAt, 0, 0}, "load.r[] 0"},
      {{Op::kCount, 0, 0}, "?"},
  };
  for (const auto& c : cases) program.code.push_back(c.in);
  for (std::uint32_t pc = 0; pc < std::size(cases); ++pc)
    EXPECT_EQ(instruction_text(program, pc), cases[pc].text) << "instruction " << pc;
  EXPECT_EQ(instruction_text(program, static_cast<std::uint32_t>(std::size(cases))), "?");

  // A loaded program's kConst carries the value itself.
  program.constants_resolved = true;
  EXPECT_EQ(instruction_text(program, 2), "const 9");
}

}  // namespace
}  // namespace gearfray::robots
