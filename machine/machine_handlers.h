// The handlers of the robot machine's run loop: one for each opcode, and
// superinstructions, each of which carries out a run of two to five
// instructions that compiled robots use often, as one step of the loop. A
// superinstruction still counts as the instructions it stands for; the run
// loop takes it only when the whole run fits in the budget and none of its
// instructions can fault, and otherwise carries out the first instruction
// alone. For the machine's own use (machine.cpp, machine_dispatch.cpp).
#ifndef GEARFRAY_MACHINE_MACHINE_HANDLERS_H
#define GEARFRAY_MACHINE_MACHINE_HANDLERS_H

#include <array>
#include <cstdint>

#include "machine/opcodes.h"

namespace gearfray::robots {

// What each binary operator makes of x (below) and y (the top), by the
// operator's name: GEARFRAY_EXPRESSION_Add and so on (None for no operator).
#define GEARFRAY_EXPRESSION_None 0
#define GEARFRAY_EXPRESSION_Add wrap_add(x, y)
#define GEARFRAY_EXPRESSION_Sub wrap_sub(x, y)
#define GEARFRAY_EXPRESSION_Mul wrap_mul(x, y)
#define GEARFRAY_EXPRESSION_Div robot_div(x, y)
#define GEARFRAY_EXPRESSION_Mod robot_mod(x, y)
#define GEARFRAY_EXPRESSION_Equal x == y
#define GEARFRAY_EXPRESSION_NotEqual x != y
#define GEARFRAY_EXPRESSION_Less x < y
#define GEARFRAY_EXPRESSION_LessEqual x <= y
#define GEARFRAY_EXPRESSION_Greater x > y
#define GEARFRAY_EXPRESSION_GreaterEqual x >= y
#define GEARFRAY_EXPRESSION_BitAnd robot_bit_and(x, y)
#define GEARFRAY_EXPRESSION_BitOr robot_bit_or(x, y)
#define GEARFRAY_EXPRESSION_BitXor robot_bit_xor(x, y)
#define GEARFRAY_EXPRESSION_ShiftLeft robot_shift_left(x, y)
#define GEARFRAY_EXPRESSION_ShiftRight robot_shift_right(x, y)

// The superinstructions, longest first (the decoder takes the first whose
// run of opcodes matches): X(handler, family, operator, parts, part 1, ...,
// part 5 (kHalt past the parts)). The family names the handler's body
// (machine_dispatch.cpp), the operator its arithmetic (None for none);
// the enum, the decoder's patterns and the run loop's labels and handlers
// all come from this list. A family over the operators stands for one
// superinstruction for each of them (GEARFRAY_EACH_BINARY_OPERATOR below).
#define GEARFRAY_ROBOT_SUPERINSTRUCTIONS(X)                                                          \
  /* load.l a; load.l b; add / sub; store.l c; jump t  (x += y at the end of a loop's body) */     \
  X(kLocalLocalAddStoreLocalJump, LoopEnd, Add, 5, kLoadLocal, kLoadLocal, kAdd, kStoreLocal, kJump) \
  X(kLocalLocalSubStoreLocalJump, LoopEnd, Sub, 5, kLoadLocal, kLoadLocal, kSub, kStoreLocal, kJump) \
  /* load.g g; const k; add; store.g h */                                                           \
  X(kGlobalConstAddStoreGlobal, GlobalConstAddStoreGlobal, None, 4, kLoadGlobal, kConst, kAdd,     \
    kStoreGlobal, kHalt)                                                                           \
  /* load.l a; const k; a comparison; jz t */                                                       \
  GEARFRAY_EACH_COMPARISON(GEARFRAY_SUPER_LOCAL_CONST_TEST, X)                                      \
  /* load.l a; load.l b; a binary operator; store.l c */                                            \
  GEARFRAY_EACH_BINARY_OPERATOR(GEARFRAY_SUPER_LOCAL_LOCAL_STORE_LOCAL, X)                          \
  /* store.l a; load.l b; load.l c; jnlt t */                                                       \
  X(kStoreLocalLocalLocalJumpNotLess, StoreLocalLocalLocalJumpNotLess, None, 4, kStoreLocal,       \
    kLoadLocal, kLoadLocal, kJumpNotLess, kHalt)                                                   \
  /* load.l i; const k; store.r[] r  (an element of an array parameter set) */                      \
  X(kLocalConstStoreRefAt, LocalConstStoreRefAt, None, 3, kLoadLocal, kConst, kStoreRefAt, kHalt,  \
    kHalt)                                                                                         \
  /* const k; a comparison; jz t */                                                                 \
  GEARFRAY_EACH_COMPARISON(GEARFRAY_SUPER_CONST_TEST, X)                                            \
  /* load.g g; const k / load.g g; load.l a; a binary operator; and const k; a binary operator;     \
     store.g g */                                                                                   \
  GEARFRAY_EACH_BINARY_OPERATOR(GEARFRAY_SUPER_GLOBAL_CONST, X)                                     \
  GEARFRAY_EACH_BINARY_OPERATOR(GEARFRAY_SUPER_GLOBAL_LOCAL, X)                                     \
  GEARFRAY_EACH_BINARY_OPERATOR(GEARFRAY_SUPER_CONST_STORE_GLOBAL, X)                               \
  /* load.l a; load.l b; jnlt t */                                                                  \
  X(kLocalLocalJumpNotLess, LocalLocalJumpNotLess, None, 3, kLoadLocal, kLoadLocal, kJumpNotLess,  \
    kHalt, kHalt)                                                                                  \
  /* load.l a; load.l i; load.r[] r / load.g[] g n / load.l[] b n */                                \
  X(kLocalLocalRefAt, LocalLocalRefAt, None, 3, kLoadLocal, kLoadLocal, kLoadRefAt, kHalt, kHalt)  \
  X(kLocalLocalGlobalAt, LocalLocalGlobalAt, None, 3, kLoadLocal, kLoadLocal, kLoadGlobalAt, kHalt, \
    kHalt)                                                                                         \
  X(kLocalLocalLocalAt, LocalLocalLocalAt, None, 3, kLoadLocal, kLoadLocal, kLoadLocalAt, kHalt,   \
    kHalt)                                                                                         \
  /* load.l a; const k / load.l a; load.l b; a binary operator; and const k; a binary operator;     \
     store.l a */                                                                                   \
  GEARFRAY_EACH_BINARY_OPERATOR(GEARFRAY_SUPER_LOCAL_CONST, X)                                      \
  GEARFRAY_EACH_BINARY_OPERATOR(GEARFRAY_SUPER_LOCAL_LOCAL, X)                                      \
  GEARFRAY_EACH_BINARY_OPERATOR(GEARFRAY_SUPER_CONST_STORE_LOCAL, X)                                \
  /* load.l i; load.g[] / load.l[] a n / load.r[] r */                                              \
  X(kLocalGlobalAt, LocalGlobalAt, None, 2, kLoadLocal, kLoadGlobalAt, kHalt, kHalt, kHalt)         \
  X(kLocalLocalAt, LocalLocalAt, None, 2, kLoadLocal, kLoadLocalAt, kHalt, kHalt, kHalt)            \
  X(kLocalRefAt, LocalRefAt, None, 2, kLoadLocal, kLoadRefAt, kHalt, kHalt, kHalt)                  \
  /* load.l a / const k / load.g g; then a binary operator */                                       \
  GEARFRAY_EACH_BINARY_OPERATOR(GEARFRAY_SUPER_LOCAL, X)                                            \
  GEARFRAY_EACH_BINARY_OPERATOR(GEARFRAY_SUPER_CONST, X)                                            \
  GEARFRAY_EACH_BINARY_OPERATOR(GEARFRAY_SUPER_GLOBAL, X)                                           \
  /* load.l a; load.l b */                                                                          \
  X(kLocalLocal, LocalLocal, None, 2, kLoadLocal, kLoadLocal, kHalt, kHalt, kHalt)                  \
  /* store.l a; load.l b */                                                                         \
  X(kStoreLocalLoadLocal, StoreLocalLoadLocal, None, 2, kStoreLocal, kLoadLocal, kHalt, kHalt,     \
    kHalt)                                                                                         \
  /* add; store.g g  and  add; store.l a */                                                         \
  X(kAddStoreGlobal, AddStoreGlobal, None, 2, kAdd, kStoreGlobal, kHalt, kHalt, kHalt)              \
  X(kAddStoreLocal, AddStoreLocal, None, 2, kAdd, kStoreLocal, kHalt, kHalt, kHalt)                 \
  /* const k; store.l a */                                                                          \
  X(kConstStoreLocal, ConstStoreLocal, None, 2, kConst, kStoreLocal, kHalt, kHalt, kHalt)           \
  /* inc.l a k; jump t */                                                                           \
  X(kIncLocalJump, IncLocalJump, None, 2, kIncLocal, kJump, kHalt, kHalt, kHalt)                    \
  /* store.l a; jump t  (the end of a loop's body) */                                               \
  X(kStoreLocalJump, StoreLocalJump, None, 2, kStoreLocal, kJump, kHalt, kHalt, kHalt)              \
  /* const k; call f */                                                                             \
  X(kConstCall, ConstCall, None, 2, kConst, kCall, kHalt, kHalt, kHalt)                             \
  /* a binary operator; return  (return x op y) */                                                  \
  GEARFRAY_EACH_BINARY_OPERATOR(GEARFRAY_SUPER_RETURN, X)

// F(X, operator) for each binary operator / each comparison, for the
// families of the list above.
#define GEARFRAY_EACH_BINARY_OPERATOR(F, X)                                                    \
  F(X, Add) F(X, Sub) F(X, Mul) F(X, Div) F(X, Mod) F(X, Equal) F(X, NotEqual) F(X, Less)      \
  F(X, LessEqual) F(X, Greater) F(X, GreaterEqual) F(X, BitAnd) F(X, BitOr) F(X, BitXor)       \
  F(X, ShiftLeft) F(X, ShiftRight)
#define GEARFRAY_EACH_COMPARISON(F, X) \
  F(X, Equal) F(X, NotEqual) F(X, Less) F(X, LessEqual) F(X, Greater) F(X, GreaterEqual)
// The families over the operators: each names its superinstruction and
// gives its parts.
#define GEARFRAY_SUPER_LOCAL_CONST_TEST(X, op) \
  X(kLocalConst##op##JumpIfZero, LocalConstTest, op, 4, kLoadLocal, kConst, k##op, kJumpIfZero, kHalt)
#define GEARFRAY_SUPER_LOCAL_LOCAL_STORE_LOCAL(X, op) \
  X(kLocalLocal##op##StoreLocal, LocalLocalStoreLocal, op, 4, kLoadLocal, kLoadLocal, k##op, kStoreLocal, kHalt)
#define GEARFRAY_SUPER_CONST_TEST(X, op) \
  X(kConst##op##JumpIfZero, ConstTest, op, 3, kConst, k##op, kJumpIfZero, kHalt, kHalt)
#define GEARFRAY_SUPER_GLOBAL_CONST(X, op) \
  X(kGlobalConst##op, GlobalConst, op, 3, kLoadGlobal, kConst, k##op, kHalt, kHalt)
#define GEARFRAY_SUPER_GLOBAL_LOCAL(X, op) \
  X(kGlobalLocal##op, GlobalLocal, op, 3, kLoadGlobal, kLoadLocal, k##op, kHalt, kHalt)
#define GEARFRAY_SUPER_CONST_STORE_GLOBAL(X, op) \
  X(kConst##op##StoreGlobal, ConstStoreGlobal, op, 3, kConst, k##op, kStoreGlobal, kHalt, kHalt)
#define GEARFRAY_SUPER_LOCAL_CONST(X, op) \
  X(kLocalConst##op, LocalConst, op, 3, kLoadLocal, kConst, k##op, kHalt, kHalt)
#define GEARFRAY_SUPER_LOCAL_LOCAL(X, op) \
  X(kLocalLocal##op, LocalLocalOp, op, 3, kLoadLocal, kLoadLocal, k##op, kHalt, kHalt)
#define GEARFRAY_SUPER_CONST_STORE_LOCAL(X, op) \
  X(kConst##op##StoreLocal, ConstStoreLocalOp, op, 3, kConst, k##op, kStoreLocal, kHalt, kHalt)
#define GEARFRAY_SUPER_LOCAL(X, op) X(kLocal##op, LocalOp, op, 2, kLoadLocal, k##op, kHalt, kHalt, kHalt)
#define GEARFRAY_SUPER_CONST(X, op) X(kConst##op, ConstOp, op, 2, kConst, k##op, kHalt, kHalt, kHalt)
#define GEARFRAY_SUPER_GLOBAL(X, op) X(kGlobal##op, GlobalOp, op, 2, kLoadGlobal, k##op, kHalt, kHalt, kHalt)
#define GEARFRAY_SUPER_RETURN(X, op) X(k##op##Return, OpReturn, op, 2, k##op, kReturn, kHalt, kHalt, kHalt)

// Handlers that go on where a wide instruction's jump leads, which the
// decoder finds by following the jump (see decode()), not by a run of
// opcodes:
//   kForNext: jnlt.ll a b -> t; inc.l.jump i n -> body  (the end of a for
//     loop's body)
//   kAddLoopTest, kSubLoopTest: add.lll.jump / sub.lll.jump a b c -> t
//     where t is a jnlt.ll (the end of a while loop's body, and its test)
//   kStoreRef{Const,Local}{Add,Sub}LoopTest: store.r[].lc / store.r[].ll,
//     then such a loop's end and its test (a loop that steps through an
//     array parameter, setting each element it meets)
//   kStoreLocalTest: store.l a; jnlt.ll b c -> t  (a value kept and tested)
#define GEARFRAY_ROBOT_FOLLOWING_HANDLERS(X)                                                  \
  X(kForNext) X(kAddLoopTest) X(kSubLoopTest) X(kStoreRefConstAddLoopTest)                     \
  X(kStoreRefConstSubLoopTest) X(kStoreRefLocalAddLoopTest) X(kStoreRefLocalSubLoopTest)       \
  X(kStoreLocalTest)

enum class Handler : std::uint16_t {
#define GEARFRAY_PLAIN_HANDLER(name, text, a, b, pops, pushes, flow, edition) name,
  GEARFRAY_ROBOT_OPCODES(GEARFRAY_PLAIN_HANDLER)
#undef GEARFRAY_PLAIN_HANDLER
  // The wide instructions of the file (opcodes.h), each its own handler.
#define GEARFRAY_WIDE_HANDLER(name, text, family, oper, length, p1, p2, p3, p4, p5) name,
  GEARFRAY_ROBOT_WIDE_OPCODES(GEARFRAY_WIDE_HANDLER)
#undef GEARFRAY_WIDE_HANDLER
#define GEARFRAY_SUPER_HANDLER(name, family, oper, length, p1, p2, p3, p4, p5) name,
  GEARFRAY_ROBOT_SUPERINSTRUCTIONS(GEARFRAY_SUPER_HANDLER)
#undef GEARFRAY_SUPER_HANDLER
#define GEARFRAY_FOLLOWING_HANDLER(name) name,
  GEARFRAY_ROBOT_FOLLOWING_HANDLERS(GEARFRAY_FOLLOWING_HANDLER)
#undef GEARFRAY_FOLLOWING_HANDLER
  kCount
};
inline constexpr int kFirstFollowingHandler = static_cast<int>(Handler::kForNext);

inline constexpr int kHandlerCount = static_cast<int>(Handler::kCount);
// An opcode's own handler has the opcode's number.
static_assert(static_cast<int>(Handler::kStoreRefAt) == static_cast<int>(Op::kStoreRefAt));
static_assert(static_cast<int>(Handler::kAddLLLJump) == static_cast<int>(Op::kAddLLLJump));
static_assert(static_cast<int>(Handler::kLocalLocalAddStoreLocalJump) == kOpCount);

// A superinstruction and the instructions it stands for.
struct Fusion {
  Handler handler;
  std::uint8_t length;
  std::array<Op, 5> ops;  // the first `length`
};

inline constexpr Fusion kFusions[] = {
#define GEARFRAY_FUSION(name, family, oper, length, p1, p2, p3, p4, p5) \
  {Handler::name, length, {Op::p1, Op::p2, Op::p3, Op::p4, Op::p5}},
    GEARFRAY_ROBOT_SUPERINSTRUCTIONS(GEARFRAY_FUSION)
#undef GEARFRAY_FUSION
};

namespace handler_checks {
constexpr bool fusions_sound() {
  bool seen[kHandlerCount] = {};
  std::uint8_t longest = 5;
  for (const Fusion& fusion : kFusions) {
    const int handler = static_cast<int>(fusion.handler);
    if (handler < kOpCount || seen[handler]) return false;
    seen[handler] = true;
    if (fusion.length < 2 || fusion.length > longest) return false;
    longest = fusion.length;
    // Only the last instruction of a superinstruction may go elsewhere.
    for (int i = 0; i + 1 < fusion.length; ++i) {
      if (op_info(fusion.ops[i]).flow != Flow::kNext || fusion.ops[i] == Op::kBuiltin) return false;
    }
    for (int i = fusion.length; i < 5; ++i) {
      if (fusion.ops[i] != Op::kHalt) return false;
    }
  }
  // No pattern twice: the second could never be taken.
  for (const Fusion& one : kFusions) {
    for (const Fusion& other : kFusions) {
      if (&one != &other && one.length == other.length && one.ops == other.ops) return false;
    }
  }
  for (int handler = kOpCount; handler < kFirstFollowingHandler; ++handler) {
    if (!seen[handler]) return false;  // every superinstruction has its pattern
  }
  return true;
}
}  // namespace handler_checks
static_assert(handler_checks::fusions_sound());

}  // namespace gearfray::robots

#endif
