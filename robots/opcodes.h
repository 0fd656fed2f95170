// The instruction set of the robot machine: a stack machine over 32-bit
// cells. Each instruction has an opcode and up to two operands; the table
// below gives, for each, how many operands it carries in a .rac file.
#ifndef GEARFRAY_ROBOTS_OPCODES_H
#define GEARFRAY_ROBOTS_OPCODES_H

#include <cstdint>

namespace gearfray::robots {

enum class Op : std::uint8_t {
  kConst,         // a = constant index: push constants[a] (in memory: a is the value)
  kLoadGlobal,    // a = global cell: push it
  kStoreGlobal,   // a = global cell: pop into it
  kLoadLocal,     // a = local slot: push it
  kStoreLocal,    // a = local slot: pop into it
  kLoadGlobalAt,  // a = first cell, b = size: pop index, push cell a + index
  kStoreGlobalAt, // a = first cell, b = size: pop value, pop index, store
  kLoadLocalAt,   // as kLoadGlobalAt for a local array
  kStoreLocalAt,  // as kStoreGlobalAt for a local array
  kAdd,
  kSub,
  kMul,
  kDiv,
  kMod,
  kNeg,
  kNot,           // 1 when zero, else 0
  kEqual,
  kNotEqual,
  kLess,
  kLessEqual,
  kGreater,
  kGreaterEqual,
  kJump,          // a = target instruction
  kJumpIfZero,    // a = target: pop, jump when zero
  kCall,          // a = function index: its parameters are on the stack
  kReturn,        // pop the result, leave the function, push the result
  kBuiltin,       // a = built-in function number
  kPop,
  kHalt,          // the program has ended
  kIncLocal,      // a = local slot, b = amount: add b to it (no stack effect)
  kJumpNotLess,   // a = target: pop b, pop a, jump unless a < b
  // The second edition's.
  kBitAnd,
  kBitOr,
  kBitXor,
  kBitNot,
  kShiftLeft,
  kShiftRight,
  kGlobalArrayRef, // a = first cell, b = size: push the array's reference, push b
  kLocalArrayRef,  // as kGlobalArrayRef for a local array
  kLoadRefAt,      // a = local slot of a reference (its size in a + 1): pop index, push the cell
  kStoreRefAt,     // as kLoadRefAt: pop value, pop index, store
  kCount
};

inline constexpr int kOpCount = static_cast<int>(Op::kCount);
// The opcodes of the first edition, the only ones a version-1 .rac holds.
inline constexpr int kFirstEditionOpCount = static_cast<int>(Op::kJumpNotLess) + 1;

// An array reference is a cell: a global array's first cell, or for a
// local array kStackReference plus its first cell's place on the stack.
inline constexpr std::int32_t kStackReference = 1 << 20;

// Operands that each opcode carries in a .rac file.
inline constexpr std::uint8_t kOperandCount[kOpCount] = {
    1, 1, 1, 1, 1, 2, 2, 2, 2,       // const, loads and stores
    0, 0, 0, 0, 0, 0, 0,             // add .. not
    0, 0, 0, 0, 0, 0,                // comparisons
    1, 1, 1, 0, 1, 0, 0,             // jump .. halt
    2, 1,                            // inc-local, jump-not-less
    0, 0, 0, 0, 0, 0,                // bit operators
    2, 2, 1, 1};                     // array references

const char* op_name(Op op);

}  // namespace gearfray::robots

#endif
