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

#include "robots/builtins.h"
#include "robots/machine.h"
#include "robots/machine_handlers.h"

namespace gearfray::robots {
namespace {

Cell clamp_cell(Cell value, Cell low, Cell high) { return std::clamp(value, low, high); }

}  // namespace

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
    const int number = static_cast<int>(handler);
    decoded_[i].handler = labels ? reinterpret_cast<std::uintptr_t>(labels[number])
                                 : static_cast<std::uintptr_t>(number);
    decoded_[i].a = code[i].a;
    decoded_[i].b = code[i].b;
  }
}

RunReport Robot::run(RobotWorld& world, std::uint32_t budget) {
#if GEARFRAY_ROBOTS_THREADED
  if (dispatch_ == Dispatch::kThreaded) return execute<true>(world, budget);
#endif
  return execute<false>(world, budget);
}

// Both dispatches come from one body: HANDLER(name) is the handler's case
// of the switch and its label, NEXT() pays one instruction of the budget
// (or leaves when none is left) and goes on to the handler at ip.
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
#define HANDLER(name) GEARFRAY_CASE_LABEL(name)
#if defined(__GNUC__)
#define GEARFRAY_UNLIKELY(condition) __builtin_expect(!!(condition), 0)
#else
#define GEARFRAY_UNLIKELY(condition) (condition)
#endif
#define NEXT()                                       \
  do {                                               \
    if (GEARFRAY_UNLIKELY(left == 0)) goto spent;    \
    --left;                                          \
    GEARFRAY_GO_ON();                                \
  } while (0)
// A superinstruction of `length` instructions: the rest of them paid, or,
// when they do not fit in the budget, the first instruction alone.
#define FITS_OR(length, first)                              \
  do {                                                      \
    if (left < (length) - 1u) goto handler_##first;         \
    left -= (length) - 1u;                                  \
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
        &&handler_kLocalLocal,
        &&handler_kLocalGlobalAt,
        &&handler_kLocalLocalAt,
#define GEARFRAY_LABEL_OF(name, expression) \
  &&handler_kLocal##name, &&handler_kConst##name, &&handler_kGlobal##name,
        GEARFRAY_BINARY_OPERATORS(GEARFRAY_LABEL_OF)
#undef GEARFRAY_LABEL_OF
        &&handler_kAddStoreGlobal,
        &&handler_kAddStoreLocal,
        &&handler_kConstStoreLocal,
        &&handler_kLocalLocalJumpNotLess,
#define GEARFRAY_LABEL_OF(name, expression) &&handler_kLocalConst##name##JumpIfZero,
        GEARFRAY_COMPARISONS(GEARFRAY_LABEL_OF)
#undef GEARFRAY_LABEL_OF
        &&handler_kIncLocalJump,
        &&handler_kGlobalConstAddStoreGlobal,
        &&handler_kLocalLocalRefAt,
        &&handler_kLocalLocalGlobalAt,
        &&handler_kLocalLocalLocalAt,
        &&handler_kStoreLocalLoadLocal,
#define GEARFRAY_LABEL_OF(name, expression) \
  &&handler_kLocalConst##name, &&handler_kLocalLocal##name, &&handler_kConst##name##StoreLocal,
        GEARFRAY_BINARY_OPERATORS(GEARFRAY_LABEL_OF)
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
  std::uint32_t left = budget;
  const std::uint32_t global_cells = static_cast<std::uint32_t>(globals_.size());

  // The cell of a referenced array's element, or null when the reference
  // points outside the robot's memory (only a forged one can).
  auto referenced = [&](Cell reference, Cell index) -> Cell* {
    const std::int64_t address = static_cast<std::int64_t>(reference) + index;
    if (reference < 0 || index < 0) return nullptr;
    if (reference < kStackReference) return address < global_cells ? globals + address : nullptr;
    const std::int64_t cell = address - kStackReference;
    return cell < static_cast<std::int64_t>(kStackCells) ? stack + cell : nullptr;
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
    HANDLER(kLoadGlobal) {
      *sp++ = t = globals[ip->a];
      ++ip;
      NEXT();
    }
    HANDLER(kStoreGlobal) {
      globals[ip->a] = t;
      t = *(--sp - 1);
      ++ip;
      NEXT();
    }
    HANDLER(kLoadLocal) {
      *sp++ = t = fp[ip->a];
      ++ip;
      NEXT();
    }
    HANDLER(kStoreLocal) {
      fp[ip->a] = t;
      t = *(--sp - 1);
      ++ip;
      NEXT();
    }
    HANDLER(kLoadGlobalAt) {
      if (static_cast<std::uint32_t>(t) >= static_cast<std::uint32_t>(ip->b))
        FAULT(outside(t, ip->b));
      sp[-1] = t = globals[ip->a + t];
      ++ip;
      NEXT();
    }
    HANDLER(kLoadLocalAt) {
      if (static_cast<std::uint32_t>(t) >= static_cast<std::uint32_t>(ip->b))
        FAULT(outside(t, ip->b));
      sp[-1] = t = fp[ip->a + t];
      ++ip;
      NEXT();
    }
    HANDLER(kStoreGlobalAt) {
      const Cell index = sp[-2];
      if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(ip->b))
        FAULT(outside(index, ip->b));
      globals[ip->a + index] = t;
      sp -= 2;
      t = sp[-1];
      ++ip;
      NEXT();
    }
    HANDLER(kStoreLocalAt) {
      const Cell index = sp[-2];
      if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(ip->b))
        FAULT(outside(index, ip->b));
      fp[ip->a + index] = t;
      sp -= 2;
      t = sp[-1];
      ++ip;
      NEXT();
    }
#define GEARFRAY_BINARY_HANDLER(name, expression) \
  HANDLER(k##name) {                              \
    const Cell x = sp[-2];                        \
    const Cell y = t;                             \
    *(--sp - 1) = t = (expression);               \
    ++ip;                                         \
    NEXT();                                       \
  }
    GEARFRAY_BINARY_OPERATORS(GEARFRAY_BINARY_HANDLER)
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
      Cell* element = referenced(fp[ip->a], t);
      if (element == nullptr) FAULT("an array reference points outside the robot's memory");
      sp[-1] = t = *element;
      ++ip;
      NEXT();
    }
    HANDLER(kStoreRefAt) {
      const Cell index = sp[-2];
      const Cell size = fp[ip->a + 1];
      if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(size))
        FAULT(outside(index, size));
      Cell* element = referenced(fp[ip->a], index);
      if (element == nullptr) FAULT("an array reference points outside the robot's memory");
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
        frames_.push_back(Frame{static_cast<std::uint32_t>(ip - code) + 1,
                                static_cast<std::uint32_t>(fp - stack)});
        fp = stack + arguments;
        std::fill(fp + f.parameters, fp + f.locals, 0);
        sp = fp + f.locals;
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
      Cell result = 0;
      switch (static_cast<Builtin>(ip->a)) {
        case Builtin::kScan: {
          const std::uint32_t scan_extra = this->scan_extra(t);
          if (left < scan_extra) {  // no room left in this run: scan in the next
            ++left;
            SAVE();
            goto stopped;
          }
          left -= scan_extra;
          sp -= 2;
          result = world.scan(normal_degrees(sp[0]), clamp_cell(sp[1], 0, kMaxScanWidth));
          break;
        }
        case Builtin::kFire:
          sp -= 2;
          result = world.fire(normal_degrees(sp[0]), clamp_cell(sp[1], 0, kMaxFireRange));
          break;
        case Builtin::kDrive:
          sp -= 2;
          world.drive(normal_degrees(sp[0]), clamp_cell(sp[1], 0, kMaxSpeed));
          break;
        case Builtin::kXpos:
          result = world.x();
          break;
        case Builtin::kYpos:
          result = world.y();
          break;
        case Builtin::kHeading:
          result = world.heading();
          break;
        case Builtin::kSpeed:
          result = world.speed();
          break;
        case Builtin::kDamage:
          result = world.damage();
          break;
        case Builtin::kTime:
          result = world.time();
          break;
        case Builtin::kRandom:
          --sp;
          result = next_random(sp[0]);
          break;
        case Builtin::kSin:
          --sp;
          result = robot_sin(sp[0]);
          break;
        case Builtin::kCos:
          --sp;
          result = robot_cos(sp[0]);
          break;
        case Builtin::kAtan2:
          sp -= 2;
          result = robot_atan2(sp[0], sp[1]);
          break;
        case Builtin::kSqrt:
          --sp;
          result = robot_sqrt(sp[0]);
          break;
        case Builtin::kAbs:
          --sp;
          result = robot_abs(sp[0]);
          break;
        case Builtin::kWait: {
          --sp;
          const Cell ticks = clamp_cell(sp[0], 1, kMaxWaitTicks);
          *sp++ = 0;
          ++ip;
          SAVE();
          waiting_ticks_ = ticks - 1;
          if (waiting_ticks_ > 0) state_ = RobotState::kWaiting;
          goto stopped;
        }
        case Builtin::kId:
          result = world.id();
          break;
        case Builtin::kAlive:
          result = world.alive();
          break;
        case Builtin::kMin:
          sp -= 2;
          result = robot_min(sp[0], sp[1]);
          break;
        case Builtin::kMax:
          sp -= 2;
          result = robot_max(sp[0], sp[1]);
          break;
        case Builtin::kTan:
          --sp;
          result = robot_tan(sp[0]);
          break;
        case Builtin::kTargetId:
          result = world.target_id();
          break;
        case Builtin::kTargetHeading:
          result = world.target_heading();
          break;
        case Builtin::kTargetSpeed:
          result = world.target_speed();
          break;
        case Builtin::kHitTime:
          result = world.hit_time();
          break;
        case Builtin::kHitDirection:
          result = world.hit_direction();
          break;
        case Builtin::kBumped:
          result = world.bumped();
          break;
        case Builtin::kSend:
          --sp;
          result = world.send(sp[0]);
          break;
        case Builtin::kReceive:
          result = world.receive();
          break;
        case Builtin::kPrint:
          --sp;
          print(world.time(), sp[0]);
          break;
        case Builtin::kCount:
          break;
        default: {  // the third edition's, which all go through one function
          const Builtin builtin = static_cast<Builtin>(ip->a);
          sp -= builtin_info(builtin).arguments;
          result = third_edition_builtin(builtin, sp, world);
          break;
        }
      }
      *sp++ = t = result;
      ++ip;
      NEXT();
    }

    // The superinstructions. Each writes the stack cells that its
    // instructions would write, with the values they would leave there.
    HANDLER(kLocalLocal) {
      FITS_OR(2, kLoadLocal);
      sp[0] = fp[ip[0].a];
      sp[1] = t = fp[ip[1].a];
      sp += 2;
      ip += 2;
      NEXT();
    }
    HANDLER(kLocalGlobalAt) {
      const Cell index = fp[ip[0].a];
      if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(ip[1].b))
        goto handler_kLoadLocal;  // which faults in the next step
      FITS_OR(2, kLoadLocal);
      *sp++ = t = globals[ip[1].a + index];
      ip += 2;
      NEXT();
    }
    HANDLER(kLocalLocalAt) {
      const Cell index = fp[ip[0].a];
      if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(ip[1].b))
        goto handler_kLoadLocal;
      FITS_OR(2, kLoadLocal);
      *sp++ = t = fp[ip[1].a + index];
      ip += 2;
      NEXT();
    }
#define GEARFRAY_OPERAND_HANDLER(first, operand, name, expression) \
  {                                                                \
    FITS_OR(2, first);                                             \
    const Cell x = t;                                              \
    const Cell y = sp[0] = (operand);                              \
    sp[-1] = t = (expression);                                     \
    ip += 2;                                                       \
    NEXT();                                                        \
  }
#define GEARFRAY_OPERAND_HANDLERS(name, expression)                                      \
  HANDLER(kLocal##name) GEARFRAY_OPERAND_HANDLER(kLoadLocal, fp[ip->a], name, expression) \
  HANDLER(kConst##name) GEARFRAY_OPERAND_HANDLER(kConst, ip->a, name, expression)         \
  HANDLER(kGlobal##name) GEARFRAY_OPERAND_HANDLER(kLoadGlobal, globals[ip->a], name, expression)
    GEARFRAY_BINARY_OPERATORS(GEARFRAY_OPERAND_HANDLERS)
#undef GEARFRAY_OPERAND_HANDLERS
#undef GEARFRAY_OPERAND_HANDLER
    HANDLER(kAddStoreGlobal) {
      FITS_OR(2, kAdd);
      const Cell sum = sp[-2] = wrap_add(sp[-2], t);
      globals[ip[1].a] = sum;
      sp -= 2;
      t = sp[-1];
      ip += 2;
      NEXT();
    }
    HANDLER(kAddStoreLocal) {
      FITS_OR(2, kAdd);
      const Cell sum = sp[-2] = wrap_add(sp[-2], t);
      fp[ip[1].a] = sum;
      sp -= 2;
      t = sp[-1];
      ip += 2;
      NEXT();
    }
    HANDLER(kConstStoreLocal) {
      FITS_OR(2, kConst);
      fp[ip[1].a] = sp[0] = ip[0].a;
      t = sp[-1];  // the local may be the cell below the empty operand stack
      ip += 2;
      NEXT();
    }
    HANDLER(kLocalLocalJumpNotLess) {
      FITS_OR(3, kLoadLocal);
      const Cell x = sp[0] = fp[ip[0].a];
      const Cell y = sp[1] = fp[ip[1].a];
      ip = !(x < y) ? code + ip[2].a : ip + 3;
      NEXT();
    }
#define GEARFRAY_TEST_HANDLER(name, expression)                    \
  HANDLER(kLocalConst##name##JumpIfZero) {                         \
    FITS_OR(4, kLoadLocal);                                        \
    const Cell x = fp[ip[0].a];                                    \
    const Cell y = sp[1] = ip[1].a;                                \
    const Cell value = sp[0] = (expression);                       \
    ip = value == 0 ? code + ip[3].a : ip + 4;                     \
    NEXT();                                                        \
  }
    GEARFRAY_COMPARISONS(GEARFRAY_TEST_HANDLER)
#undef GEARFRAY_TEST_HANDLER
    HANDLER(kIncLocalJump) {
      FITS_OR(2, kIncLocal);
      fp[ip[0].a] = wrap_add(fp[ip[0].a], ip[0].b);
      ip = code + ip[1].a;
      NEXT();
    }
    HANDLER(kGlobalConstAddStoreGlobal) {
      FITS_OR(4, kLoadGlobal);
      const Cell sum = sp[0] = wrap_add(globals[ip[0].a], sp[1] = ip[1].a);
      globals[ip[3].a] = sum;
      ip += 4;
      NEXT();
    }
    HANDLER(kLocalLocalRefAt) {
      const Cell index = fp[ip[1].a];
      const std::int32_t reference = ip[2].a;
      Cell* element = nullptr;
      if (static_cast<std::uint32_t>(index) < static_cast<std::uint32_t>(fp[reference + 1]))
        element = referenced(fp[reference], index);
      if (element == nullptr) goto handler_kLoadLocal;  // a fault two steps on
      FITS_OR(3, kLoadLocal);
      sp[0] = fp[ip[0].a];
      sp[1] = t = *element;
      sp += 2;
      ip += 3;
      NEXT();
    }
    HANDLER(kLocalLocalGlobalAt) {
      const Cell index = fp[ip[1].a];
      if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(ip[2].b))
        goto handler_kLoadLocal;  // a fault two steps on
      FITS_OR(3, kLoadLocal);
      sp[0] = fp[ip[0].a];
      sp[1] = t = globals[ip[2].a + index];
      sp += 2;
      ip += 3;
      NEXT();
    }
    HANDLER(kLocalLocalLocalAt) {
      const Cell index = fp[ip[1].a];
      if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(ip[2].b))
        goto handler_kLoadLocal;
      FITS_OR(3, kLoadLocal);
      sp[0] = fp[ip[0].a];
      sp[1] = t = fp[ip[2].a + index];
      sp += 2;
      ip += 3;
      NEXT();
    }
    HANDLER(kStoreLocalLoadLocal) {
      FITS_OR(2, kStoreLocal);
      fp[ip[0].a] = t;
      sp[-1] = t = fp[ip[1].a];
      ip += 2;
      NEXT();
    }
#define GEARFRAY_TRIPLE_HANDLERS(name, expression) \
  HANDLER(kLocalConst##name) {                     \
    FITS_OR(3, kLoadLocal);                        \
    const Cell x = fp[ip[0].a];                    \
    const Cell y = sp[1] = ip[1].a;                \
    *sp++ = t = (expression);                      \
    ip += 3;                                       \
    NEXT();                                        \
  }                                                \
  HANDLER(kLocalLocal##name) {                     \
    FITS_OR(3, kLoadLocal);                        \
    const Cell x = fp[ip[0].a];                    \
    const Cell y = sp[1] = fp[ip[1].a];            \
    *sp++ = t = (expression);                      \
    ip += 3;                                       \
    NEXT();                                        \
  }                                                \
  HANDLER(kConst##name##StoreLocal) {              \
    FITS_OR(3, kConst);                            \
    const Cell x = t;                              \
    const Cell y = sp[0] = ip[0].a;                \
    fp[ip[2].a] = sp[-1] = (expression);           \
    t = *(--sp - 1);                               \
    ip += 3;                                       \
    NEXT();                                        \
  }
    GEARFRAY_BINARY_OPERATORS(GEARFRAY_TRIPLE_HANDLERS)
#undef GEARFRAY_TRIPLE_HANDLERS
    case Handler::kCount:
      break;
  }
  // Only a damaged handler number comes here: the loader lets none through.
  FAULT("the machine met an instruction it does not know");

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

#undef FAULT
#undef SAVE
#undef FITS_OR
#undef NEXT
#undef HANDLER
#undef GEARFRAY_GO_ON
#undef GEARFRAY_UNLIKELY
#undef GEARFRAY_CASE_LABEL

template RunReport Robot::execute<false>(RobotWorld&, std::uint32_t);
#if GEARFRAY_ROBOTS_THREADED
template RunReport Robot::execute<true>(RobotWorld&, std::uint32_t);
#endif

}  // namespace gearfray::robots
