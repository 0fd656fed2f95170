/*
 * Carries out the parts of a robot's machine that both run loops share: setting up a robot, the
 * debugger's readers, faults, random numbers, the print log, scan costs, built-ins and entering a
 * call's frame. The constructor checks the program, sizes the globals and the stack, and enters
 * function 0 as the start-up code. The run loops keep pc_, frame_base_ and stack_top_ in registers
 * and must write them back before calling stop_with_fault() or enter(), which read and change
 * them. Values that robots pass to built-ins are clamped or refused here, so the RobotWorld only
 * sees them in range.
 */
#include "machine/machine.h"

#include <algorithm>
#include <utility>

#include "machine/builtins.h"
#include "rules/random.h"

namespace gearfray::robots {
std::string Fault::describe() const {
  std::string text = reason;
  if (!function.empty()) text += " in " + function;
  if (!place.file.empty()) text += " (" + place.file + " line " + std::to_string(place.line) + ")";
  return text;
}

RobotCore::RobotCore(std::shared_ptr<const Program> program, std::uint64_t random_seed)
    : program_(std::move(program)), random_state_(random_seed) {
  // The memory is set before the program is checked, so memory() and keep() have a memory to
  // dereference even on a robot that faulted here.
  context_.memory = std::make_shared<RobotMemory>();
  // A null program is swapped for an empty one, so program() and call_stack() can still
  // dereference program_; with no functions, call_stack() then stays empty.
  if (!program_ || !program_->constants_resolved || program_->functions.empty()) {
    if (!program_) program_ = std::make_shared<Program>();
    state_ = RobotState::kFaulted;
    fault_.reason = "the program was not loaded through the checking loader";
    return;
  }
  // The stack gets one extra cell, the guard at stack_[0], so that reading the top of an empty
  // operand stack (sp[-1]) stays inside the vector.
  globals_.assign(program_->global_cells, 0);
  stack_.assign(kStackCells + 1, 0);
  // Reserving the full depth means no push_back within kMaxCallDepth reallocates frames_.
  frames_.reserve(kMaxCallDepth);
  const Function& start = program_->functions[0];
  // The start-up code gets its locals zeroed and its room checked like any call; it can fault here
  // when its locals and stack exceed kStackCells.
  if (!enter(0, 0, start.entry)) return;
  frames_.clear();  // the start-up code has nowhere to return to
  pc_ = start.entry;
}

Robot::Robot(std::shared_ptr<const Program> program, std::uint64_t random_seed)
    : Robot(std::move(program), random_seed, default_dispatch()) {}

// Falls back to kSwitch where threaded code is not built, so run() never reaches an execute<true>
// that does not exist.
Robot::Robot(std::shared_ptr<const Program> program, std::uint64_t random_seed, Dispatch dispatch)
    : RobotCore(std::move(program), random_seed),
      dispatch_(threaded_dispatch_built() ? dispatch : Dispatch::kSwitch) {}

// A cell past the globals reads as 0 rather than faulting.
Cell RobotCore::global(std::uint32_t cell) const {
  return cell < globals_.size() ? globals_[cell] : 0;
}

std::vector<CallFrame> RobotCore::call_stack() const {
  std::vector<CallFrame> calls;
  // The stack is still empty when the constructor faulted before sizing it.
  if (program_->functions.empty() || stack_.empty()) return calls;
  // Maps an instruction to its function's index by pointer difference; 0 when no function holds
  // it.
  const auto index_of = [&](std::uint32_t instruction) {
    const Function* f = function_at(*program_, instruction);
    return f ? static_cast<std::uint32_t>(f - program_->functions.data()) : 0u;
  };
  calls.push_back(CallFrame{index_of(pc_), pc_, frame_base_});
  // Each saved frame holds the caller's return point and frame base; the
  // call instruction itself stands just before the return point.
  for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame)
    calls.push_back(CallFrame{index_of(frame->return_pc - 1), frame->return_pc, frame->frame_base});
  return calls;
}

// Shifted by one past the guard cell: robot cell 0 is stack_[1].
Cell RobotCore::stack_cell(std::uint32_t cell) const {
  return cell < kStackCells && !stack_.empty() ? stack_[cell + 1] : 0;
}

void RobotCore::stop_with_fault(std::string reason, std::uint32_t pc) {
  state_ = RobotState::kFaulted;
  pc_ = pc;
  fault_.reason = std::move(reason);
  // An empty function name when pc lies in no function leaves describe() without its " in " part.
  const Function* function = function_at(*program_, pc);
  fault_.function = function ? function->name : std::string();
  fault_.place = source_place(*program_, pc);
}

// splitmix64: a fixed, well-mixed sequence for each seed.
Cell RobotCore::next_random(Cell limit) {
  // The state advances even for a limit of 0 or less, so later draws do not depend on that call's
  // argument; random(360) gives 0..359.
  const std::uint64_t z = splitmix64_next(random_state_);
  if (limit <= 0) return 0;
  return static_cast<Cell>(z % static_cast<std::uint64_t>(limit));
}

void RobotCore::print(Cell time, Cell value) {
  // When the log is full the oldest entry goes, so log_dropped() plus log().size() counts every
  // print.
  if (log_.size() == kLogEntries) {
    log_.pop_front();
    ++log_dropped_;
  }
  log_.push_back(LogEntry{time, value});
}

// Extra cost beyond the one instruction every built-in pays: none for edition 1, kScanCost - 1 for
// edition 2, and for edition 3 onwards scan_cost of the width clamped to 0..kMaxScanWidth, less
// one.
std::uint32_t RobotCore::scan_extra(Cell width) const {
  if (program_->edition < 2) return 0;
  if (program_->edition < 3) return kScanCost - 1;
  return static_cast<std::uint32_t>(scan_cost(std::clamp(width, Cell{0}, kMaxScanWidth))) - 1;
}

std::uint32_t Robot::next_cost() const {
  if (pc_ >= program_->code.size() || stack_.empty()) return 1;
  const Instruction& in = program_->code[pc_];
  // The jump of a wide instruction before it comes first.
  if (is_wide(in.op)) return owed_ + op_info(in.op).length - carried_;
  if (in.op != Op::kBuiltin || in.a != static_cast<std::int32_t>(Builtin::kScan)) return owed_ + 1;
  // The width is the value on top of the stack.
  return owed_ + 1 + scan_extra(stack_top_ > 0 ? stack_[stack_top_] : 0);
}

void RobotCore::set_context(MatchContext context) {
  // Replacing a null memory with an empty one keeps every later dereference of context_.memory
  // valid.
  if (!context.memory) context.memory = std::make_shared<RobotMemory>();
  context_ = std::move(context);
}

Cell RobotCore::call_builtin(Builtin builtin, const Cell* arguments, RobotWorld& world) {
  // Slots outside 0..kMemorySlots - 1 make keep() and kept() give 0 instead of faulting.
  const auto slot_of = [](Cell slot) { return slot >= 0 && slot < kMemorySlots; };
  switch (builtin) {
    case Builtin::kScan:
      return world.scan(normal_degrees(arguments[0]), std::clamp(arguments[1], Cell{0}, kMaxScanWidth));
    case Builtin::kFire:
      return world.fire(normal_degrees(arguments[0]), std::clamp(arguments[1], Cell{0}, kMaxFireRange));
    case Builtin::kDrive:
      world.drive(normal_degrees(arguments[0]), std::clamp(arguments[1], Cell{0}, kMaxSpeed));
      return 0;
    case Builtin::kXpos: return world.x();
    case Builtin::kYpos: return world.y();
    case Builtin::kHeading: return world.heading();
    case Builtin::kSpeed: return world.speed();
    case Builtin::kDamage: return world.damage();
    case Builtin::kTime: return world.time();
    case Builtin::kRandom: return next_random(arguments[0]);
    case Builtin::kSin: return robot_sin(arguments[0]);
    case Builtin::kCos: return robot_cos(arguments[0]);
    case Builtin::kAtan2: return robot_atan2(arguments[0], arguments[1]);
    case Builtin::kSqrt: return robot_sqrt(arguments[0]);
    case Builtin::kAbs: return robot_abs(arguments[0]);
    case Builtin::kWait:
      // wait(1) leaves the count at 0 and the robot running, so only this run ends; wait(3) leaves
      // 2, and execute() counts it down in the next two runs, which do nothing.
      waiting_ticks_ = std::clamp(arguments[0], Cell{1}, kMaxWaitTicks) - 1;
      if (waiting_ticks_ > 0) state_ = RobotState::kWaiting;
      return 0;
    case Builtin::kId: return world.id();
    case Builtin::kAlive: return world.alive();
    case Builtin::kMin: return robot_min(arguments[0], arguments[1]);
    case Builtin::kMax: return robot_max(arguments[0], arguments[1]);
    case Builtin::kTan: return robot_tan(arguments[0]);
    case Builtin::kTargetId: return world.target_id();
    case Builtin::kTargetHeading: return world.target_heading();
    case Builtin::kTargetSpeed: return world.target_speed();
    case Builtin::kHitTime: return world.hit_time();
    case Builtin::kHitDirection: return world.hit_direction();
    case Builtin::kBumped: return world.bumped();
    case Builtin::kSend: return world.send(arguments[0]);
    case Builtin::kReceive: return world.receive();
    case Builtin::kPrint:
      print(world.time(), arguments[0]);
      return 0;
    case Builtin::kFirePower:
      return world.fire(normal_degrees(arguments[0]), std::clamp(arguments[1], Cell{0}, kMaxFireRange),
                        std::clamp(arguments[2], kMinShellPower, kMaxShellPower));
    case Builtin::kReload: return world.reload();
    case Builtin::kHeard: return world.heard();
    case Builtin::kHeardTime: return world.heard_time();
    case Builtin::kPinged: return world.pinged();
    case Builtin::kPingedTime: return world.pinged_time();
    case Builtin::kTargetDamage: return world.target_damage();
    case Builtin::kShellDamage: return world.shell_damage();
    case Builtin::kShellTime: return world.shell_time();
    case Builtin::kDied: return world.died();
    case Builtin::kDiedTime: return world.died_time();
    case Builtin::kTeammate:
      // Teammate numbers outside 1..kMaxRobotsInMatch give 0, and message indexes outside
      // 1..kMaxMessageValues give -1, without asking the world.
      return arguments[0] >= 1 && arguments[0] <= kMaxRobotsInMatch ? world.teammate(arguments[0]) : 0;
    case Builtin::kSend2: return world.send_message(arguments, 2);
    case Builtin::kSend3: return world.send_message(arguments, 3);
    case Builtin::kSend4: return world.send_message(arguments, 4);
    case Builtin::kSender: return world.sender();
    case Builtin::kMessage:
      return arguments[0] >= 1 && arguments[0] <= kMaxMessageValues ? world.message(arguments[0]) : -1;
    case Builtin::kMatchNumber: return context_.match_number;
    case Builtin::kMatches: return context_.matches;
    case Builtin::kKeep: {
      if (!slot_of(arguments[0])) return 0;
      RobotMemory& memory = *context_.memory;
      memory.slots[static_cast<std::size_t>(arguments[0])] = arguments[1];
      // Marks the slot so the runner can tell which slots this match wrote.
      memory.written[static_cast<std::size_t>(arguments[0])] = true;
      return 1;
    }
    case Builtin::kKept:
      return slot_of(arguments[0]) ? context_.memory->slots[static_cast<std::size_t>(arguments[0])] : 0;
    // kCount only counts the built-ins; it falls through to 0.
    case Builtin::kCount: break;
  }
  return 0;
}

bool RobotCore::enter(std::uint32_t function, std::uint32_t arguments_base, std::uint32_t pc) {
  const Function& f = program_->functions[function];
  // Summed in 64 bits so the sum cannot wrap: base 16000 with 300 locals and a stack of 100 needs
  // 16400 cells, past kStackCells, and faults.
  const std::uint64_t needed =
      static_cast<std::uint64_t>(arguments_base) + f.locals + f.max_stack;
  if (needed > kStackCells) {
    stop_with_fault("out of stack memory: calls nested too deep or locals too large", pc);
    return false;
  }
  // Room is checked before depth, so a call that fails both reports the stack.
  if (frames_.size() >= kMaxCallDepth) {
    stop_with_fault("calls nested more than " + std::to_string(kMaxCallDepth) + " deep", pc);
    return false;
  }
  frames_.push_back(Frame{pc + 1, frame_base_});
  // Only the locals past the parameters are zeroed; the parameters already hold the arguments the
  // caller pushed.
  std::fill(stack_base() + arguments_base + f.parameters, stack_base() + arguments_base + f.locals,
            0);
  frame_base_ = arguments_base;
  // The operand stack starts empty, just above the locals.
  stack_top_ = arguments_base + f.locals;
  return true;
}

}  // namespace gearfray::robots
