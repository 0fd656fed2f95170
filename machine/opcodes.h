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
#ifndef GEARFRAY_MACHINE_OPCODES_H
#define GEARFRAY_MACHINE_OPCODES_H

#include <array>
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

// The wide instructions of .rac version 5: each stands for a run of two to
// five of the instructions above, which the compiler writes as one (see
// widen.h). A wide instruction's operands are those of its parts, in order
// (at most four); it does what its parts do, one after the other, and
// costs a budget what they cost, one instruction each. Only its last part
// may jump or return; none calls. The machine carries each out in one step
// (the family names its handler, machine_dispatch.cpp; the operator, its
// arithmetic); it keeps the operand stack's cells that its parts leave,
// not the ones they use on the way.
// X(name, text, family, operator, parts, part 1, ..., part 5 (kHalt past the parts))
#define GEARFRAY_ROBOT_WIDE_OPCODES(X) \
  X(kAddLLLJump, "add.lll.jump", Loop, Add, 5, kLoadLocal, kLoadLocal, kAdd, kStoreLocal, kJump) \
  X(kSubLLLJump, "sub.lll.jump", Loop, Sub, 5, kLoadLocal, kLoadLocal, kSub, kStoreLocal, kJump) \
  X(kTestEqualLL, "jz.eq.ll", Test, Equal, 4, kLoadLocal, kLoadLocal, kEqual, kJumpIfZero, kHalt) \
  X(kTestEqualLC, "jz.eq.lc", Test, Equal, 4, kLoadLocal, kConst, kEqual, kJumpIfZero, kHalt) \
  X(kTestNotEqualLL, "jz.ne.ll", Test, NotEqual, 4, kLoadLocal, kLoadLocal, kNotEqual, kJumpIfZero, kHalt) \
  X(kTestNotEqualLC, "jz.ne.lc", Test, NotEqual, 4, kLoadLocal, kConst, kNotEqual, kJumpIfZero, kHalt) \
  X(kTestLessLL, "jz.lt.ll", Test, Less, 4, kLoadLocal, kLoadLocal, kLess, kJumpIfZero, kHalt) \
  X(kTestLessLC, "jz.lt.lc", Test, Less, 4, kLoadLocal, kConst, kLess, kJumpIfZero, kHalt) \
  X(kTestLessEqualLL, "jz.le.ll", Test, LessEqual, 4, kLoadLocal, kLoadLocal, kLessEqual, kJumpIfZero, kHalt) \
  X(kTestLessEqualLC, "jz.le.lc", Test, LessEqual, 4, kLoadLocal, kConst, kLessEqual, kJumpIfZero, kHalt) \
  X(kTestGreaterLL, "jz.gt.ll", Test, Greater, 4, kLoadLocal, kLoadLocal, kGreater, kJumpIfZero, kHalt) \
  X(kTestGreaterLC, "jz.gt.lc", Test, Greater, 4, kLoadLocal, kConst, kGreater, kJumpIfZero, kHalt) \
  X(kTestGreaterEqualLL, "jz.ge.ll", Test, GreaterEqual, 4, kLoadLocal, kLoadLocal, kGreaterEqual, kJumpIfZero, kHalt) \
  X(kTestGreaterEqualLC, "jz.ge.lc", Test, GreaterEqual, 4, kLoadLocal, kConst, kGreaterEqual, kJumpIfZero, kHalt) \
  X(kAddLLL, "add.lll", BinStore, Add, 4, kLoadLocal, kLoadLocal, kAdd, kStoreLocal, kHalt) \
  X(kAddLCL, "add.lcl", BinStore, Add, 4, kLoadLocal, kConst, kAdd, kStoreLocal, kHalt) \
  X(kSubLLL, "sub.lll", BinStore, Sub, 4, kLoadLocal, kLoadLocal, kSub, kStoreLocal, kHalt) \
  X(kSubLCL, "sub.lcl", BinStore, Sub, 4, kLoadLocal, kConst, kSub, kStoreLocal, kHalt) \
  X(kMulLLL, "mul.lll", BinStore, Mul, 4, kLoadLocal, kLoadLocal, kMul, kStoreLocal, kHalt) \
  X(kMulLCL, "mul.lcl", BinStore, Mul, 4, kLoadLocal, kConst, kMul, kStoreLocal, kHalt) \
  X(kDivLLL, "div.lll", BinStore, Div, 4, kLoadLocal, kLoadLocal, kDiv, kStoreLocal, kHalt) \
  X(kDivLCL, "div.lcl", BinStore, Div, 4, kLoadLocal, kConst, kDiv, kStoreLocal, kHalt) \
  X(kModLLL, "mod.lll", BinStore, Mod, 4, kLoadLocal, kLoadLocal, kMod, kStoreLocal, kHalt) \
  X(kModLCL, "mod.lcl", BinStore, Mod, 4, kLoadLocal, kConst, kMod, kStoreLocal, kHalt) \
  X(kEqualLLL, "eq.lll", BinStore, Equal, 4, kLoadLocal, kLoadLocal, kEqual, kStoreLocal, kHalt) \
  X(kEqualLCL, "eq.lcl", BinStore, Equal, 4, kLoadLocal, kConst, kEqual, kStoreLocal, kHalt) \
  X(kNotEqualLLL, "ne.lll", BinStore, NotEqual, 4, kLoadLocal, kLoadLocal, kNotEqual, kStoreLocal, kHalt) \
  X(kNotEqualLCL, "ne.lcl", BinStore, NotEqual, 4, kLoadLocal, kConst, kNotEqual, kStoreLocal, kHalt) \
  X(kLessLLL, "lt.lll", BinStore, Less, 4, kLoadLocal, kLoadLocal, kLess, kStoreLocal, kHalt) \
  X(kLessLCL, "lt.lcl", BinStore, Less, 4, kLoadLocal, kConst, kLess, kStoreLocal, kHalt) \
  X(kLessEqualLLL, "le.lll", BinStore, LessEqual, 4, kLoadLocal, kLoadLocal, kLessEqual, kStoreLocal, kHalt) \
  X(kLessEqualLCL, "le.lcl", BinStore, LessEqual, 4, kLoadLocal, kConst, kLessEqual, kStoreLocal, kHalt) \
  X(kGreaterLLL, "gt.lll", BinStore, Greater, 4, kLoadLocal, kLoadLocal, kGreater, kStoreLocal, kHalt) \
  X(kGreaterLCL, "gt.lcl", BinStore, Greater, 4, kLoadLocal, kConst, kGreater, kStoreLocal, kHalt) \
  X(kGreaterEqualLLL, "ge.lll", BinStore, GreaterEqual, 4, kLoadLocal, kLoadLocal, kGreaterEqual, kStoreLocal, kHalt) \
  X(kGreaterEqualLCL, "ge.lcl", BinStore, GreaterEqual, 4, kLoadLocal, kConst, kGreaterEqual, kStoreLocal, kHalt) \
  X(kBitAndLLL, "and.lll", BinStore, BitAnd, 4, kLoadLocal, kLoadLocal, kBitAnd, kStoreLocal, kHalt) \
  X(kBitAndLCL, "and.lcl", BinStore, BitAnd, 4, kLoadLocal, kConst, kBitAnd, kStoreLocal, kHalt) \
  X(kBitOrLLL, "or.lll", BinStore, BitOr, 4, kLoadLocal, kLoadLocal, kBitOr, kStoreLocal, kHalt) \
  X(kBitOrLCL, "or.lcl", BinStore, BitOr, 4, kLoadLocal, kConst, kBitOr, kStoreLocal, kHalt) \
  X(kBitXorLLL, "xor.lll", BinStore, BitXor, 4, kLoadLocal, kLoadLocal, kBitXor, kStoreLocal, kHalt) \
  X(kBitXorLCL, "xor.lcl", BinStore, BitXor, 4, kLoadLocal, kConst, kBitXor, kStoreLocal, kHalt) \
  X(kShiftLeftLLL, "shl.lll", BinStore, ShiftLeft, 4, kLoadLocal, kLoadLocal, kShiftLeft, kStoreLocal, kHalt) \
  X(kShiftLeftLCL, "shl.lcl", BinStore, ShiftLeft, 4, kLoadLocal, kConst, kShiftLeft, kStoreLocal, kHalt) \
  X(kShiftRightLLL, "shr.lll", BinStore, ShiftRight, 4, kLoadLocal, kLoadLocal, kShiftRight, kStoreLocal, kHalt) \
  X(kShiftRightLCL, "shr.lcl", BinStore, ShiftRight, 4, kLoadLocal, kConst, kShiftRight, kStoreLocal, kHalt) \
  X(kTestEqualC, "jz.eq.c", TestTop, Equal, 3, kConst, kEqual, kJumpIfZero, kHalt, kHalt) \
  X(kTestNotEqualC, "jz.ne.c", TestTop, NotEqual, 3, kConst, kNotEqual, kJumpIfZero, kHalt, kHalt) \
  X(kTestLessC, "jz.lt.c", TestTop, Less, 3, kConst, kLess, kJumpIfZero, kHalt, kHalt) \
  X(kTestLessEqualC, "jz.le.c", TestTop, LessEqual, 3, kConst, kLessEqual, kJumpIfZero, kHalt, kHalt) \
  X(kTestGreaterC, "jz.gt.c", TestTop, Greater, 3, kConst, kGreater, kJumpIfZero, kHalt, kHalt) \
  X(kTestGreaterEqualC, "jz.ge.c", TestTop, GreaterEqual, 3, kConst, kGreaterEqual, kJumpIfZero, kHalt, kHalt) \
  X(kJumpNotLessLL, "jnlt.ll", Test, Less, 3, kLoadLocal, kLoadLocal, kJumpNotLess, kHalt, kHalt) \
  X(kJumpNotLessLC, "jnlt.lc", Test, Less, 3, kLoadLocal, kConst, kJumpNotLess, kHalt, kHalt) \
  X(kStoreRefAtLC, "store.r[].lc", StoreRef, None, 3, kLoadLocal, kConst, kStoreRefAt, kHalt, kHalt) \
  X(kStoreRefAtLL, "store.r[].ll", StoreRef, None, 3, kLoadLocal, kLoadLocal, kStoreRefAt, kHalt, kHalt) \
  X(kAddLL, "add.ll", BinPush, Add, 3, kLoadLocal, kLoadLocal, kAdd, kHalt, kHalt) \
  X(kAddLC, "add.lc", BinPush, Add, 3, kLoadLocal, kConst, kAdd, kHalt, kHalt) \
  X(kAddGC, "add.gc", BinPush, Add, 3, kLoadGlobal, kConst, kAdd, kHalt, kHalt) \
  X(kSubLL, "sub.ll", BinPush, Sub, 3, kLoadLocal, kLoadLocal, kSub, kHalt, kHalt) \
  X(kSubLC, "sub.lc", BinPush, Sub, 3, kLoadLocal, kConst, kSub, kHalt, kHalt) \
  X(kSubGC, "sub.gc", BinPush, Sub, 3, kLoadGlobal, kConst, kSub, kHalt, kHalt) \
  X(kMulLL, "mul.ll", BinPush, Mul, 3, kLoadLocal, kLoadLocal, kMul, kHalt, kHalt) \
  X(kMulLC, "mul.lc", BinPush, Mul, 3, kLoadLocal, kConst, kMul, kHalt, kHalt) \
  X(kMulGC, "mul.gc", BinPush, Mul, 3, kLoadGlobal, kConst, kMul, kHalt, kHalt) \
  X(kDivLL, "div.ll", BinPush, Div, 3, kLoadLocal, kLoadLocal, kDiv, kHalt, kHalt) \
  X(kDivLC, "div.lc", BinPush, Div, 3, kLoadLocal, kConst, kDiv, kHalt, kHalt) \
  X(kDivGC, "div.gc", BinPush, Div, 3, kLoadGlobal, kConst, kDiv, kHalt, kHalt) \
  X(kModLL, "mod.ll", BinPush, Mod, 3, kLoadLocal, kLoadLocal, kMod, kHalt, kHalt) \
  X(kModLC, "mod.lc", BinPush, Mod, 3, kLoadLocal, kConst, kMod, kHalt, kHalt) \
  X(kModGC, "mod.gc", BinPush, Mod, 3, kLoadGlobal, kConst, kMod, kHalt, kHalt) \
  X(kEqualLL, "eq.ll", BinPush, Equal, 3, kLoadLocal, kLoadLocal, kEqual, kHalt, kHalt) \
  X(kEqualLC, "eq.lc", BinPush, Equal, 3, kLoadLocal, kConst, kEqual, kHalt, kHalt) \
  X(kEqualGC, "eq.gc", BinPush, Equal, 3, kLoadGlobal, kConst, kEqual, kHalt, kHalt) \
  X(kNotEqualLL, "ne.ll", BinPush, NotEqual, 3, kLoadLocal, kLoadLocal, kNotEqual, kHalt, kHalt) \
  X(kNotEqualLC, "ne.lc", BinPush, NotEqual, 3, kLoadLocal, kConst, kNotEqual, kHalt, kHalt) \
  X(kNotEqualGC, "ne.gc", BinPush, NotEqual, 3, kLoadGlobal, kConst, kNotEqual, kHalt, kHalt) \
  X(kLessLL, "lt.ll", BinPush, Less, 3, kLoadLocal, kLoadLocal, kLess, kHalt, kHalt) \
  X(kLessLC, "lt.lc", BinPush, Less, 3, kLoadLocal, kConst, kLess, kHalt, kHalt) \
  X(kLessGC, "lt.gc", BinPush, Less, 3, kLoadGlobal, kConst, kLess, kHalt, kHalt) \
  X(kLessEqualLL, "le.ll", BinPush, LessEqual, 3, kLoadLocal, kLoadLocal, kLessEqual, kHalt, kHalt) \
  X(kLessEqualLC, "le.lc", BinPush, LessEqual, 3, kLoadLocal, kConst, kLessEqual, kHalt, kHalt) \
  X(kLessEqualGC, "le.gc", BinPush, LessEqual, 3, kLoadGlobal, kConst, kLessEqual, kHalt, kHalt) \
  X(kGreaterLL, "gt.ll", BinPush, Greater, 3, kLoadLocal, kLoadLocal, kGreater, kHalt, kHalt) \
  X(kGreaterLC, "gt.lc", BinPush, Greater, 3, kLoadLocal, kConst, kGreater, kHalt, kHalt) \
  X(kGreaterGC, "gt.gc", BinPush, Greater, 3, kLoadGlobal, kConst, kGreater, kHalt, kHalt) \
  X(kGreaterEqualLL, "ge.ll", BinPush, GreaterEqual, 3, kLoadLocal, kLoadLocal, kGreaterEqual, kHalt, kHalt) \
  X(kGreaterEqualLC, "ge.lc", BinPush, GreaterEqual, 3, kLoadLocal, kConst, kGreaterEqual, kHalt, kHalt) \
  X(kGreaterEqualGC, "ge.gc", BinPush, GreaterEqual, 3, kLoadGlobal, kConst, kGreaterEqual, kHalt, kHalt) \
  X(kBitAndLL, "and.ll", BinPush, BitAnd, 3, kLoadLocal, kLoadLocal, kBitAnd, kHalt, kHalt) \
  X(kBitAndLC, "and.lc", BinPush, BitAnd, 3, kLoadLocal, kConst, kBitAnd, kHalt, kHalt) \
  X(kBitAndGC, "and.gc", BinPush, BitAnd, 3, kLoadGlobal, kConst, kBitAnd, kHalt, kHalt) \
  X(kBitOrLL, "or.ll", BinPush, BitOr, 3, kLoadLocal, kLoadLocal, kBitOr, kHalt, kHalt) \
  X(kBitOrLC, "or.lc", BinPush, BitOr, 3, kLoadLocal, kConst, kBitOr, kHalt, kHalt) \
  X(kBitOrGC, "or.gc", BinPush, BitOr, 3, kLoadGlobal, kConst, kBitOr, kHalt, kHalt) \
  X(kBitXorLL, "xor.ll", BinPush, BitXor, 3, kLoadLocal, kLoadLocal, kBitXor, kHalt, kHalt) \
  X(kBitXorLC, "xor.lc", BinPush, BitXor, 3, kLoadLocal, kConst, kBitXor, kHalt, kHalt) \
  X(kBitXorGC, "xor.gc", BinPush, BitXor, 3, kLoadGlobal, kConst, kBitXor, kHalt, kHalt) \
  X(kShiftLeftLL, "shl.ll", BinPush, ShiftLeft, 3, kLoadLocal, kLoadLocal, kShiftLeft, kHalt, kHalt) \
  X(kShiftLeftLC, "shl.lc", BinPush, ShiftLeft, 3, kLoadLocal, kConst, kShiftLeft, kHalt, kHalt) \
  X(kShiftLeftGC, "shl.gc", BinPush, ShiftLeft, 3, kLoadGlobal, kConst, kShiftLeft, kHalt, kHalt) \
  X(kShiftRightLL, "shr.ll", BinPush, ShiftRight, 3, kLoadLocal, kLoadLocal, kShiftRight, kHalt, kHalt) \
  X(kShiftRightLC, "shr.lc", BinPush, ShiftRight, 3, kLoadLocal, kConst, kShiftRight, kHalt, kHalt) \
  X(kShiftRightGC, "shr.gc", BinPush, ShiftRight, 3, kLoadGlobal, kConst, kShiftRight, kHalt, kHalt) \
  X(kLoadRefAtL, "load.r[].l", LoadRef, None, 2, kLoadLocal, kLoadRefAt, kHalt, kHalt, kHalt) \
  X(kLoadGlobalAtL, "load.g[].l", LoadAt, None, 2, kLoadLocal, kLoadGlobalAt, kHalt, kHalt, kHalt) \
  X(kLoadLocalAtL, "load.l[].l", LoadAt, None, 2, kLoadLocal, kLoadLocalAt, kHalt, kHalt, kHalt) \
  X(kSetLocalC, "store.l.c", Set, None, 2, kConst, kStoreLocal, kHalt, kHalt, kHalt) \
  X(kSetLocalL, "store.l.l", Set, None, 2, kLoadLocal, kStoreLocal, kHalt, kHalt, kHalt) \
  X(kSetGlobalC, "store.g.c", Set, None, 2, kConst, kStoreGlobal, kHalt, kHalt, kHalt) \
  X(kIncLocalThenJump, "inc.l.jump", IncJump, None, 2, kIncLocal, kJump, kHalt, kHalt, kHalt) \
  X(kStoreLocalThenJump, "store.l.jump", StoreJump, None, 2, kStoreLocal, kJump, kHalt, kHalt, kHalt) \
  X(kReturnL, "return.l", ReturnValue, None, 2, kLoadLocal, kReturn, kHalt, kHalt, kHalt) \
  X(kAddC, "add.c", BinTop, Add, 2, kConst, kAdd, kHalt, kHalt, kHalt) \
  X(kAddL, "add.l", BinTop, Add, 2, kLoadLocal, kAdd, kHalt, kHalt, kHalt) \
  X(kSubC, "sub.c", BinTop, Sub, 2, kConst, kSub, kHalt, kHalt, kHalt) \
  X(kSubL, "sub.l", BinTop, Sub, 2, kLoadLocal, kSub, kHalt, kHalt, kHalt) \
  X(kMulC, "mul.c", BinTop, Mul, 2, kConst, kMul, kHalt, kHalt, kHalt) \
  X(kMulL, "mul.l", BinTop, Mul, 2, kLoadLocal, kMul, kHalt, kHalt, kHalt) \
  X(kDivC, "div.c", BinTop, Div, 2, kConst, kDiv, kHalt, kHalt, kHalt) \
  X(kDivL, "div.l", BinTop, Div, 2, kLoadLocal, kDiv, kHalt, kHalt, kHalt) \
  X(kModC, "mod.c", BinTop, Mod, 2, kConst, kMod, kHalt, kHalt, kHalt) \
  X(kModL, "mod.l", BinTop, Mod, 2, kLoadLocal, kMod, kHalt, kHalt, kHalt) \
  X(kEqualC, "eq.c", BinTop, Equal, 2, kConst, kEqual, kHalt, kHalt, kHalt) \
  X(kEqualL, "eq.l", BinTop, Equal, 2, kLoadLocal, kEqual, kHalt, kHalt, kHalt) \
  X(kNotEqualC, "ne.c", BinTop, NotEqual, 2, kConst, kNotEqual, kHalt, kHalt, kHalt) \
  X(kNotEqualL, "ne.l", BinTop, NotEqual, 2, kLoadLocal, kNotEqual, kHalt, kHalt, kHalt) \
  X(kLessC, "lt.c", BinTop, Less, 2, kConst, kLess, kHalt, kHalt, kHalt) \
  X(kLessL, "lt.l", BinTop, Less, 2, kLoadLocal, kLess, kHalt, kHalt, kHalt) \
  X(kLessEqualC, "le.c", BinTop, LessEqual, 2, kConst, kLessEqual, kHalt, kHalt, kHalt) \
  X(kLessEqualL, "le.l", BinTop, LessEqual, 2, kLoadLocal, kLessEqual, kHalt, kHalt, kHalt) \
  X(kGreaterC, "gt.c", BinTop, Greater, 2, kConst, kGreater, kHalt, kHalt, kHalt) \
  X(kGreaterL, "gt.l", BinTop, Greater, 2, kLoadLocal, kGreater, kHalt, kHalt, kHalt) \
  X(kGreaterEqualC, "ge.c", BinTop, GreaterEqual, 2, kConst, kGreaterEqual, kHalt, kHalt, kHalt) \
  X(kGreaterEqualL, "ge.l", BinTop, GreaterEqual, 2, kLoadLocal, kGreaterEqual, kHalt, kHalt, kHalt) \
  X(kBitAndC, "and.c", BinTop, BitAnd, 2, kConst, kBitAnd, kHalt, kHalt, kHalt) \
  X(kBitAndL, "and.l", BinTop, BitAnd, 2, kLoadLocal, kBitAnd, kHalt, kHalt, kHalt) \
  X(kBitOrC, "or.c", BinTop, BitOr, 2, kConst, kBitOr, kHalt, kHalt, kHalt) \
  X(kBitOrL, "or.l", BinTop, BitOr, 2, kLoadLocal, kBitOr, kHalt, kHalt, kHalt) \
  X(kBitXorC, "xor.c", BinTop, BitXor, 2, kConst, kBitXor, kHalt, kHalt, kHalt) \
  X(kBitXorL, "xor.l", BinTop, BitXor, 2, kLoadLocal, kBitXor, kHalt, kHalt, kHalt) \
  X(kShiftLeftC, "shl.c", BinTop, ShiftLeft, 2, kConst, kShiftLeft, kHalt, kHalt, kHalt) \
  X(kShiftLeftL, "shl.l", BinTop, ShiftLeft, 2, kLoadLocal, kShiftLeft, kHalt, kHalt, kHalt) \
  X(kShiftRightC, "shr.c", BinTop, ShiftRight, 2, kConst, kShiftRight, kHalt, kHalt, kHalt) \
  X(kShiftRightL, "shr.l", BinTop, ShiftRight, 2, kLoadLocal, kShiftRight, kHalt, kHalt, kHalt) \
  X(kTestEqualRC, "jz.eq.rc", TestRef, Equal, 5, kLoadLocal, kLoadRefAt, kConst, kEqual, kJumpIfZero) \
  X(kTestNotEqualRC, "jz.ne.rc", TestRef, NotEqual, 5, kLoadLocal, kLoadRefAt, kConst, kNotEqual, kJumpIfZero) \
  X(kTestLessRC, "jz.lt.rc", TestRef, Less, 5, kLoadLocal, kLoadRefAt, kConst, kLess, kJumpIfZero) \
  X(kTestLessEqualRC, "jz.le.rc", TestRef, LessEqual, 5, kLoadLocal, kLoadRefAt, kConst, kLessEqual, kJumpIfZero) \
  X(kTestGreaterRC, "jz.gt.rc", TestRef, Greater, 5, kLoadLocal, kLoadRefAt, kConst, kGreater, kJumpIfZero) \
  X(kTestGreaterEqualRC, "jz.ge.rc", TestRef, GreaterEqual, 5, kLoadLocal, kLoadRefAt, kConst, kGreaterEqual, kJumpIfZero) \
  X(kAddGL, "add.gl", BinPush, Add, 3, kLoadGlobal, kLoadLocal, kAdd, kHalt, kHalt) \
  X(kAddCG, "add.cg", BinTopStore, Add, 3, kConst, kAdd, kStoreGlobal, kHalt, kHalt) \
  X(kSubGL, "sub.gl", BinPush, Sub, 3, kLoadGlobal, kLoadLocal, kSub, kHalt, kHalt) \
  X(kSubCG, "sub.cg", BinTopStore, Sub, 3, kConst, kSub, kStoreGlobal, kHalt, kHalt) \
  X(kMulGL, "mul.gl", BinPush, Mul, 3, kLoadGlobal, kLoadLocal, kMul, kHalt, kHalt) \
  X(kMulCG, "mul.cg", BinTopStore, Mul, 3, kConst, kMul, kStoreGlobal, kHalt, kHalt) \
  X(kDivGL, "div.gl", BinPush, Div, 3, kLoadGlobal, kLoadLocal, kDiv, kHalt, kHalt) \
  X(kDivCG, "div.cg", BinTopStore, Div, 3, kConst, kDiv, kStoreGlobal, kHalt, kHalt) \
  X(kModGL, "mod.gl", BinPush, Mod, 3, kLoadGlobal, kLoadLocal, kMod, kHalt, kHalt) \
  X(kModCG, "mod.cg", BinTopStore, Mod, 3, kConst, kMod, kStoreGlobal, kHalt, kHalt) \
  X(kEqualGL, "eq.gl", BinPush, Equal, 3, kLoadGlobal, kLoadLocal, kEqual, kHalt, kHalt) \
  X(kEqualCG, "eq.cg", BinTopStore, Equal, 3, kConst, kEqual, kStoreGlobal, kHalt, kHalt) \
  X(kNotEqualGL, "ne.gl", BinPush, NotEqual, 3, kLoadGlobal, kLoadLocal, kNotEqual, kHalt, kHalt) \
  X(kNotEqualCG, "ne.cg", BinTopStore, NotEqual, 3, kConst, kNotEqual, kStoreGlobal, kHalt, kHalt) \
  X(kLessGL, "lt.gl", BinPush, Less, 3, kLoadGlobal, kLoadLocal, kLess, kHalt, kHalt) \
  X(kLessCG, "lt.cg", BinTopStore, Less, 3, kConst, kLess, kStoreGlobal, kHalt, kHalt) \
  X(kLessEqualGL, "le.gl", BinPush, LessEqual, 3, kLoadGlobal, kLoadLocal, kLessEqual, kHalt, kHalt) \
  X(kLessEqualCG, "le.cg", BinTopStore, LessEqual, 3, kConst, kLessEqual, kStoreGlobal, kHalt, kHalt) \
  X(kGreaterGL, "gt.gl", BinPush, Greater, 3, kLoadGlobal, kLoadLocal, kGreater, kHalt, kHalt) \
  X(kGreaterCG, "gt.cg", BinTopStore, Greater, 3, kConst, kGreater, kStoreGlobal, kHalt, kHalt) \
  X(kGreaterEqualGL, "ge.gl", BinPush, GreaterEqual, 3, kLoadGlobal, kLoadLocal, kGreaterEqual, kHalt, kHalt) \
  X(kGreaterEqualCG, "ge.cg", BinTopStore, GreaterEqual, 3, kConst, kGreaterEqual, kStoreGlobal, kHalt, kHalt) \
  X(kBitAndGL, "and.gl", BinPush, BitAnd, 3, kLoadGlobal, kLoadLocal, kBitAnd, kHalt, kHalt) \
  X(kBitAndCG, "and.cg", BinTopStore, BitAnd, 3, kConst, kBitAnd, kStoreGlobal, kHalt, kHalt) \
  X(kBitOrGL, "or.gl", BinPush, BitOr, 3, kLoadGlobal, kLoadLocal, kBitOr, kHalt, kHalt) \
  X(kBitOrCG, "or.cg", BinTopStore, BitOr, 3, kConst, kBitOr, kStoreGlobal, kHalt, kHalt) \
  X(kBitXorGL, "xor.gl", BinPush, BitXor, 3, kLoadGlobal, kLoadLocal, kBitXor, kHalt, kHalt) \
  X(kBitXorCG, "xor.cg", BinTopStore, BitXor, 3, kConst, kBitXor, kStoreGlobal, kHalt, kHalt) \
  X(kShiftLeftGL, "shl.gl", BinPush, ShiftLeft, 3, kLoadGlobal, kLoadLocal, kShiftLeft, kHalt, kHalt) \
  X(kShiftLeftCG, "shl.cg", BinTopStore, ShiftLeft, 3, kConst, kShiftLeft, kStoreGlobal, kHalt, kHalt) \
  X(kShiftRightGL, "shr.gl", BinPush, ShiftRight, 3, kLoadGlobal, kLoadLocal, kShiftRight, kHalt, kHalt) \
  X(kShiftRightCG, "shr.cg", BinTopStore, ShiftRight, 3, kConst, kShiftRight, kStoreGlobal, kHalt, kHalt)

enum class Op : std::uint8_t {
#define GEARFRAY_OP_ENUM(name, text, a, b, pops, pushes, flow, edition) name,
  GEARFRAY_ROBOT_OPCODES(GEARFRAY_OP_ENUM)
#undef GEARFRAY_OP_ENUM
#define GEARFRAY_WIDE_OP_ENUM(name, text, family, oper, length, p1, p2, p3, p4, p5) name,
  GEARFRAY_ROBOT_WIDE_OPCODES(GEARFRAY_WIDE_OP_ENUM)
#undef GEARFRAY_WIDE_OP_ENUM
  kCount
};

inline constexpr int kOpCount = static_cast<int>(Op::kCount);
// The first wide instruction: the ones before it are the narrow ones that
// every version holds.
inline constexpr Op kFirstWideOp = Op::kAddLLLJump;
inline constexpr int kNarrowOpCount = static_cast<int>(kFirstWideOp);
constexpr bool is_wide(Op op) {
  return static_cast<int>(op) >= kNarrowOpCount && static_cast<int>(op) < kOpCount;
}

struct OpInfo {
  std::string_view text;
  OperandKind a;
  OperandKind b;
  std::int8_t pops;  // kVariablePops: the call's parameters or the built-in's arguments
  std::int8_t pushes;
  Flow flow;
  std::uint8_t edition;
  std::uint8_t operands;  // operands it carries in a .rac file
  // A wide instruction's parts (a narrow one is its own only part) and
  // what each of its operands names (the first `operands`).
  std::uint8_t length;
  std::array<Op, 5> parts;
  std::array<OperandKind, 4> kinds;
};

namespace opcode_tables {
inline constexpr OpInfo kNarrowInfo[] = {
#define GEARFRAY_OP_INFO(name, text, a, b, pops, pushes, flow, edition)                    \
  OpInfo{text,                                                                             \
         OperandKind::a,                                                                   \
         OperandKind::b,                                                                   \
         pops,                                                                             \
         pushes,                                                                           \
         Flow::flow,                                                                       \
         edition,                                                                          \
         static_cast<std::uint8_t>((OperandKind::a != OperandKind::kNone) +                \
                                   (OperandKind::b != OperandKind::kNone)),                \
         1,                                                                                \
         {Op::name, Op::kHalt, Op::kHalt, Op::kHalt, Op::kHalt},                           \
         {OperandKind::a, OperandKind::b, OperandKind::kNone, OperandKind::kNone}},
    GEARFRAY_ROBOT_OPCODES(GEARFRAY_OP_INFO)
#undef GEARFRAY_OP_INFO
};

// A wide instruction's entry, from its parts': their operands one after
// the other, the stack effect of the whole run, the last part's flow.
constexpr OpInfo wide_info(std::string_view text, std::uint8_t length, std::array<Op, 5> parts) {
  OpInfo info{text, OperandKind::kNone, OperandKind::kNone, 0, 0, Flow::kNext, 3, 0, length, parts,
              {OperandKind::kNone, OperandKind::kNone, OperandKind::kNone, OperandKind::kNone}};
  int depth = 0, lowest = 0;
  for (int i = 0; i < length; ++i) {
    const OpInfo& part = kNarrowInfo[static_cast<int>(parts[i])];
    if (part.a != OperandKind::kNone) info.kinds[info.operands++ & 3] = part.a;
    if (part.b != OperandKind::kNone) info.kinds[info.operands++ & 3] = part.b;
    depth -= part.pops;
    lowest = depth < lowest ? depth : lowest;
    depth += part.pushes;
    info.flow = part.flow;
  }
  info.a = info.kinds[0];
  info.b = info.kinds[1];
  info.pops = static_cast<std::int8_t>(-lowest);
  info.pushes = static_cast<std::int8_t>(depth - lowest);
  return info;
}
}  // namespace opcode_tables

inline constexpr OpInfo kOpInfo[kOpCount] = {
#define GEARFRAY_OP_INFO(name, text, a, b, pops, pushes, flow, edition) \
  opcode_tables::kNarrowInfo[static_cast<int>(Op::name)],
    GEARFRAY_ROBOT_OPCODES(GEARFRAY_OP_INFO)
#undef GEARFRAY_OP_INFO
#define GEARFRAY_WIDE_OP_INFO(name, text, family, oper, length, p1, p2, p3, p4, p5) \
  opcode_tables::wide_info(text, length, {Op::p1, Op::p2, Op::p3, Op::p4, Op::p5}),
    GEARFRAY_ROBOT_WIDE_OPCODES(GEARFRAY_WIDE_OP_INFO)
#undef GEARFRAY_WIDE_OP_INFO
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
  for (int op = kNarrowOpCount; op < kOpCount; ++op) {
    const OpInfo& info = kOpInfo[op];
    // Two to five narrow parts, at most four operands, only the last part
    // going elsewhere, no call, no built-in.
    if (info.length < 2 || info.length > 5 || info.operands > 4) return false;
    for (int i = 0; i < info.length; ++i) {
      const Op part = info.parts[i];
      if (is_wide(part) || part == Op::kCall || part == Op::kBuiltin) return false;
      if (i + 1 < info.length && kOpInfo[static_cast<int>(part)].flow != Flow::kNext) return false;
    }
    for (int other = 0; other < op; ++other) {
      if (kOpInfo[other].text == info.text) return false;
      if (other >= kNarrowOpCount && kOpInfo[other].parts == info.parts) return false;
    }
  }
  for (int op = 0; op < kNarrowOpCount; ++op) {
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
              kFirstEditionOpCount == 31 && kNarrowOpCount == 41 &&
              static_cast<int>(Op::kTestEqualLL) == 43 && kOpCount <= 256);

// An array reference is a cell: a global array's first cell, or for a
// local array kStackReference plus its first cell's place on the stack.
inline constexpr std::int32_t kStackReference = 1 << 20;

// "add", "load.l"; "?" for a number that is no opcode.
const char* op_name(Op op);

}  // namespace gearfray::robots

#endif
