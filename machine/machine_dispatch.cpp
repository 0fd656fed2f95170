// The robot machine's run loop. Each instruction is decoded once, when the
// robot first runs, into its handler and its operands (Decoded); the loop
// then goes from handler to handler, by threaded code (each handler jumps
// to the next one's address) where the compiler has the address of a
// label, else by one switch. The same handlers serve both.
//
// What the loop keeps in registers: the next instruction (ip), the stack
// pointer (sp, the first free cell), the frame (fp), the budget left, and
// the top of the stack (t). Every value is still written to its stack cell
// as it is made, so that the robot's memory is, cell for cell, what it
// would be if each instruction read and wrote the stack itself; t only
// spares the loop reading back what it has just written. t is the top
// whenever the frame holds an operand; an instruction that finds no
// operand (the loader proves which) does not read it.
//
// The loader has proven every function's stack depths, operands and jump
// targets (rac_format.cpp), and enter() gives each frame the room its
// deepest stack needs, so the loop checks only what depends on values:
// array indexes, array references and the budget.
#include <algorithm>
#include <iterator>

#include "machine/builtins.h"
#include "machine/machine.h"
#include "machine/machine_handlers.h"

namespace gearfray::robots {
void Robot::decode(const void* const* labels) {
  const std::vector<Instruction>& code = program_->code;
  decoded_.resize(code.size());
  for (std::size_t i = 0; i < code.size(); ++i) {
    Handler handler = static_cast<Handler>(code[i].op);
    for (const Fusion& fusion : kFusions) {
      if (i + fusion.length > code.size()) continue;
      bool match = true;
      for (std::size_t k = 0; k < fusion.length && match; ++k)
        match = code[i + k].op == fusion.ops[k];
      if (match) {
        handler = fusion.handler;
        break;
      }
    }
    // A loop's end and what its jump leads to, as one step.
    if (code[i].op == Op::kJumpNotLessLL && i + 1 < code.size() &&
        code[i + 1].op == Op::kIncLocalThenJump)
      handler = Handler::kForNext;
    if ((code[i].op == Op::kAddLLLJump || code[i].op == Op::kSubLLLJump) &&
        static_cast<std::size_t>(code[i].d) < code.size() &&
        code[static_cast<std::size_t>(code[i].d)].op == Op::kJumpNotLessLL)
      handler = code[i].op == Op::kAddLLLJump ? Handler::kAddLoopTest : Handler::kSubLoopTest;
    // An array parameter's element set, and then such a loop's end.
    if ((code[i].op == Op::kStoreRefAtLC || code[i].op == Op::kStoreRefAtLL) &&
        i + 1 < code.size() &&
        (code[i + 1].op == Op::kAddLLLJump || code[i + 1].op == Op::kSubLLLJump) &&
        static_cast<std::size_t>(code[i + 1].d) < code.size() &&
        code[static_cast<std::size_t>(code[i + 1].d)].op == Op::kJumpNotLessLL) {
      const bool constant = code[i].op == Op::kStoreRefAtLC;
      handler = code[i + 1].op == Op::kAddLLLJump
                    ? (constant ? Handler::kStoreRefConstAddLoopTest : Handler::kStoreRefLocalAddLoopTest)
                    : (constant ? Handler::kStoreRefConstSubLoopTest : Handler::kStoreRefLocalSubLoopTest);
    }
    if (code[i].op == Op::kStoreLocal && i + 1 < code.size() &&
        code[i + 1].op == Op::kJumpNotLessLL)
      handler = Handler::kStoreLocalTest;
    const int number = static_cast<int>(handler);
    decoded_[i].handler = labels ? reinterpret_cast<std::uintptr_t>(labels[number])
                                 : static_cast<std::uintptr_t>(number);
    decoded_[i].a = code[i].a;
    decoded_[i].b = code[i].b;
    decoded_[i].c = code[i].c;
    decoded_[i].d = code[i].d;
    // A call keeps where it returns to in b (a call has no operand b), so
    // that the call need not work out its own place.
    if (code[i].op == Op::kCall) decoded_[i].b = static_cast<std::int32_t>(i + 1);
    // A wide instruction that divides by a constant and has no operand
    // past its second (div.c, mod.cg, mod.lc, ...) gets the constant's
    // reciprocal in c and d, which its handler multiplies by.
    const OpInfo& info = op_info(code[i].op);
    if (!is_wide(code[i].op) || info.operands > 2) continue;
    for (int part = 0, operand = 0; part + 1 < info.length; ++part) {
      const Op next = info.parts[part + 1];
      if (info.parts[part] == Op::kConst && (next == Op::kDiv || next == Op::kMod)) {
        const std::uint64_t reciprocal = reciprocal_of(code[i].operand(operand));
        decoded_[i].c = static_cast<std::int32_t>(static_cast<std::uint32_t>(reciprocal));
        decoded_[i].d = static_cast<std::int32_t>(static_cast<std::uint32_t>(reciprocal >> 32));
      }
      operand += op_info(info.parts[part]).operands;
    }
  }
}

RunReport Robot::run(RobotWorld& world, std::uint32_t budget) {
#if GEARFRAY_ROBOTS_THREADED
  if (dispatch_ == Dispatch::kThreaded) return execute<true>(world, budget);
#endif
  return execute<false>(world, budget);
}

// Both dispatches come from one body: HANDLER(name) is a narrow
// instruction's case of the switch and its label, where it pays its one
// instruction of the budget (or leaves when none is left); a handler that
// stands for more (UNPAID_HANDLER) pays them all at once, with one
// comparison. NEXT() goes on to the handler at ip.
#define GEARFRAY_CASE_LABEL(name) case Handler::name: handler_##name:
#if GEARFRAY_ROBOTS_THREADED
#define GEARFRAY_GO_ON()                                                   \
  do {                                                                     \
    if constexpr (kThreaded)                                               \
      goto* reinterpret_cast<void*>(ip->handler);                          \
    else                                                                   \
      goto dispatch;                                                       \
  } while (0)
#else
#define GEARFRAY_GO_ON() goto dispatch
#endif
#define HANDLER(name)                                 \
  GEARFRAY_CASE_LABEL(name)                           \
  if (GEARFRAY_UNLIKELY(left == 0)) goto spent;       \
  --left;                                             \
  paid_##name:
#define UNPAID_HANDLER(name) GEARFRAY_CASE_LABEL(name)
#if defined(__GNUC__)
#define GEARFRAY_UNLIKELY(condition) __builtin_expect(!!(condition), 0)
#else
#define GEARFRAY_UNLIKELY(condition) (condition)
#endif
#define NEXT() GEARFRAY_GO_ON()
// A superinstruction of `length` instructions: all of them paid, or,
// when they do not fit in the budget, the first instruction alone.
#define FITS_OR(length, first)                      \
  do {                                              \
    if (left < (length)) goto handler_##first;      \
    left -= (length);                               \
  } while (0)
#define SAVE()                                                   \
  do {                                                           \
    pc_ = static_cast<std::uint32_t>(ip - code);                 \
    stack_top_ = static_cast<std::uint32_t>(sp - stack);         \
    frame_base_ = static_cast<std::uint32_t>(fp - stack);        \
  } while (0)
// Stops the robot with a fault at the instruction at ip.
#define FAULT(reason)                                            \
  do {                                                           \
    SAVE();                                                      \
    stop_with_fault(reason, static_cast<std::uint32_t>(ip - code)); \
    goto stopped;                                                \
  } while (0)

// The threaded dispatch's labels as values and computed gotos are a GNU
// extension (the build asks for standard C++); the switch dispatch leaves
// some labels unused.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-label"
#endif
template <bool kThreaded>
RunReport Robot::execute(RobotWorld& world, std::uint32_t budget) {
  RunReport report;
  if (state_ == RobotState::kWaiting) {
    if (--waiting_ticks_ <= 0) state_ = RobotState::kRunning;
    report.state = state_;
    return report;
  }
  if (state_ != RobotState::kRunning) {
    report.state = state_;
    return report;
  }
#if GEARFRAY_ROBOTS_THREADED
  // Every handler's label, in the order of Handler. Both dispatches take
  // the addresses, so that no label is left unused.
  static const void* const kLabels[kHandlerCount] = {
#define GEARFRAY_LABEL_OF(name, text, a, b, pops, pushes, flow, edition) &&handler_##name,
        GEARFRAY_ROBOT_OPCODES(GEARFRAY_LABEL_OF)
#undef GEARFRAY_LABEL_OF
#define GEARFRAY_LABEL_OF(name, text, family, oper, length, p1, p2, p3, p4, p5) &&handler_##name,
        GEARFRAY_ROBOT_WIDE_OPCODES(GEARFRAY_LABEL_OF)
#undef GEARFRAY_LABEL_OF
#define GEARFRAY_LABEL_OF(name, family, oper, length, p1, p2, p3, p4, p5) &&handler_##name,
        GEARFRAY_ROBOT_SUPERINSTRUCTIONS(GEARFRAY_LABEL_OF)
#undef GEARFRAY_LABEL_OF
#define GEARFRAY_LABEL_OF(name) &&handler_##name,
        GEARFRAY_ROBOT_FOLLOWING_HANDLERS(GEARFRAY_LABEL_OF)
#undef GEARFRAY_LABEL_OF
  };
  static_assert(std::size(kLabels) == kHandlerCount);
  if (decoded_.empty()) decode(kThreaded ? kLabels : nullptr);
#else
  if (decoded_.empty()) decode(nullptr);
#endif

  const Decoded* const code = decoded_.data();
  const Function* const functions = program_->functions.data();
  Cell* const globals = globals_.data();
  Cell* const stack = stack_base();
  const Decoded* ip = code + pc_;
  Cell* sp = stack + stack_top_;
  Cell* fp = stack + frame_base_;
  Cell t = sp[-1];  // the guard cell below the stack when it is empty
  // A wide instruction put off from the last run comes first, with what
  // that run paid of it.
  const std::uint32_t carried = std::min(carried_, ~0u - budget);
  carried_ = 0;
  std::uint32_t left = budget + carried;
  // The jump that ended the last run's last wide instruction.
  const std::uint32_t owed = std::min(owed_, left);
  owed_ -= owed;
  left -= owed;
  const std::uint32_t global_cells = static_cast<std::uint32_t>(globals_.size());
  bool owes_jump = false;  // see WIDE_THEN_JUMP

  // Whether a reference and an index name a cell of the robot's memory,
  // and which (in `element`); a reference can point outside it only when it
  // is forged. As unsigned numbers a negative reference or index lies past
  // both memories, so that one comparison with the memory's size refuses
  // it; the memory is chosen first and the cell found without a branch.
  auto referenced = [&](Cell reference, Cell index, Cell*& element) -> bool {
    const std::uint32_t place = static_cast<std::uint32_t>(reference);
    const bool global = place < static_cast<std::uint32_t>(kStackReference);
    const std::uint64_t address = static_cast<std::uint64_t>(place) +
                                  static_cast<std::uint32_t>(index) -
                                  (global ? 0u : static_cast<std::uint32_t>(kStackReference));
    Cell* const memory = global ? globals : stack;
    const std::uint64_t cells = global ? global_cells : kStackCells;
    const bool inside = address < cells;
    element = memory + (inside ? address : 0);
    return inside;
  };
  // The reciprocal that decode() left in a wide instruction that divides
  // by a constant.
  auto reciprocal_in = [](const Decoded& in) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(in.d)) << 32 |
           static_cast<std::uint32_t>(in.c);
  };
  auto outside = [](Cell index, Cell size) {
    return "array index " + std::to_string(index) + " is outside 0.." + std::to_string(size - 1);
  };

  NEXT();
dispatch:  // the threaded dispatch never comes here

  switch (static_cast<Handler>(ip->handler)) {
    HANDLER(kConst) {
      *sp++ = t = ip->a;
      ++ip;
      NEXT();
    }
    // A global's and a local's loads and stores, each written once over
    // where the cell lies.
#define GEARFRAY_LOAD_HANDLER(name, cells) \
  HANDLER(name) {                          \
    *sp++ = t = cells[ip->a];              \
    ++ip;                                  \
    NEXT();                                \
  }
#define GEARFRAY_STORE_HANDLER(name, cells) \
  HANDLER(name) {                           \
    cells[ip->a] = t;                       \
    t = *(--sp - 1);                        \
    ++ip;                                   \
    NEXT();                                 \
  }
#define GEARFRAY_LOAD_AT_HANDLER(name, cells)                                   \
  HANDLER(name) {                                                               \
    if (static_cast<std::uint32_t>(t) >= static_cast<std::uint32_t>(ip->b))     \
      FAULT(outside(t, ip->b));                                                 \
    sp[-1] = t = cells[ip->a + t];                                              \
    ++ip;                                                                       \
    NEXT();                                                                     \
  }
#define GEARFRAY_STORE_AT_HANDLER(name, cells)                                  \
  HANDLER(name) {                                                               \
    const Cell index = sp[-2];                                                  \
    if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(ip->b)) \
      FAULT(outside(index, ip->b));                                             \
    cells[ip->a + index] = t;                                                   \
    sp -= 2;                                                                    \
    t = sp[-1];                                                                 \
    ++ip;                                                                       \
    NEXT();                                                                     \
  }
    GEARFRAY_LOAD_HANDLER(kLoadGlobal, globals)
    GEARFRAY_LOAD_HANDLER(kLoadLocal, fp)
    GEARFRAY_STORE_HANDLER(kStoreGlobal, globals)
    GEARFRAY_STORE_HANDLER(kStoreLocal, fp)
    GEARFRAY_LOAD_AT_HANDLER(kLoadGlobalAt, globals)
    GEARFRAY_LOAD_AT_HANDLER(kLoadLocalAt, fp)
    GEARFRAY_STORE_AT_HANDLER(kStoreGlobalAt, globals)
    GEARFRAY_STORE_AT_HANDLER(kStoreLocalAt, fp)
#undef GEARFRAY_LOAD_HANDLER
#undef GEARFRAY_STORE_HANDLER
#undef GEARFRAY_LOAD_AT_HANDLER
#undef GEARFRAY_STORE_AT_HANDLER
#define GEARFRAY_BINARY_HANDLER(unused, name) \
  HANDLER(k##name) {                          \
    const Cell x = sp[-2];                    \
    const Cell y = t;                         \
    *(--sp - 1) = t = (GEARFRAY_EXPRESSION_##name); \
    ++ip;                                     \
    NEXT();                                   \
  }
    GEARFRAY_EACH_BINARY_OPERATOR(GEARFRAY_BINARY_HANDLER, unused)
#undef GEARFRAY_BINARY_HANDLER
    HANDLER(kNeg) {
      sp[-1] = t = wrap_neg(t);
      ++ip;
      NEXT();
    }
    HANDLER(kNot) {
      sp[-1] = t = t == 0;
      ++ip;
      NEXT();
    }
    HANDLER(kBitNot) {
      sp[-1] = t = robot_bit_not(t);
      ++ip;
      NEXT();
    }
    HANDLER(kGlobalArrayRef) {
      sp[0] = ip->a;
      sp[1] = t = ip->b;
      sp += 2;
      ++ip;
      NEXT();
    }
    HANDLER(kLocalArrayRef) {
      sp[0] = kStackReference + static_cast<Cell>(fp - stack) + ip->a;
      sp[1] = t = ip->b;
      sp += 2;
      ++ip;
      NEXT();
    }
    HANDLER(kLoadRefAt) {
      const Cell size = fp[ip->a + 1];
      if (static_cast<std::uint32_t>(t) >= static_cast<std::uint32_t>(size))
        FAULT(outside(t, size));
      Cell* element;
      if (!referenced(fp[ip->a], t, element)) FAULT("an array reference points outside the robot's memory");
      sp[-1] = t = *element;
      ++ip;
      NEXT();
    }
    HANDLER(kStoreRefAt) {
      const Cell index = sp[-2];
      const Cell size = fp[ip->a + 1];
      if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(size))
        FAULT(outside(index, size));
      Cell* element;
      if (!referenced(fp[ip->a], index, element)) FAULT("an array reference points outside the robot's memory");
      *element = t;
      sp -= 2;
      t = sp[-1];
      ++ip;
      NEXT();
    }
    HANDLER(kJump) {
      ip = code + ip->a;
      NEXT();
    }
    HANDLER(kJumpIfZero) {
      const Cell value = t;
      t = *(--sp - 1);
      ip = value == 0 ? code + ip->a : ip + 1;
      NEXT();
    }
    HANDLER(kJumpNotLess) {
      const Cell x = sp[-2];
      const Cell y = t;
      sp -= 2;
      t = sp[-1];
      ip = !(x < y) ? code + ip->a : ip + 1;
      NEXT();
    }
    HANDLER(kIncLocal) {
      fp[ip->a] = wrap_add(fp[ip->a], ip->b);
      ++ip;
      NEXT();
    }
    HANDLER(kCall) {
      const std::uint32_t called = static_cast<std::uint32_t>(ip->a);
      const Function& f = functions[called];
      const std::uint32_t arguments = static_cast<std::uint32_t>(sp - stack) - f.parameters;
      // The common case here, the rest (and every fault) in enter().
      if (static_cast<std::uint64_t>(arguments) + f.locals + f.max_stack <= kStackCells &&
          frames_.size() < kMaxCallDepth) {
        frames_.push_back(Frame{static_cast<std::uint32_t>(ip->b),  // see decode()
                                static_cast<std::uint32_t>(fp - stack)});
        fp = stack + arguments;
        // Most functions have a few locals beyond their parameters: set
        // them here rather than through a call of memset.
        Cell* local = fp + f.parameters;
        sp = fp + f.locals;
        switch (sp - local) {
          case 4: local[3] = 0; [[fallthrough]];
          case 3: local[2] = 0; [[fallthrough]];
          case 2: local[1] = 0; [[fallthrough]];
          case 1: local[0] = 0; [[fallthrough]];
          case 0: break;
          default: std::fill(local, sp, 0);
        }
        t = sp[-1];
        ip = code + f.entry;
        NEXT();
      }
      SAVE();
      if (!enter(called, static_cast<std::uint32_t>(sp - stack) - f.parameters,
                 static_cast<std::uint32_t>(ip - code)))
        goto stopped;
      ip = code + f.entry;
      sp = stack + stack_top_;
      fp = stack + frame_base_;
      t = sp[-1];
      NEXT();
    }
    HANDLER(kReturn) {
      const Frame frame = frames_.back();
      frames_.pop_back();
      sp = fp;
      *sp++ = t;  // the result
      fp = stack + frame.frame_base;
      ip = code + frame.return_pc;
      NEXT();
    }
    HANDLER(kPop) {
      t = *(--sp - 1);
      ++ip;
      NEXT();
    }
    HANDLER(kHalt) {
      SAVE();
      state_ = RobotState::kHalted;
      goto stopped;
    }
    HANDLER(kBuiltin) {
      const Builtin builtin = static_cast<Builtin>(ip->a);
      if (builtin == Builtin::kScan) {
        const std::uint32_t scan_extra = this->scan_extra(t);
        if (left < scan_extra) {  // no room left in this run: scan in the next
          ++left;
          SAVE();
          goto stopped;
        }
        left -= scan_extra;
      }
      sp -= builtin_arguments(builtin);
      const Cell result = call_builtin(builtin, sp, world);
      *sp++ = t = result;
      ++ip;
      if (builtin == Builtin::kWait) {  // which ends the run
        SAVE();
        goto stopped;
      }
      NEXT();
    }

    // The superinstructions (machine_handlers.h), a handler for each made
    // from its family's body below, GEARFRAY_BODY_<family>(first,
    // expression): `first` is its first part's handler, which carries out
    // that part alone when the whole run does not fit in the budget or
    // would fault; `expression` is its operator's arithmetic. Each writes
    // the stack cells that its instructions would write, with the values
    // they would leave there.
#define GEARFRAY_BODY_LoopEnd(first, expression) \
  {                                              \
    FITS_OR(5, first);                           \
    const Cell x = fp[ip[0].a];                  \
    const Cell y = sp[1] = fp[ip[1].a];          \
    fp[ip[3].a] = sp[0] = (expression);          \
    t = sp[-1];                                  \
    ip = code + ip[4].a;                         \
    NEXT();                                      \
  }
#define GEARFRAY_BODY_GlobalConstAddStoreGlobal(first, expression)      \
  {                                                                     \
    FITS_OR(4, first);                                                  \
    const Cell sum = sp[0] = wrap_add(globals[ip[0].a], sp[1] = ip[1].a); \
    globals[ip[3].a] = sum;                                             \
    ip += 4;                                                            \
    NEXT();                                                             \
  }
#define GEARFRAY_BODY_LocalConstTest(first, expression) \
  {                                                     \
    FITS_OR(4, first);                                  \
    const Cell x = fp[ip[0].a];                         \
    const Cell y = sp[1] = ip[1].a;                     \
    const Cell value = sp[0] = (expression);            \
    ip = value == 0 ? code + ip[3].a : ip + 4;          \
    NEXT();                                             \
  }
#define GEARFRAY_BODY_LocalLocalStoreLocal(first, expression) \
  {                                                           \
    FITS_OR(4, first);                                        \
    const Cell x = fp[ip[0].a];                               \
    const Cell y = sp[1] = fp[ip[1].a];                       \
    fp[ip[3].a] = sp[0] = (expression);                       \
    t = sp[-1];                                               \
    ip += 4;                                                  \
    NEXT();                                                   \
  }
#define GEARFRAY_BODY_StoreLocalLocalLocalJumpNotLess(first, expression) \
  {                                                                      \
    FITS_OR(4, first);                                                   \
    fp[ip[0].a] = t;                                                     \
    --sp;                                                                \
    const Cell x = sp[0] = fp[ip[1].a];                                  \
    const Cell y = sp[1] = fp[ip[2].a];                                  \
    t = sp[-1];                                                          \
    ip = !(x < y) ? code + ip[3].a : ip + 4;                             \
    NEXT();                                                              \
  }
// The element of the array parameter in local slot `reference` at the
// index in local `index_local`, or the first part alone (which faults a
// step or two on) when there is none.
#define GEARFRAY_REFERENCED_OR_FIRST(index_local, reference, first)                      \
  const Cell index = fp[index_local];                                                    \
  Cell* element;                                                                         \
  if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(fp[(reference) + 1]) || \
      !referenced(fp[reference], index, element))                                        \
    goto handler_##first;
#define GEARFRAY_BODY_LocalConstStoreRefAt(first, expression) \
  {                                                           \
    GEARFRAY_REFERENCED_OR_FIRST(ip[0].a, ip[2].a, first)     \
    FITS_OR(3, first);                                        \
    sp[0] = index;                                            \
    *element = sp[1] = ip[1].a;                               \
    t = sp[-1]; /* the element may be the top of the stack */ \
    ip += 3;                                                  \
    NEXT();                                                   \
  }
#define GEARFRAY_BODY_ConstTest(first, expression) \
  {                                                \
    FITS_OR(3, first);                             \
    const Cell x = t;                              \
    const Cell y = sp[0] = ip[0].a;                \
    const Cell value = sp[-1] = (expression);      \
    --sp;                                          \
    t = sp[-1];                                    \
    ip = value == 0 ? code + ip[2].a : ip + 3;     \
    NEXT();                                        \
  }
// A first operand and a second, then the operator, its value pushed.
#define GEARFRAY_PUSH_OF(first, left_operand, right_operand, expression) \
  {                                                                      \
    FITS_OR(3, first);                                                   \
    const Cell x = (left_operand);                                       \
    const Cell y = sp[1] = (right_operand);                              \
    *sp++ = t = (expression);                                            \
    ip += 3;                                                             \
    NEXT();                                                              \
  }
#define GEARFRAY_BODY_GlobalConst(first, expression) \
  GEARFRAY_PUSH_OF(first, globals[ip[0].a], ip[1].a, expression)
#define GEARFRAY_BODY_GlobalLocal(first, expression) \
  GEARFRAY_PUSH_OF(first, globals[ip[0].a], fp[ip[1].a], expression)
#define GEARFRAY_BODY_LocalConst(first, expression) \
  GEARFRAY_PUSH_OF(first, fp[ip[0].a], ip[1].a, expression)
#define GEARFRAY_BODY_LocalLocalOp(first, expression) \
  GEARFRAY_PUSH_OF(first, fp[ip[0].a], fp[ip[1].a], expression)
// const k; the operator; its value stored in `destination`.
#define GEARFRAY_STORE_OF(first, destination, expression) \
  {                                                       \
    FITS_OR(3, first);                                    \
    const Cell x = t;                                     \
    const Cell y = sp[0] = ip[0].a;                       \
    destination = sp[-1] = (expression);                  \
    t = *(--sp - 1);                                      \
    ip += 3;                                              \
    NEXT();                                               \
  }
#define GEARFRAY_BODY_ConstStoreGlobal(first, expression) \
  GEARFRAY_STORE_OF(first, globals[ip[2].a], expression)
#define GEARFRAY_BODY_ConstStoreLocalOp(first, expression) \
  GEARFRAY_STORE_OF(first, fp[ip[2].a], expression)
#define GEARFRAY_BODY_LocalLocalJumpNotLess(first, expression) \
  {                                                            \
    FITS_OR(3, first);                                         \
    const Cell x = sp[0] = fp[ip[0].a];                        \
    const Cell y = sp[1] = fp[ip[1].a];                        \
    ip = !(x < y) ? code + ip[2].a : ip + 3;                   \
    NEXT();                                                    \
  }
#define GEARFRAY_BODY_LocalLocalRefAt(first, expression)  \
  {                                                       \
    GEARFRAY_REFERENCED_OR_FIRST(ip[1].a, ip[2].a, first) \
    FITS_OR(3, first);                                    \
    sp[0] = fp[ip[0].a];                                  \
    sp[1] = t = *element;                                 \
    sp += 2;                                              \
    ip += 3;                                              \
    NEXT();                                               \
  }
// load.l a; load.l i; an array's element at i, from `cells`; the first
// part alone (which faults two steps on) when i is outside the array.
#define GEARFRAY_LOCAL_AND_ELEMENT(first, cells)                                    \
  {                                                                                 \
    const Cell index = fp[ip[1].a];                                                 \
    if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(ip[2].b))   \
      goto handler_##first;                                                         \
    FITS_OR(3, first);                                                              \
    sp[0] = fp[ip[0].a];                                                            \
    sp[1] = t = cells[ip[2].a + index];                                             \
    sp += 2;                                                                        \
    ip += 3;                                                                        \
    NEXT();                                                                         \
  }
#define GEARFRAY_BODY_LocalLocalGlobalAt(first, expression) GEARFRAY_LOCAL_AND_ELEMENT(first, globals)
#define GEARFRAY_BODY_LocalLocalLocalAt(first, expression) GEARFRAY_LOCAL_AND_ELEMENT(first, fp)
// load.l i; an array's element at i, from `cells`; the first part alone
// (which faults in the next step) when i is outside the array.
#define GEARFRAY_ELEMENT_AT_LOCAL(first, cells)                                     \
  {                                                                                 \
    const Cell index = fp[ip[0].a];                                                 \
    if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(ip[1].b))   \
      goto handler_##first;                                                         \
    FITS_OR(2, first);                                                              \
    *sp++ = t = cells[ip[1].a + index];                                             \
    ip += 2;                                                                        \
    NEXT();                                                                         \
  }
#define GEARFRAY_BODY_LocalGlobalAt(first, expression) GEARFRAY_ELEMENT_AT_LOCAL(first, globals)
#define GEARFRAY_BODY_LocalLocalAt(first, expression) GEARFRAY_ELEMENT_AT_LOCAL(first, fp)
#define GEARFRAY_BODY_LocalRefAt(first, expression)       \
  {                                                       \
    GEARFRAY_REFERENCED_OR_FIRST(ip[0].a, ip[1].a, first) \
    FITS_OR(2, first);                                    \
    sp[0] = index;                                        \
    sp[0] = t = *element;                                 \
    ++sp;                                                 \
    ip += 2;                                              \
    NEXT();                                               \
  }
// An operand, then the operator with the top of the stack.
#define GEARFRAY_OPERAND_OF(first, operand, expression) \
  {                                                     \
    FITS_OR(2, first);                                  \
    const Cell x = t;                                   \
    const Cell y = sp[0] = (operand);                   \
    sp[-1] = t = (expression);                          \
    ip += 2;                                            \
    NEXT();                                             \
  }
#define GEARFRAY_BODY_LocalOp(first, expression) GEARFRAY_OPERAND_OF(first, fp[ip->a], expression)
#define GEARFRAY_BODY_ConstOp(first, expression) GEARFRAY_OPERAND_OF(first, ip->a, expression)
#define GEARFRAY_BODY_GlobalOp(first, expression) GEARFRAY_OPERAND_OF(first, globals[ip->a], expression)
#define GEARFRAY_BODY_LocalLocal(first, expression) \
  {                                                 \
    FITS_OR(2, first);                              \
    sp[0] = fp[ip[0].a];                            \
    sp[1] = t = fp[ip[1].a];                        \
    sp += 2;                                        \
    ip += 2;                                        \
    NEXT();                                         \
  }
#define GEARFRAY_BODY_StoreLocalLoadLocal(first, expression) \
  {                                                          \
    FITS_OR(2, first);                                       \
    fp[ip[0].a] = t;                                         \
    sp[-1] = t = fp[ip[1].a];                                \
    ip += 2;                                                 \
    NEXT();                                                  \
  }
// add; the sum stored in `destination`.
#define GEARFRAY_ADD_STORE(first, destination)             \
  {                                                        \
    FITS_OR(2, first);                                     \
    const Cell sum = sp[-2] = wrap_add(sp[-2], t);         \
    destination = sum;                                     \
    sp -= 2;                                               \
    t = sp[-1];                                            \
    ip += 2;                                               \
    NEXT();                                                \
  }
#define GEARFRAY_BODY_AddStoreGlobal(first, expression) GEARFRAY_ADD_STORE(first, globals[ip[1].a])
#define GEARFRAY_BODY_AddStoreLocal(first, expression) GEARFRAY_ADD_STORE(first, fp[ip[1].a])
#define GEARFRAY_BODY_ConstStoreLocal(first, expression)                        \
  {                                                                             \
    FITS_OR(2, first);                                                          \
    fp[ip[1].a] = sp[0] = ip[0].a;                                              \
    t = sp[-1]; /* the local may be the cell below the empty operand stack */   \
    ip += 2;                                                                    \
    NEXT();                                                                     \
  }
#define GEARFRAY_BODY_IncLocalJump(first, expression)   \
  {                                                     \
    FITS_OR(2, first);                                  \
    fp[ip[0].a] = wrap_add(fp[ip[0].a], ip[0].b);       \
    ip = code + ip[1].a;                                \
    NEXT();                                             \
  }
#define GEARFRAY_BODY_StoreLocalJump(first, expression) \
  {                                                     \
    FITS_OR(2, first);                                  \
    fp[ip[0].a] = t;                                    \
    t = *(--sp - 1);                                    \
    ip = code + ip[1].a;                                \
    NEXT();                                             \
  }
#define GEARFRAY_BODY_ConstCall(first, expression) \
  {                                                \
    FITS_OR(2, first);                             \
    *sp++ = t = ip->a;                             \
    ++ip;                                          \
    goto paid_kCall; /* paid for already */     \
  }
#define GEARFRAY_BODY_OpReturn(first, expression) \
  {                                               \
    FITS_OR(2, first);                            \
    const Cell x = sp[-2];                        \
    const Cell y = t;                             \
    const Cell result = sp[-2] = (expression);    \
    const Frame frame = frames_.back();           \
    frames_.pop_back();                           \
    sp = fp;                                      \
    *sp++ = t = result;                           \
    fp = stack + frame.frame_base;                \
    ip = code + frame.return_pc;                  \
    NEXT();                                       \
  }
#define GEARFRAY_SUPER_HANDLER(name, family, oper, length, p1, p2, p3, p4, p5) \
  UNPAID_HANDLER(name) GEARFRAY_BODY_##family(p1, GEARFRAY_EXPRESSION_##oper)
    GEARFRAY_ROBOT_SUPERINSTRUCTIONS(GEARFRAY_SUPER_HANDLER)
#undef GEARFRAY_SUPER_HANDLER
#undef GEARFRAY_ELEMENT_AT_LOCAL
#undef GEARFRAY_LOCAL_AND_ELEMENT
#undef GEARFRAY_REFERENCED_OR_FIRST
#undef GEARFRAY_OPERAND_OF
#undef GEARFRAY_PUSH_OF
#undef GEARFRAY_STORE_OF
#undef GEARFRAY_ADD_STORE

    // The wide instructions: each does what its parts would do, one after
    // the other, in one step, and leaves the operand stack as they would.
    // WIDE(cost) pays its cost; when the budget has not that
    // much left, the whole instruction waits for the next run, which pays
    // only the rest of it, and the robot does in the same runs what its
    // parts would have done. FAULT_AT(part, reason) is the fault of the
    // part that faults, in the run that would have reached that part.
#define WIDE(cost)                                           \
  do {                                                       \
    if (GEARFRAY_UNLIKELY(left < (cost))) goto put_off;      \
    left -= (cost);                                          \
  } while (0)
// The same for a wide instruction whose last part is a jump: when all but
// the jump fits, it runs now and the next run pays for the jump first.
#define WIDE_THEN_JUMP(cost)                                  \
  do {                                                        \
    if (GEARFRAY_UNLIKELY(left < (cost))) {                   \
      if (left + 1u < (cost)) goto put_off;                   \
      owes_jump = true;                                       \
    } else {                                                  \
      left -= (cost);                                         \
    }                                                         \
  } while (0)
// Goes on at `target` after WIDE_THEN_JUMP.
#define JUMP_AFTER_WIDE(target) \
  do {                          \
    ip = (target);              \
    if (GEARFRAY_UNLIKELY(owes_jump)) goto owe_jump; \
    NEXT();                     \
  } while (0)
#define FAULT_AT(part, reason)                         \
  do {                                                 \
    if (left < (part) + 1u) goto put_off;              \
    left -= (part) + 1u;                               \
    FAULT(reason);                                     \
  } while (0)
// Each family's body is written once, over the kinds of its parts: a part
// that reads a value (load.l, const, load.g) is GEARFRAY_VALUE_<part>, one
// that stores it (store.l, store.g) GEARFRAY_CELL_<part>, and an indexed
// load's array (load.l[], load.g[]) GEARFRAY_CELLS_<part>, so that one body
// serves every wide instruction of its shape, whichever operands it names.
#define GEARFRAY_VALUE_kLoadLocal(operand) fp[operand]
#define GEARFRAY_VALUE_kLoadGlobal(operand) globals[operand]
#define GEARFRAY_VALUE_kConst(operand) (operand)
#define GEARFRAY_CELL_kStoreLocal(operand) fp[operand]
#define GEARFRAY_CELL_kStoreGlobal(operand) globals[operand]
#define GEARFRAY_CELLS_kLoadLocalAt fp
#define GEARFRAY_CELLS_kLoadGlobalAt globals
// The operator's value where its right operand is the part's value: by a
// constant, division and remainder multiply by the reciprocal that the
// decoder left in the instruction (see decode()).
#define GEARFRAY_DIVIDING_kLoadLocal(oper, expression) (expression)
#define GEARFRAY_DIVIDING_kLoadGlobal(oper, expression) (expression)
#define GEARFRAY_DIVIDING_kConst(oper, expression)                    \
  (Op::k##oper == Op::kDiv   ? robot_div_by(x, y, reciprocal_in(*ip)) \
   : Op::k##oper == Op::kMod ? robot_mod_by(x, y, reciprocal_in(*ip)) \
                             : (expression))
// x op= y at the end of a loop's body: two values, the operator, a store
// and the jump back.
#define GEARFRAY_WIDE_Loop(expression, oper, length, p1, p2, p3, p4, p5) \
  {                                                                      \
    WIDE_THEN_JUMP(length);                                              \
    const Cell x = GEARFRAY_VALUE_##p1(ip->a);                           \
    const Cell y = GEARFRAY_VALUE_##p2(ip->b);                           \
    GEARFRAY_CELL_##p4(ip->c) = (expression);                            \
    JUMP_AFTER_WIDE(code + ip->d);                                       \
  }
// Two values compared, and a jump unless the comparison holds (jz after a
// comparison, or jnlt).
#define GEARFRAY_WIDE_Test(expression, oper, length, p1, p2, p3, p4, p5) \
  {                                                                      \
    WIDE(length);                                                        \
    const Cell x = GEARFRAY_VALUE_##p1(ip->a);                           \
    const Cell y = GEARFRAY_VALUE_##p2(ip->b);                           \
    ip = (expression) ? ip + 1 : code + ip->c;                           \
    NEXT();                                                              \
  }
// The top of the stack compared with a value, popped, and the jump.
#define GEARFRAY_WIDE_TestTop(expression, oper, length, p1, p2, p3, p4, p5) \
  {                                                                         \
    WIDE(length);                                                           \
    const Cell x = t;                                                       \
    const Cell y = GEARFRAY_VALUE_##p1(ip->a);                              \
    t = *(--sp - 1);                                                        \
    ip = (expression) ? ip + 1 : code + ip->b;                              \
    NEXT();                                                                 \
  }
// Two values, the operator, and its value stored.
#define GEARFRAY_WIDE_BinStore(expression, oper, length, p1, p2, p3, p4, p5) \
  {                                                                          \
    WIDE(length);                                                            \
    const Cell x = GEARFRAY_VALUE_##p1(ip->a);                               \
    const Cell y = GEARFRAY_VALUE_##p2(ip->b);                               \
    GEARFRAY_CELL_##p4(ip->c) = (expression);                                \
    ++ip;                                                                    \
    NEXT();                                                                  \
  }
// Two values, the operator, and its value pushed.
#define GEARFRAY_WIDE_BinPush(expression, oper, length, p1, p2, p3, p4, p5) \
  {                                                                         \
    WIDE(length);                                                           \
    const Cell x = GEARFRAY_VALUE_##p1(ip->a);                              \
    const Cell y = GEARFRAY_VALUE_##p2(ip->b);                              \
    *sp++ = t = GEARFRAY_DIVIDING_##p2(oper, expression);                   \
    ++ip;                                                                   \
    NEXT();                                                                 \
  }
// The top of the stack and a value, the operator, its value in place of
// the top.
#define GEARFRAY_WIDE_BinTop(expression, oper, length, p1, p2, p3, p4, p5) \
  {                                                                        \
    WIDE(length);                                                          \
    const Cell x = t;                                                      \
    const Cell y = GEARFRAY_VALUE_##p1(ip->a);                             \
    sp[-1] = t = GEARFRAY_DIVIDING_##p1(oper, expression);                 \
    ++ip;                                                                  \
    NEXT();                                                                \
  }
// The same, its value stored and the top popped.
#define GEARFRAY_WIDE_BinTopStore(expression, oper, length, p1, p2, p3, p4, p5) \
  {                                                                             \
    WIDE(length);                                                               \
    const Cell x = t;                                                           \
    const Cell y = GEARFRAY_VALUE_##p1(ip->a);                                  \
    GEARFRAY_CELL_##p3(ip->b) = GEARFRAY_DIVIDING_##p1(oper, expression);       \
    t = *(--sp - 1);                                                            \
    ++ip;                                                                       \
    NEXT();                                                                     \
  }
// A value stored.
#define GEARFRAY_WIDE_Set(expression, oper, length, p1, p2, p3, p4, p5) \
  {                                                                     \
    WIDE(length);                                                       \
    GEARFRAY_CELL_##p2(ip->b) = GEARFRAY_VALUE_##p1(ip->a);             \
    ++ip;                                                               \
    NEXT();                                                             \
  }
// An array's element at the index in a local, pushed; a fault at the
// indexed load when the index is outside the array.
#define GEARFRAY_WIDE_LoadAt(expression, oper, length, p1, p2, p3, p4, p5) \
  {                                                                        \
    const Cell index = GEARFRAY_VALUE_##p1(ip->a);                         \
    if (GEARFRAY_UNLIKELY(static_cast<std::uint32_t>(index) >=             \
                          static_cast<std::uint32_t>(ip->c)))              \
      FAULT_AT(1, outside(index, ip->c));                                  \
    WIDE(length);                                                          \
    *sp++ = t = GEARFRAY_CELLS_##p2[ip->b + index];                        \
    ++ip;                                                                  \
    NEXT();                                                                \
  }
// The element of the array parameter in local slot `reference` at the
// index in local `index_local`, or a fault at part `part`.
#define GEARFRAY_REFERENCED_OR_FAULT(element, index_local, reference, part)                     \
  const Cell index = fp[index_local];                                                           \
  const Cell size = fp[(reference) + 1];                                                        \
  if (GEARFRAY_UNLIKELY(static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(size))) \
    FAULT_AT(part, outside(index, size));                                                       \
  Cell* element;                                                                                \
  if (GEARFRAY_UNLIKELY(!referenced(fp[reference], index, element)))                            \
    FAULT_AT(part, "an array reference points outside the robot's memory");
#define GEARFRAY_WIDE_LoadRef(expression, oper, length, p1, p2, p3, p4, p5) \
  {                                                                         \
    GEARFRAY_REFERENCED_OR_FAULT(element, ip->a, ip->b, 1)                  \
    WIDE(length);                                                           \
    *sp++ = t = *element;                                                   \
    ++ip;                                                                   \
    NEXT();                                                                 \
  }
// An element of an array parameter set to a value.
#define GEARFRAY_WIDE_StoreRef(expression, oper, length, p1, p2, p3, p4, p5) \
  {                                                                          \
    GEARFRAY_REFERENCED_OR_FAULT(element, ip->a, ip->c, 2)                   \
    WIDE(length);                                                            \
    *element = GEARFRAY_VALUE_##p2(ip->b);                                   \
    t = sp[-1]; /* the element may be the top of the stack */                \
    ++ip;                                                                    \
    NEXT();                                                                  \
  }
#define GEARFRAY_WIDE_IncJump(expression, oper, length, p1, p2, p3, p4, p5) \
  {                                                                         \
    WIDE_THEN_JUMP(length);                                                 \
    fp[ip->a] = wrap_add(fp[ip->a], ip->b);                                 \
    JUMP_AFTER_WIDE(code + ip->c);                                          \
  }
#define GEARFRAY_WIDE_StoreJump(expression, oper, length, p1, p2, p3, p4, p5) \
  {                                                                           \
    WIDE_THEN_JUMP(length);                                                   \
    fp[ip->a] = t;                                                            \
    t = *(--sp - 1);                                                          \
    JUMP_AFTER_WIDE(code + ip->b);                                            \
  }
#define GEARFRAY_WIDE_ReturnValue(expression, oper, length, p1, p2, p3, p4, p5) \
  {                                                                             \
    WIDE(length);                                                               \
    const Cell result = GEARFRAY_VALUE_##p1(ip->a);                             \
    const Frame frame = frames_.back();                                         \
    frames_.pop_back();                                                         \
    sp = fp;                                                                    \
    *sp++ = t = result;                                                         \
    fp = stack + frame.frame_base;                                              \
    ip = code + frame.return_pc;                                                \
    NEXT();                                                                     \
  }
// An element of an array parameter compared with a value, and the jump.
#define GEARFRAY_WIDE_TestRef(expression, oper, length, p1, p2, p3, p4, p5) \
  {                                                                         \
    GEARFRAY_REFERENCED_OR_FAULT(element, ip->a, ip->b, 1)                  \
    WIDE(length);                                                           \
    const Cell x = *element;                                                \
    const Cell y = GEARFRAY_VALUE_##p3(ip->c);                              \
    ip = (expression) ? ip + 1 : code + ip->d;                              \
    NEXT();                                                                 \
  }
    UNPAID_HANDLER(kForNext) {
      // jnlt.ll costs 3, inc.l.jump 2: both must fit, or jnlt.ll goes alone.
      if (left < 5u) goto handler_kJumpNotLessLL;
      if (!(fp[ip[0].a] < fp[ip[0].b])) {
        left -= 3;
        ip = code + ip[0].c;
        NEXT();
      }
      left -= 5;
      fp[ip[1].a] = wrap_add(fp[ip[1].a], ip[1].b);
      ip = code + ip[1].c;
      NEXT();
    }
#define GEARFRAY_LOOP_TEST_HANDLER(name, first, expression)                 \
  UNPAID_HANDLER(name) {                                                    \
    /* the loop's end costs 5, the test 3 */                                \
    if (left < 8u) goto handler_##first;                                    \
    left -= 8;                                                              \
    {                                                                       \
      const Cell x = fp[ip->a];                                             \
      const Cell y = fp[ip->b];                                             \
      fp[ip->c] = (expression);                                             \
    }                                                                       \
    const Decoded* const test = code + ip->d;                               \
    ip = fp[test->a] < fp[test->b] ? test + 1 : code + test->c;             \
    NEXT();                                                                 \
  }
    GEARFRAY_LOOP_TEST_HANDLER(kAddLoopTest, kAddLLLJump, wrap_add(x, y))
    GEARFRAY_LOOP_TEST_HANDLER(kSubLoopTest, kSubLLLJump, wrap_sub(x, y))
#define GEARFRAY_STORE_REF_LOOP_TEST_HANDLER(name, first, value, expression)          \
  UNPAID_HANDLER(name) {                                                             \
    /* the store costs 3, the loop's end 5, the test 3; the store alone when */      \
    /* they do not fit or it faults */                                               \
    if (left < 11u) goto handler_##first;                                            \
    const Cell index = fp[ip->a];                                                    \
    Cell* element;                                                                   \
    if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(fp[ip->c + 1]) || \
        !referenced(fp[ip->c], index, element))                                      \
      goto handler_##first;                                                          \
    left -= 11;                                                                      \
    *element = GEARFRAY_VALUE_##value(ip->b);                                        \
    t = sp[-1]; /* the element may be the top of the stack */                        \
    const Decoded* const end = ip + 1;                                               \
    {                                                                                \
      const Cell x = fp[end->a];                                                     \
      const Cell y = fp[end->b];                                                     \
      fp[end->c] = (expression);                                                     \
    }                                                                                \
    const Decoded* const test = code + end->d;                                       \
    ip = fp[test->a] < fp[test->b] ? test + 1 : code + test->c;                      \
    NEXT();                                                                          \
  }
    GEARFRAY_STORE_REF_LOOP_TEST_HANDLER(kStoreRefConstAddLoopTest, kStoreRefAtLC, kConst, wrap_add(x, y))
    GEARFRAY_STORE_REF_LOOP_TEST_HANDLER(kStoreRefConstSubLoopTest, kStoreRefAtLC, kConst, wrap_sub(x, y))
    GEARFRAY_STORE_REF_LOOP_TEST_HANDLER(kStoreRefLocalAddLoopTest, kStoreRefAtLL, kLoadLocal, wrap_add(x, y))
    GEARFRAY_STORE_REF_LOOP_TEST_HANDLER(kStoreRefLocalSubLoopTest, kStoreRefAtLL, kLoadLocal, wrap_sub(x, y))
#undef GEARFRAY_STORE_REF_LOOP_TEST_HANDLER
#undef GEARFRAY_LOOP_TEST_HANDLER
    UNPAID_HANDLER(kStoreLocalTest) {
      // store.l costs 1, jnlt.ll 3: both must fit, or store.l goes alone.
      if (left < 4u) goto handler_kStoreLocal;
      left -= 4;
      fp[ip->a] = t;
      t = *(--sp - 1);
      const Decoded* const test = ip + 1;
      ip = fp[test->a] < fp[test->b] ? test + 1 : code + test->c;
      NEXT();
    }
#define GEARFRAY_WIDE_HANDLER(name, text, family, oper, length, p1, p2, p3, p4, p5) \
  UNPAID_HANDLER(name) GEARFRAY_WIDE_##family(GEARFRAY_EXPRESSION_##oper, oper, length, p1, p2, p3, p4, p5)
    GEARFRAY_ROBOT_WIDE_OPCODES(GEARFRAY_WIDE_HANDLER)
#undef GEARFRAY_WIDE_HANDLER
    case Handler::kCount:
      break;
  }
  // Only a damaged handler number comes here: the loader lets none through.
  FAULT("the machine met an instruction it does not know");

owe_jump:  // a wide instruction that ran but for its jump
  owed_ = 1;
  left = 0;
  goto spent;
put_off:  // a wide instruction that does not fit in this run
  carried_ = left;
  left = 0;
spent:
  SAVE();
stopped:
  report.executed = budget - left;
  total_executed_ += report.executed;
  report.state = state_;
  return report;
}

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#undef FAULT_AT
#undef JUMP_AFTER_WIDE
#undef WIDE_THEN_JUMP
#undef WIDE
#undef FAULT
#undef SAVE
#undef FITS_OR
#undef NEXT
#undef HANDLER
#undef UNPAID_HANDLER
#undef GEARFRAY_GO_ON
#undef GEARFRAY_UNLIKELY
#undef GEARFRAY_CASE_LABEL

template RunReport Robot::execute<false>(RobotWorld&, std::uint32_t);
#if GEARFRAY_ROBOTS_THREADED
template RunReport Robot::execute<true>(RobotWorld&, std::uint32_t);
#endif

}  // namespace gearfray::robots
