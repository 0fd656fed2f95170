// The instruction set of the robot machine: a stack machine over 32-bit
// cells. Each instruction has an opcode and up to two operands (a, b).
//
// Every opcode is described once, in GEARFRAY_ROBOT_OPCODES below; the enum,
// the names, the operand counts, the loader's stack-effect check and the
// disassembly all come from it. An entry names, in this order:
//   the enum name, its text in listings,
//   what operand a and operand b are (OperandKind; kNone when absent),
//   the cells it pops and pushes (kVariablePops: the call's parameters or
//   the built-in's arguments; it then pushes 1),
//   how control goes on (Flow), and
//   the edition that brought it (1 or 2).
// The enum's values are stored in .rac files: a new opcode goes at the end.
#ifndef GEARFRAY_ROBOTS_OPCODES_H
#define GEARFRAY_ROBOTS_OPCODES_H

#include <cstdint>
#include <string_view>

namespace gearfray::robots {

// What an operand names, so that listings can show it and the loader knows
// what to check.
enum class OperandKind : std::uint8_t {
  kNone,      // the opcode carries no such operand
  kConstant,  // an index into the constants (in a loaded program: the value)
  kGlobal,    // a global cell
  kLocal,     // a local slot of the frame
  kReference, // the local slot of an array reference, its size in the next slot
  kSize,      // an array's size in cells
  kTarget,    // an instruction of the same function
  kFunction,  // an index into the functions
  kBuiltin,   // a built-in function number
  kAmount,    // a number added as it stands
};

// How control goes on after an instruction.
enum class Flow : std::uint8_t {
  kNext,    // to the next instruction
  kJump,    // to operand a, always
  kBranch,  // to operand a or to the next instruction
  kCall,    // into the function operand a, and back to the next instruction
  kStop,    // nowhere in this function (return, halt)
};

inline constexpr std::int8_t kVariablePops = -1;

// X(name, text, operand a, operand b, pops, pushes, flow, edition)
#define GEARFRAY_ROBOT_OPCODES(X)                                                        \
  /* push constants[a] (in a loaded program: a is the value) */                          \
  X(kConst, "const", kConstant, kNone, 0, 1, kNext, 1)                                   \
  X(kLoadGlobal, "load.g", kGlobal, kNone, 0, 1, kNext, 1)                               \
  X(kStoreGlobal, "store.g", kGlobal, kNone, 1, 0, kNext, 1)                             \
  X(kLoadLocal, "load.l", kLocal, kNone, 0, 1, kNext, 1)                                 \
  X(kStoreLocal, "store.l", kLocal, kNone, 1, 0, kNext, 1)                               \
  /* a = first cell, b = size: pop index, push cell a + index */                         \
  X(kLoadGlobalAt, "load.g[]", kGlobal, kSize, 1, 1, kNext, 1)                           \
  /* a = first cell, b = size: pop value, pop index, store */                            \
  X(kStoreGlobalAt, "store.g[]", kGlobal, kSize, 2, 0, kNext, 1)                         \
  X(kLoadLocalAt, "load.l[]", kLocal, kSize, 1, 1, kNext, 1)                             \
  X(kStoreLocalAt, "store.l[]", kLocal, kSize, 2, 0, kNext, 1)                           \
  X(kAdd, "add", kNone, kNone, 2, 1, kNext, 1)                                           \
  X(kSub, "sub", kNone, kNone, 2, 1, kNext, 1)                                           \
  X(kMul, "mul", kNone, kNone, 2, 1, kNext, 1)                                           \
  X(kDiv, "div", kNone, kNone, 2, 1, kNext, 1)                                           \
  X(kMod, "mod", kNone, kNone, 2, 1, kNext, 1)                                           \
  X(kNeg, "neg", kNone, kNone, 1, 1, kNext, 1)                                           \
  /* 1 when zero, else 0 */                                                              \
  X(kNot, "not", kNone, kNone, 1, 1, kNext, 1)                                           \
  X(kEqual, "eq", kNone, kNone, 2, 1, kNext, 1)                                          \
  X(kNotEqual, "ne", kNone, kNone, 2, 1, kNext, 1)                                       \
  X(kLess, "lt", kNone, kNone, 2, 1, kNext, 1)                                           \
  X(kLessEqual, "le", kNone, kNone, 2, 1, kNext, 1)                                      \
  X(kGreater, "gt", kNone, kNone, 2, 1, kNext, 1)                                        \
  X(kGreaterEqual, "ge", kNone, kNone, 2, 1, kNext, 1)                                   \
  X(kJump, "jump", kTarget, kNone, 0, 0, kJump, 1)                                       \
  /* pop, jump when zero */                                                              \
  X(kJumpIfZero, "jz", kTarget, kNone, 1, 0, kBranch, 1)                                 \
  /* the function's parameters are on the stack */                                       \
  X(kCall, "call", kFunction, kNone, kVariablePops, 1, kCall, 1)                         \
  /* pop the result, leave the function, push the result */                              \
  X(kReturn, "return", kNone, kNone, 1, 0, kStop, 1)                                     \
  X(kBuiltin, "builtin", kBuiltin, kNone, kVariablePops, 1, kNext, 1)                    \
  X(kPop, "pop", kNone, kNone, 1, 0, kNext, 1)                                           \
  /* the program has ended */                                                            \
  X(kHalt, "halt", kNone, kNone, 0, 0, kStop, 1)                                         \
  /* add b to local a (no stack effect) */                                               \
  X(kIncLocal, "inc.l", kLocal, kAmount, 0, 0, kNext, 1)                                 \
  /* pop b, pop a, jump unless a < b */                                                  \
  X(kJumpNotLess, "jnlt", kTarget, kNone, 2, 0, kBranch, 1)                              \
  X(kBitAnd, "and", kNone, kNone, 2, 1, kNext, 2)                                        \
  X(kBitOr, "or", kNone, kNone, 2, 1, kNext, 2)                                          \
  X(kBitXor, "xor", kNone, kNone, 2, 1, kNext, 2)                                        \
  X(kBitNot, "bnot", kNone, kNone, 1, 1, kNext, 2)                                       \
  X(kShiftLeft, "shl", kNone, kNone, 2, 1, kNext, 2)                                     \
  X(kShiftRight, "shr", kNone, kNone, 2, 1, kNext, 2)                                    \
  /* a = first cell, b = size: push the array's reference, push b */                     \
  X(kGlobalArrayRef, "ref.g", kGlobal, kSize, 0, 2, kNext, 2)                            \
  X(kLocalArrayRef, "ref.l", kLocal, kSize, 0, 2, kNext, 2)                              \
  /* a = local slot of a reference (its size in a + 1): pop index, push the cell */      \
  X(kLoadRefAt, "load.r[]", kReference, kNone, 1, 1, kNext, 2)                               \
  /* as kLoadRefAt: pop value, pop index, store */                                       \
  X(kStoreRefAt, "store.r[]", kReference, kNone, 2, 0, kNext, 2)

enum class Op : std::uint8_t {
#define GEARFRAY_OP_ENUM(name, text, a, b, pops, pushes, flow, edition) name,
  GEARFRAY_ROBOT_OPCODES(GEARFRAY_OP_ENUM)
#undef GEARFRAY_OP_ENUM
  kCount
};

inline constexpr int kOpCount = static_cast<int>(Op::kCount);

struct OpInfo {
  std::string_view text;
  OperandKind a;
  OperandKind b;
  std::int8_t pops;  // kVariablePops: the call's parameters or the built-in's arguments
  std::int8_t pushes;
  Flow flow;
  std::uint8_t edition;
  std::uint8_t operands;  // operands it carries in a .rac file
};

inline constexpr OpInfo kOpInfo[kOpCount] = {
#define GEARFRAY_OP_INFO(name, text, a, b, pops, pushes, flow, edition)                    \
  OpInfo{text,                                                                             \
         OperandKind::a,                                                                   \
         OperandKind::b,                                                                   \
         pops,                                                                             \
         pushes,                                                                           \
         Flow::flow,                                                                       \
         edition,                                                                          \
         static_cast<std::uint8_t>((OperandKind::a != OperandKind::kNone) +                \
                                   (OperandKind::b != OperandKind::kNone))},
    GEARFRAY_ROBOT_OPCODES(GEARFRAY_OP_INFO)
#undef GEARFRAY_OP_INFO
};

constexpr const OpInfo& op_info(Op op) { return kOpInfo[static_cast<int>(op)]; }

// The opcodes of the first edition, the only ones a version-1 .rac holds:
// they come first.
inline constexpr int kFirstEditionOpCount = [] {
  int count = 0;
  while (count < kOpCount && kOpInfo[count].edition == 1) ++count;
  return count;
}();

namespace opcode_checks {
constexpr bool entries_sound() {
  for (int op = 0; op < kOpCount; ++op) {
    const OpInfo& info = kOpInfo[op];
    if (info.text.empty()) return false;
    if (info.a == OperandKind::kNone && info.b != OperandKind::kNone) return false;
    if (info.a == OperandKind::kSize || info.a == OperandKind::kAmount) return false;
    if (info.b != OperandKind::kNone && info.b != OperandKind::kSize &&
        info.b != OperandKind::kAmount)
      return false;
    if (info.edition != 1 && info.edition != 2) return false;
    if (info.edition == 1 && op >= kFirstEditionOpCount) return false;  // editions in order
    if (info.pops < kVariablePops || info.pushes < 0 || info.pushes > 2) return false;
    const bool jumps = info.flow == Flow::kJump || info.flow == Flow::kBranch;
    if (jumps != (info.a == OperandKind::kTarget)) return false;
    if ((info.flow == Flow::kCall) != (info.a == OperandKind::kFunction)) return false;
    if (info.pops == kVariablePops &&
        info.a != OperandKind::kFunction && info.a != OperandKind::kBuiltin)
      return false;
    for (int other = 0; other < op; ++other) {
      if (kOpInfo[other].text == info.text) return false;
    }
  }
  return true;
}
}  // namespace opcode_checks
static_assert(opcode_checks::entries_sound(), "an opcode's entry is incomplete or inconsistent");
// .rac files store these numbers.
static_assert(static_cast<int>(Op::kAdd) == 9 && static_cast<int>(Op::kJump) == 22 &&
              static_cast<int>(Op::kJumpNotLess) == 30 && static_cast<int>(Op::kStoreRefAt) == 40 &&
              kFirstEditionOpCount == 31 && kOpCount == 41);

// An array reference is a cell: a global array's first cell, or for a
// local array kStackReference plus its first cell's place on the stack.
inline constexpr std::int32_t kStackReference = 1 << 20;

// "add", "load.l"; "?" for a number that is no opcode.
const char* op_name(Op op);

}  // namespace gearfray::robots

#endif
