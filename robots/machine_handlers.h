// The handlers of the robot machine's run loop: one for each opcode, and
// superinstructions, each of which carries out a run of two to five
// instructions that compiled robots use often, as one step of the loop. A
// superinstruction still counts as the instructions it stands for; the run
// loop takes it only when the whole run fits in the budget and none of its
// instructions can fault, and otherwise carries out the first instruction
// alone. For the machine's own use (machine.cpp, machine_dispatch.cpp).
#ifndef GEARFRAY_ROBOTS_MACHINE_HANDLERS_H
#define GEARFRAY_ROBOTS_MACHINE_HANDLERS_H

#include <array>
#include <cstdint>

#include "robots/opcodes.h"

namespace gearfray::robots {

// The binary operators: X(opcode's name without its k, the value of x
// (below) op y (the top)).
#define GEARFRAY_BINARY_OPERATORS(X)                                                     \
  X(Add, wrap_add(x, y))                                                                 \
  X(Sub, wrap_sub(x, y))                                                                 \
  X(Mul, wrap_mul(x, y))                                                                 \
  X(Div, robot_div(x, y))                                                                \
  X(Mod, robot_mod(x, y))                                                                \
  X(Equal, x == y)                                                                       \
  X(NotEqual, x != y)                                                                    \
  X(Less, x < y)                                                                         \
  X(LessEqual, x <= y)                                                                   \
  X(Greater, x > y)                                                                      \
  X(GreaterEqual, x >= y)                                                                \
  X(BitAnd, robot_bit_and(x, y))                                                         \
  X(BitOr, robot_bit_or(x, y))                                                           \
  X(BitXor, robot_bit_xor(x, y))                                                         \
  X(ShiftLeft, robot_shift_left(x, y))                                                   \
  X(ShiftRight, robot_shift_right(x, y))

// The comparisons, whose value a jz tests.
#define GEARFRAY_COMPARISONS(X) \
  X(Equal, x == y) X(NotEqual, x != y) X(Less, x < y) X(LessEqual, x <= y) X(Greater, x > y) \
  X(GreaterEqual, x >= y)

enum class Handler : std::uint16_t {
#define GEARFRAY_PLAIN_HANDLER(name, text, a, b, pops, pushes, flow, edition) name,
  GEARFRAY_ROBOT_OPCODES(GEARFRAY_PLAIN_HANDLER)
#undef GEARFRAY_PLAIN_HANDLER
  // The wide instructions of the file (opcodes.h), each its own handler.
#define GEARFRAY_WIDE_HANDLER(name, text, family, oper, length, p1, p2, p3, p4, p5) name,
  GEARFRAY_ROBOT_WIDE_OPCODES(GEARFRAY_WIDE_HANDLER)
#undef GEARFRAY_WIDE_HANDLER
  // load.l a; load.l b
  kLocalLocal,
  // load.l i; load.g[] / load.l[] a n
  kLocalGlobalAt,
  kLocalLocalAt,
  // load.l a / const k / load.g g; then a binary operator
#define GEARFRAY_OPERAND_HANDLERS(name, expression) kLocal##name, kConst##name, kGlobal##name,
  GEARFRAY_BINARY_OPERATORS(GEARFRAY_OPERAND_HANDLERS)
#undef GEARFRAY_OPERAND_HANDLERS
  // add; store.g g  and  add; store.l a
  kAddStoreGlobal,
  kAddStoreLocal,
  // const k; store.l a
  kConstStoreLocal,
  // load.l a; load.l b; jnlt t
  kLocalLocalJumpNotLess,
  // load.l a; const k; a comparison; jz t
#define GEARFRAY_TEST_HANDLERS(name, expression) kLocalConst##name##JumpIfZero,
  GEARFRAY_COMPARISONS(GEARFRAY_TEST_HANDLERS)
#undef GEARFRAY_TEST_HANDLERS
  // inc.l a k; jump t
  kIncLocalJump,
  // load.g g; const k; add; store.g h
  kGlobalConstAddStoreGlobal,
  // load.l a; load.l i; load.r[] r / load.g[] g n / load.l[] b n
  kLocalLocalRefAt,
  kLocalLocalGlobalAt,
  kLocalLocalLocalAt,
  // store.l a; load.l b
  kStoreLocalLoadLocal,
  // load.l a; const k; a binary operator / load.l a; load.l b; a binary
  // operator / const k; a binary operator; store.l a
#define GEARFRAY_TRIPLE_HANDLERS(name, expression) \
  kLocalConst##name, kLocalLocal##name, kConst##name##StoreLocal,
  GEARFRAY_BINARY_OPERATORS(GEARFRAY_TRIPLE_HANDLERS)
#undef GEARFRAY_TRIPLE_HANDLERS
  // load.l i; const k; store.r[] r  (an element of an array parameter set)
  kLocalConstStoreRefAt,
  // load.l i; load.r[] r
  kLocalRefAt,
  // store.l a; jump t  (the end of a loop's body)
  kStoreLocalJump,
  // store.l a; load.l b; load.l c; jnlt t
  kStoreLocalLocalLocalJumpNotLess,
  // const k; call f
  kConstCall,
  // load.l a; load.l b; a binary operator; store.l c / load.g g; const k;
  // a binary operator / load.g g; load.l a; a binary operator / const k; a
  // binary operator; store.g g
#define GEARFRAY_WIDE_HANDLERS(name, expression) \
  kLocalLocal##name##StoreLocal, kGlobalConst##name, kGlobalLocal##name, kConst##name##StoreGlobal,
  GEARFRAY_BINARY_OPERATORS(GEARFRAY_WIDE_HANDLERS)
#undef GEARFRAY_WIDE_HANDLERS
  // const k; a comparison; jz t
#define GEARFRAY_CONST_TEST_HANDLERS(name, expression) kConst##name##JumpIfZero,
  GEARFRAY_COMPARISONS(GEARFRAY_CONST_TEST_HANDLERS)
#undef GEARFRAY_CONST_TEST_HANDLERS
  // load.l a; load.l b; add / sub; store.l c; jump t  (x += y at the end
  // of a loop's body)
  kLocalLocalAddStoreLocalJump,
  kLocalLocalSubStoreLocalJump,
  // a binary operator; return  (return x op y)
#define GEARFRAY_RETURN_HANDLERS(name, expression) k##name##Return,
  GEARFRAY_BINARY_OPERATORS(GEARFRAY_RETURN_HANDLERS)
#undef GEARFRAY_RETURN_HANDLERS
  // Wide instructions that go on where their jump leads, which the decoder
  // finds by following the jump (see decode()), not by a run of opcodes:
  // jnlt.ll a b -> t; inc.l.jump i n -> body  (the end of a for loop's body)
  kForNext,
  // add.lll.jump / sub.lll.jump a b c -> t where t is a jnlt.ll (the end of
  // a while loop's body, and its test)
  kAddLoopTest,
  kSubLoopTest,
  kCount
};
inline constexpr int kFirstFollowingHandler = static_cast<int>(Handler::kForNext);

inline constexpr int kHandlerCount = static_cast<int>(Handler::kCount);
// An opcode's own handler has the opcode's number.
static_assert(static_cast<int>(Handler::kStoreRefAt) == static_cast<int>(Op::kStoreRefAt));
static_assert(static_cast<int>(Handler::kAddLLLJump) == static_cast<int>(Op::kAddLLLJump));
static_assert(static_cast<int>(Handler::kLocalLocal) == kOpCount);

// A superinstruction and the instructions it stands for.
struct Fusion {
  Handler handler;
  std::uint8_t length;
  std::array<Op, 5> ops;  // the first `length`
};

inline constexpr Fusion kFusions[] = {
    // The longest first: the decoder takes the first that matches.
    {Handler::kLocalLocalAddStoreLocalJump, 5, {Op::kLoadLocal, Op::kLoadLocal, Op::kAdd, Op::kStoreLocal, Op::kJump}},
    {Handler::kLocalLocalSubStoreLocalJump, 5, {Op::kLoadLocal, Op::kLoadLocal, Op::kSub, Op::kStoreLocal, Op::kJump}},
    {Handler::kGlobalConstAddStoreGlobal, 4, {Op::kLoadGlobal, Op::kConst, Op::kAdd, Op::kStoreGlobal}},
#define GEARFRAY_TEST_FUSIONS(name, expression)                                      \
  {Handler::kLocalConst##name##JumpIfZero, 4, {Op::kLoadLocal, Op::kConst, Op::k##name, Op::kJumpIfZero}},
    GEARFRAY_COMPARISONS(GEARFRAY_TEST_FUSIONS)
#undef GEARFRAY_TEST_FUSIONS
#define GEARFRAY_WIDE_FUSIONS(name, expression)                                                    \
  {Handler::kLocalLocal##name##StoreLocal, 4, {Op::kLoadLocal, Op::kLoadLocal, Op::k##name, Op::kStoreLocal}},
    GEARFRAY_BINARY_OPERATORS(GEARFRAY_WIDE_FUSIONS)
#undef GEARFRAY_WIDE_FUSIONS
    {Handler::kStoreLocalLocalLocalJumpNotLess, 4, {Op::kStoreLocal, Op::kLoadLocal, Op::kLoadLocal, Op::kJumpNotLess}},
    {Handler::kLocalConstStoreRefAt, 3, {Op::kLoadLocal, Op::kConst, Op::kStoreRefAt, Op::kHalt}},
#define GEARFRAY_CONST_TEST_FUSIONS(name, expression) \
  {Handler::kConst##name##JumpIfZero, 3, {Op::kConst, Op::k##name, Op::kJumpIfZero, Op::kHalt}},
    GEARFRAY_COMPARISONS(GEARFRAY_CONST_TEST_FUSIONS)
#undef GEARFRAY_CONST_TEST_FUSIONS
#define GEARFRAY_GLOBAL_FUSIONS(name, expression)                                               \
  {Handler::kGlobalConst##name, 3, {Op::kLoadGlobal, Op::kConst, Op::k##name, Op::kHalt}},      \
  {Handler::kGlobalLocal##name, 3, {Op::kLoadGlobal, Op::kLoadLocal, Op::k##name, Op::kHalt}},  \
  {Handler::kConst##name##StoreGlobal, 3, {Op::kConst, Op::k##name, Op::kStoreGlobal, Op::kHalt}},
    GEARFRAY_BINARY_OPERATORS(GEARFRAY_GLOBAL_FUSIONS)
#undef GEARFRAY_GLOBAL_FUSIONS
    {Handler::kLocalLocalJumpNotLess, 3, {Op::kLoadLocal, Op::kLoadLocal, Op::kJumpNotLess, Op::kHalt}},
    {Handler::kLocalLocalRefAt, 3, {Op::kLoadLocal, Op::kLoadLocal, Op::kLoadRefAt, Op::kHalt}},
    {Handler::kLocalLocalGlobalAt, 3, {Op::kLoadLocal, Op::kLoadLocal, Op::kLoadGlobalAt, Op::kHalt}},
    {Handler::kLocalLocalLocalAt, 3, {Op::kLoadLocal, Op::kLoadLocal, Op::kLoadLocalAt, Op::kHalt}},
#define GEARFRAY_TRIPLE_FUSIONS(name, expression)                                              \
  {Handler::kLocalConst##name, 3, {Op::kLoadLocal, Op::kConst, Op::k##name, Op::kHalt}},       \
  {Handler::kLocalLocal##name, 3, {Op::kLoadLocal, Op::kLoadLocal, Op::k##name, Op::kHalt}},   \
  {Handler::kConst##name##StoreLocal, 3, {Op::kConst, Op::k##name, Op::kStoreLocal, Op::kHalt}},
    GEARFRAY_BINARY_OPERATORS(GEARFRAY_TRIPLE_FUSIONS)
#undef GEARFRAY_TRIPLE_FUSIONS
    {Handler::kLocalGlobalAt, 2, {Op::kLoadLocal, Op::kLoadGlobalAt, Op::kHalt, Op::kHalt}},
    {Handler::kLocalLocalAt, 2, {Op::kLoadLocal, Op::kLoadLocalAt, Op::kHalt, Op::kHalt}},
    {Handler::kLocalRefAt, 2, {Op::kLoadLocal, Op::kLoadRefAt, Op::kHalt, Op::kHalt}},
#define GEARFRAY_OPERAND_FUSIONS(name, expression)                                   \
  {Handler::kLocal##name, 2, {Op::kLoadLocal, Op::k##name, Op::kHalt, Op::kHalt}},  \
  {Handler::kConst##name, 2, {Op::kConst, Op::k##name, Op::kHalt, Op::kHalt}},      \
  {Handler::kGlobal##name, 2, {Op::kLoadGlobal, Op::k##name, Op::kHalt, Op::kHalt}},
    GEARFRAY_BINARY_OPERATORS(GEARFRAY_OPERAND_FUSIONS)
#undef GEARFRAY_OPERAND_FUSIONS
    {Handler::kLocalLocal, 2, {Op::kLoadLocal, Op::kLoadLocal, Op::kHalt, Op::kHalt}},
    {Handler::kStoreLocalLoadLocal, 2, {Op::kStoreLocal, Op::kLoadLocal, Op::kHalt, Op::kHalt}},
    {Handler::kAddStoreGlobal, 2, {Op::kAdd, Op::kStoreGlobal, Op::kHalt, Op::kHalt}},
    {Handler::kAddStoreLocal, 2, {Op::kAdd, Op::kStoreLocal, Op::kHalt, Op::kHalt}},
    {Handler::kConstStoreLocal, 2, {Op::kConst, Op::kStoreLocal, Op::kHalt, Op::kHalt}},
    {Handler::kIncLocalJump, 2, {Op::kIncLocal, Op::kJump, Op::kHalt, Op::kHalt}},
    {Handler::kStoreLocalJump, 2, {Op::kStoreLocal, Op::kJump, Op::kHalt, Op::kHalt}},
    {Handler::kConstCall, 2, {Op::kConst, Op::kCall, Op::kHalt, Op::kHalt}},
#define GEARFRAY_RETURN_FUSIONS(name, expression) \
  {Handler::k##name##Return, 2, {Op::k##name, Op::kReturn, Op::kHalt, Op::kHalt}},
    GEARFRAY_BINARY_OPERATORS(GEARFRAY_RETURN_FUSIONS)
#undef GEARFRAY_RETURN_FUSIONS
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
