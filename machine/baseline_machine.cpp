/*
 * Runs one robot for at most `budget` instructions and reports how many ran and the state it ended
 * in. A waiting robot only counts down one tick, and a robot that is neither waiting nor running
 * returns at once. Otherwise pc, stack pointer and frame pointer are copied from the robot's saved
 * offsets into locals, and one switch interprets the program. Every exit passes through save() so
 * the offsets hold the registers again. Calls go through enter(), which pushes a frame that
 * kReturn pops, and built-ins reach the world through call_builtin.
 */
#include "machine/baseline_machine.h"

#include <algorithm>

#include "machine/builtins.h"

namespace gearfray::robots {
RunReport BaselineRobot::run(RobotWorld& world, std::uint32_t budget) {
  RunReport report;
  // A waiting robot spends the whole run on one tick of its wait and executes nothing. It runs
  // again in the first run after the count reaches 0.
  if (state_ == RobotState::kWaiting) {
    if (--waiting_ticks_ <= 0) state_ = RobotState::kRunning;
    report.state = state_;
    return report;
  }
  if (state_ != RobotState::kRunning) {
    report.state = state_;
    return report;
  }

  const Instruction* const code = program_->code.data();
  Cell* const globals = globals_.data();
  Cell* const stack = stack_base();
  std::uint32_t pc = pc_;
  // stack_top_ and frame_base_ are cell indices into the stack. sp and fp turn them into pointers
  // for this run only, and save() turns them back.
  Cell* sp = stack + stack_top_;  // first free cell
  Cell* fp = stack + frame_base_;
  std::uint32_t left = budget;
  const std::uint32_t global_cells = static_cast<std::uint32_t>(globals_.size());

  // The cell of a referenced array's element, or null when the reference
  // points outside the robot's memory (only a forged one can).
  auto referenced = [&](Cell reference, Cell index) -> Cell* {
    // The sum is taken in 64 bits so that reference + index cannot overflow a Cell before the
    // range checks.
    const std::int64_t address = static_cast<std::int64_t>(reference) + index;
    if (reference < 0 || index < 0) return nullptr;
    // A reference below kStackReference names a global cell. From kStackReference up it names the
    // stack cell at reference - kStackReference, which is how kLocalArrayRef encodes a frame's
    // array.
    if (reference < kStackReference) return address < global_cells ? globals + address : nullptr;
    const std::int64_t cell = address - kStackReference;
    return cell < static_cast<std::int64_t>(kStackCells) ? stack + cell : nullptr;
  };

  // Leaves the loop with the machine's registers saved.
  auto save = [&] {
    pc_ = pc;
    stack_top_ = static_cast<std::uint32_t>(sp - stack);
    frame_base_ = static_cast<std::uint32_t>(fp - stack);
  };

  // Each instruction costs one unit of budget before it runs. A scan costs scan_extra more, taken
  // in its own case.
  while (left != 0) {
    --left;
    // pc moves past the instruction before it runs, so faults report pc - 1 and jumps simply
    // overwrite pc.
    const Instruction in = code[pc++];
    switch (in.op) {
      case Op::kConst:
        *sp++ = in.a;
        break;
      case Op::kLoadGlobal:
        *sp++ = globals[in.a];
        break;
      case Op::kStoreGlobal:
        globals[in.a] = *--sp;
        break;
      case Op::kLoadLocal:
        *sp++ = fp[in.a];
        break;
      case Op::kStoreLocal:
        fp[in.a] = *--sp;
        break;
      case Op::kLoadGlobalAt:
      case Op::kLoadLocalAt: {
        const Cell index = sp[-1];
        // Casting both to unsigned makes a negative index huge, so one compare rejects index < 0
        // and index >= in.b alike. For example, -1 becomes 4294967295.
        if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(in.b)) {
          save();
          stop_with_fault("array index " + std::to_string(index) + " is outside 0.." +
                              std::to_string(in.b - 1),
                          pc - 1);
          goto stopped;
        }
        Cell* base = in.op == Op::kLoadGlobalAt ? globals : fp;
        // The index cell is overwritten by the element, so a load leaves the stack height
        // unchanged.
        sp[-1] = base[in.a + index];
        break;
      }
      case Op::kStoreGlobalAt:
      case Op::kStoreLocalAt: {
        // The index lies below the value. Both are popped only after the check, so a fault leaves
        // them on the stack.
        const Cell value = sp[-1];
        const Cell index = sp[-2];
        if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(in.b)) {
          save();
          stop_with_fault("array index " + std::to_string(index) + " is outside 0.." +
                              std::to_string(in.b - 1),
                          pc - 1);
          goto stopped;
        }
        Cell* base = in.op == Op::kStoreGlobalAt ? globals : fp;
        base[in.a + index] = value;
        sp -= 2;
        break;
      }
      case Op::kAdd:
        // Binary operators pop the right operand and overwrite the left in place. After --sp,
        // sp[0] is the right operand and sp[-1] the left.
        --sp;
        sp[-1] = wrap_add(sp[-1], sp[0]);
        break;
      case Op::kSub:
        --sp;
        sp[-1] = wrap_sub(sp[-1], sp[0]);
        break;
      case Op::kMul:
        --sp;
        sp[-1] = wrap_mul(sp[-1], sp[0]);
        break;
      case Op::kDiv:
        --sp;
        sp[-1] = robot_div(sp[-1], sp[0]);
        break;
      case Op::kMod:
        --sp;
        sp[-1] = robot_mod(sp[-1], sp[0]);
        break;
      case Op::kNeg:
        sp[-1] = wrap_neg(sp[-1]);
        break;
      case Op::kNot:
        // Logical not and every comparison leave 1 or 0.
        sp[-1] = sp[-1] == 0;
        break;
      case Op::kEqual:
        --sp;
        sp[-1] = sp[-1] == sp[0];
        break;
      case Op::kNotEqual:
        --sp;
        sp[-1] = sp[-1] != sp[0];
        break;
      case Op::kLess:
        --sp;
        sp[-1] = sp[-1] < sp[0];
        break;
      case Op::kLessEqual:
        --sp;
        sp[-1] = sp[-1] <= sp[0];
        break;
      case Op::kGreater:
        --sp;
        sp[-1] = sp[-1] > sp[0];
        break;
      case Op::kGreaterEqual:
        --sp;
        sp[-1] = sp[-1] >= sp[0];
        break;
      case Op::kBitAnd:
        --sp;
        sp[-1] = robot_bit_and(sp[-1], sp[0]);
        break;
      case Op::kBitOr:
        --sp;
        sp[-1] = robot_bit_or(sp[-1], sp[0]);
        break;
      case Op::kBitXor:
        --sp;
        sp[-1] = robot_bit_xor(sp[-1], sp[0]);
        break;
      case Op::kBitNot:
        sp[-1] = robot_bit_not(sp[-1]);
        break;
      case Op::kShiftLeft:
        --sp;
        sp[-1] = robot_shift_left(sp[-1], sp[0]);
        break;
      case Op::kShiftRight:
        --sp;
        sp[-1] = robot_shift_right(sp[-1], sp[0]);
        break;
      // An array reference takes two cells: the reference, then the element count. A local one is
      // made absolute, with kStackReference plus the frame's stack index plus the offset, so it
      // stays valid inside a called function.
      case Op::kGlobalArrayRef:
        *sp++ = in.a;
        *sp++ = in.b;
        break;
      case Op::kLocalArrayRef:
        *sp++ = kStackReference + static_cast<Cell>(fp - stack) + in.a;
        *sp++ = in.b;
        break;
      case Op::kLoadRefAt:
      case Op::kStoreRefAt: {
        const bool store = in.op == Op::kStoreRefAt;
        const Cell index = store ? sp[-2] : sp[-1];
        // in.a is the local holding a reference, and the local after it holds the count pushed
        // with it. The index is checked against that count first, then referenced() checks that
        // the address lies in memory.
        const Cell size = fp[in.a + 1];
        if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(size)) {
          save();
          stop_with_fault("array index " + std::to_string(index) + " is outside 0.." +
                              std::to_string(size - 1),
                          pc - 1);
          goto stopped;
        }
        Cell* element = referenced(fp[in.a], index);
        if (element == nullptr) {
          save();
          stop_with_fault("an array reference points outside the robot's memory", pc - 1);
          goto stopped;
        }
        if (store) {
          *element = sp[-1];
          sp -= 2;
        } else {
          sp[-1] = *element;
        }
        break;
      }
      case Op::kJump:
        pc = static_cast<std::uint32_t>(in.a);
        break;
      case Op::kJumpIfZero:
        if (*--sp == 0) pc = static_cast<std::uint32_t>(in.a);
        break;
      case Op::kJumpNotLess:
        sp -= 2;
        // Pops two and jumps unless the left is less than the right. For example, a counter of 5
        // against a limit of 5 jumps.
        if (!(sp[0] < sp[1])) pc = static_cast<std::uint32_t>(in.a);
        break;
      case Op::kIncLocal:
        fp[in.a] = wrap_add(fp[in.a], in.b);
        break;
      case Op::kCall: {
        const Function& f = program_->functions[in.a];
        save();
        // The arguments are already on the stack, so the new frame starts f.parameters cells below
        // sp and they become the callee's first locals. When enter() refuses, the robot has
        // stopped. Otherwise the registers are reloaded from what enter() saved.
        if (!enter(static_cast<std::uint32_t>(in.a),
                   static_cast<std::uint32_t>(sp - stack) - f.parameters, pc - 1))
          goto stopped;
        pc = f.entry;
        sp = stack + stack_top_;
        fp = stack + frame_base_;
        break;
      }
      case Op::kReturn: {
        const Cell result = sp[-1];
        const auto frame = frames_.back();
        frames_.pop_back();
        // Returning drops the callee's whole frame, arguments included, and leaves the result
        // where the first argument was.
        sp = fp;
        *sp++ = result;
        fp = stack + frame.frame_base;
        pc = frame.return_pc;
        break;
      }
      case Op::kPop:
        --sp;
        break;
      case Op::kHalt:
        save();
        // save() stored pc past the halt, so pc_ is set back to the halt itself.
        pc_ = pc - 1;
        state_ = RobotState::kHalted;
        goto stopped;
      case Op::kBuiltin: {
        const Builtin builtin = static_cast<Builtin>(in.a);
        if (builtin == Builtin::kScan) {
          const std::uint32_t scan_extra = this->scan_extra(sp[-1]);
          // When the budget left cannot pay scan's extra cost, the unit already taken is given
          // back and pc steps back. The scan then runs whole in the next run.
          if (left < scan_extra) {  // no room left in this run: scan in the next
            ++left;
            --pc;
            save();
            goto stopped;
          }
          left -= scan_extra;
        }
        // The arguments are popped, and call_builtin reads them from sp upward. Its result is
        // pushed in their place.
        sp -= builtin_arguments(builtin);
        const Cell result = call_builtin(builtin, sp, world);
        *sp++ = result;
        // wait ends the run at once, after its result is pushed.
        if (builtin == Builtin::kWait) {  // which ends the run
          save();
          goto stopped;
        }
        break;
      }
      case Op::kCount:
        break;
      default:  // a wide instruction: this machine runs the narrow code of version 4 and older
        save();
        stop_with_fault("the baseline machine runs no wide instruction", pc - 1);
        goto stopped;
    }
  }
  // Reached only when the budget runs out. Every other exit saved already and jumps past this.
  save();

stopped:
  // The count includes any scan extras, since they were taken from `left` too.
  report.executed = budget - left;
  total_executed_ += report.executed;
  report.state = state_;
  return report;
}

}  // namespace gearfray::robots
