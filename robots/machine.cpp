/*
 * Holds the robot machine's setup and the rare paths around its run loop: the process-wide default
 * dispatch, building a Robot from a loaded Program, recording faults, the random source, the print
 * log and entering a frame. A program without resolved constants or functions leaves the robot
 * faulted, with an empty Program in place so later queries still have one to read. Otherwise the
 * constructor zeroes globals and stack and enters function 0 through enter, which raises its
 * faults through stop_with_fault.
 */
#include "robots/machine.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "robots/builtins.h"
#include "robots/splitmix64.h"

namespace gearfray::robots {
namespace {

// Starts as threaded where the build has it; being atomic, a change stored on one thread can be
// read on another without a data race.
std::atomic<Dispatch> the_default_dispatch{threaded_dispatch_built() ? Dispatch::kThreaded
                                                                      : Dispatch::kSwitch};

}  // namespace

Dispatch default_dispatch() { return the_default_dispatch.load(); }
void set_default_dispatch(Dispatch dispatch) {
  // A request for threaded dispatch in a build without it is stored as switch, so default_dispatch
  // only names a dispatch the build can run.
  the_default_dispatch.store(threaded_dispatch_built() ? dispatch : Dispatch::kSwitch);
}

std::string Fault::describe() const {
  std::string text = reason;
  if (!function.empty()) text += " in " + function;
  if (!place.file.empty()) text += " (" + place.file + " line " + std::to_string(place.line) + ")";
  return text;
}

Robot::Robot(std::shared_ptr<const Program> program, std::uint64_t random_seed)
    : Robot(std::move(program), random_seed, default_dispatch()) {}

Robot::Robot(std::shared_ptr<const Program> program, std::uint64_t random_seed, Dispatch dispatch)
    : program_(std::move(program)),
      dispatch_(threaded_dispatch_built() ? dispatch : Dispatch::kSwitch),
      random_state_(random_seed) {
  // The empty Program stored here lets call_stack, stop_with_fault and next_cost dereference
  // program_ without a null check.
  if (!program_ || !program_->constants_resolved || program_->functions.empty()) {
    if (!program_) program_ = std::make_shared<Program>();
    state_ = RobotState::kFaulted;
    fault_.reason = "the program was not loaded through the checking loader";
    return;
  }
  globals_.assign(program_->global_cells, 0);
  // One cell more than kStackCells: stack_cell reads stack_[cell + 1], which leaves stack_[0]
  // below the stack's cells.
  stack_.assign(kStackCells + 1, 0);
  frames_.reserve(kMaxCallDepth);
  const Function& start = program_->functions[0];
  // If the start function's frame does not fit, enter has already recorded the fault and the robot
  // stays faulted.
  if (!enter(0, 0, start.entry)) return;
  frames_.clear();  // the start-up code has nowhere to return to
  pc_ = start.entry;
}

Cell Robot::global(std::uint32_t cell) const {
  return cell < globals_.size() ? globals_[cell] : 0;
}

std::vector<CallFrame> Robot::call_stack() const {
  std::vector<CallFrame> calls;
  if (program_->functions.empty() || stack_.empty()) return calls;
  const auto index_of = [&](std::uint32_t instruction) {
    const Function* f = function_at(*program_, instruction);
    return f ? static_cast<std::uint32_t>(f - program_->functions.data()) : 0u;
  };
  // The current position comes first, then each caller, newest to oldest.
  calls.push_back(CallFrame{index_of(pc_), pc_, frame_base_});
  // Each saved frame holds the caller's return point and frame base; the
  // call instruction itself stands just before the return point.
  for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame)
    calls.push_back(CallFrame{index_of(frame->return_pc - 1), frame->return_pc, frame->frame_base});
  return calls;
}

Cell Robot::stack_cell(std::uint32_t cell) const {
  // A cell outside the stack, or a robot whose stack was never set up, reads as 0.
  return cell < kStackCells && !stack_.empty() ? stack_[cell + 1] : 0;
}

void Robot::stop_with_fault(std::string reason, std::uint32_t pc) {
  state_ = RobotState::kFaulted;
  pc_ = pc;
  fault_.reason = std::move(reason);
  const Function* function = function_at(*program_, pc);
  fault_.function = function ? function->name : std::string();
  fault_.place = source_place(*program_, pc);
}

// splitmix64: a fixed, well-mixed sequence for each seed.
Cell Robot::next_random(Cell limit) {
  const std::uint64_t z = splitmix64_next(random_state_);
  // The state moves on before the limit test, so random(0) still advances the sequence and later
  // values are the same whether or not it was called; with limit 6 the result is z % 6, in 0..5.
  if (limit <= 0) return 0;
  return static_cast<Cell>(z % static_cast<std::uint64_t>(limit));
}

void Robot::print(Cell time, Cell value) {
  // At most kLogEntries entries are kept: the oldest is dropped and log_dropped_ counts each one
  // lost.
  if (log_.size() == kLogEntries) {
    log_.pop_front();
    ++log_dropped_;
  }
  log_.push_back(LogEntry{time, value});
}

std::uint32_t Robot::next_cost() const {
  // Programs of edition below 2 pay one unit per instruction, as does a pc past the end; from
  // edition 2 on a scan builtin costs kScanCost.
  if (program_->edition < 2 || pc_ >= program_->code.size()) return 1;
  const Instruction& in = program_->code[pc_];
  return in.op == Op::kBuiltin && in.a == static_cast<std::int32_t>(Builtin::kScan)
             ? static_cast<std::uint32_t>(kScanCost)
             : 1;
}

// Makes the frame of `function` whose arguments start at `arguments_base`;
// false (and a fault) when the stack or the call stack has no room.
bool Robot::enter(std::uint32_t function, std::uint32_t arguments_base, std::uint32_t pc) {
  const Function& f = program_->functions[function];
  // Summed in 64 bits so a large base plus locals plus max_stack cannot wrap below kStackCells.
  const std::uint64_t needed =
      static_cast<std::uint64_t>(arguments_base) + f.locals + f.max_stack;
  if (needed > kStackCells) {
    stop_with_fault("out of stack memory: calls nested too deep or locals too large", pc);
    return false;
  }
  if (frames_.size() >= kMaxCallDepth) {
    stop_with_fault("calls nested more than " + std::to_string(kMaxCallDepth) + " deep", pc);
    return false;
  }
  // The return point is pc + 1, the instruction after the call, and the caller's frame base is
  // saved so that a return can restore both.
  frames_.push_back(Frame{pc + 1, frame_base_});
  // Parameters keep the argument values already on the stack; only the locals after them are
  // zeroed.
  std::fill(stack_base() + arguments_base + f.parameters, stack_base() + arguments_base + f.locals,
            0);
  frame_base_ = arguments_base;
  stack_top_ = arguments_base + f.locals;
  return true;
}

}  // namespace gearfray::robots
