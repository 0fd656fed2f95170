// The robot machine: runs one compiled robot, a budget of instructions at a
// time, deterministically (the same program, seed and senses give the same
// actions). Its memory is its own: globals, one bounded stack of cells and
// one bounded call stack. A fault (an array index out of range, calls
// nested too deep) stops this robot's program with a recorded reason; it
// never throws and never touches anything but its own memory and the
// RobotWorld that the arena hands to run().
//
// How an arena runs a robot:
//   LoadResult loaded = load_robot("TANK");       // or load_rac(bytes)
//   if (!loaded) show(loaded.error);               // never run a refused file
//   Robot robot(loaded.program, seed);             // one per robot per match
//   each tick: robot.run(tank_world, kInstructionsPerTick);
//   robot.state() == RobotState::kFaulted: show robot.fault().describe()
// where tank_world is the arena's RobotWorld for that robot.
#ifndef GEARFRAY_MACHINE_MACHINE_H
#define GEARFRAY_MACHINE_MACHINE_H

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "machine/builtins.h"
#include "machine/program.h"
#include "machine/world.h"

namespace gearfray::robots {

// Cells of the stack that holds every frame's locals and operands.
inline constexpr std::uint32_t kStackCells = 16384;
// Calls nested at once.
inline constexpr std::uint32_t kMaxCallDepth = 512;
// The longest wait(ticks) in ticks.
inline constexpr Cell kMaxWaitTicks = 1000;
// Entries of the robot's log that are kept; older ones make way.
inline constexpr std::size_t kLogEntries = 1000;

// One print(value): the value and the tick it was printed in.
struct LogEntry {
  Cell time = 0;
  Cell value = 0;
  bool operator==(const LogEntry&) const = default;
};

enum class RobotState {
  kRunning,  // ready to go on in the next run()
  kWaiting,  // in wait(ticks): the next runs only count down
  kHalted,   // main() returned: the robot sits still for the rest of the match
  kFaulted,  // stopped by a fault; see fault()
};

// One call under way, as the debugger shows it.
struct CallFrame {
  std::uint32_t function = 0;    // index into the program's functions
  std::uint32_t pc = 0;          // the innermost call's next instruction, else where it returns to
  std::uint32_t frame_base = 0;  // the stack cell of the function's local 0
};

struct RunReport {
  RobotState state = RobotState::kRunning;
  std::uint32_t executed = 0;  // instructions run in this call
};

// How the machine goes from one instruction to the next: threaded code
// (each instruction's handler jumps straight to the next one's), where the
// compiler can build it, else one switch. Both do exactly the same.
enum class Dispatch { kThreaded, kSwitch };
// Whether this build has the threaded dispatch: it needs the address of a
// label, a GNU extension that GCC and clang have. The CMake option
// GEARFRAY_MACHINE_SWITCH_ONLY leaves it out.
#if defined(__GNUC__) && !defined(GEARFRAY_MACHINE_SWITCH_ONLY)
#define GEARFRAY_ROBOTS_THREADED 1
#else
#define GEARFRAY_ROBOTS_THREADED 0
#endif
inline constexpr bool kThreadedDispatchBuilt = GEARFRAY_ROBOTS_THREADED;
constexpr bool threaded_dispatch_built() { return kThreadedDispatchBuilt; }
// The dispatch of a Robot made without one: kThreaded where it is built.
constexpr Dispatch default_dispatch() {
  return kThreadedDispatchBuilt ? Dispatch::kThreaded : Dispatch::kSwitch;
}

// A robot's memory between matches: kMemorySlots cells that keep() and
// kept() use, and which of them keep() wrote during this match.
struct RobotMemory {
  std::array<Cell, kMemorySlots> slots{};
  std::array<bool, kMemorySlots> written{};
};

// What the runner of a match tells a robot: which match of a set this is
// (match_number() and matches()) and the memory it starts from. A robot
// that is told nothing plays match 1 of 1 from an empty memory.
struct MatchContext {
  Cell match_number = 1;
  Cell matches = 1;
  // The robot's memory, which the runner reads back after the match; null
  // for an empty one of the robot's own.
  std::shared_ptr<RobotMemory> memory;
};

struct Fault {
  std::string reason;    // "array index 12 is outside 0..9"
  std::string function;  // the function that was running
  SourcePlace place;     // the source line
  // "array index 12 is outside 0..9 in aim (TANK.RBC line 14)"
  std::string describe() const;
};

// A robot's machine but for its run loop: the robot's memory, where it
// stands between runs, and the steps that a run loop takes through them
// (calls, built-ins, faults), with what the debugger and tests read of it.
// Robot (below) runs it; so does the reference machine of the tests and
// benchmarks (baseline_machine.h), each by a run loop of its own over the
// same state.
class RobotCore {
 public:
  RobotState state() const { return state_; }
  const Fault& fault() const { return fault_; }
  std::uint64_t instructions_executed() const { return total_executed_; }
  // Debugger and test access: the next instruction and the globals.
  std::uint32_t next_instruction() const { return pc_; }
  Cell global(std::uint32_t cell) const;
  const Program& program() const { return *program_; }
  // The calls under way, innermost first, the start-up code last; empty
  // for a robot that never started.
  std::vector<CallFrame> call_stack() const;
  // A cell of the stack that holds every frame's locals; 0 outside it.
  Cell stack_cell(std::uint32_t cell) const;
  // What the robot printed, oldest first: the last kLogEntries entries,
  // after log_dropped() older ones.
  const std::deque<LogEntry>& log() const { return log_; }
  std::uint64_t log_dropped() const { return log_dropped_; }

  // Tells the robot of its match; before its first run.
  void set_context(MatchContext context);
  const MatchContext& context() const { return context_; }
  const RobotMemory& memory() const { return *context_.memory; }

 protected:
  // `program` must come from load_rac(), which checks it; any other program
  // faults at once.
  RobotCore(std::shared_ptr<const Program> program, std::uint64_t random_seed);

  struct Frame {
    std::uint32_t return_pc;
    std::uint32_t frame_base;
  };

  // Cell 0 of the robot's stack; stack_[0] is a guard cell below it that
  // is no part of the robot's memory.
  Cell* stack_base() { return stack_.data() + 1; }

  void stop_with_fault(std::string reason, std::uint32_t pc);
  // Carries out a built-in whose values (builtin_arguments(builtin) of
  // them) are at `arguments`, and gives its value; both run loops call it.
  // What only a run loop can do is left to it: a scan's cost beyond one
  // instruction (scan_extra()), and ending the run after wait(), which
  // this sets waiting.
  Cell call_builtin(Builtin builtin, const Cell* arguments, RobotWorld& world);
  // The instructions of the budget that a scan of `width` (as the robot
  // gave it) costs beyond the one every instruction costs.
  std::uint32_t scan_extra(Cell width) const;
  // Makes the frame of `function` whose arguments start at
  // `arguments_base`, called from `pc`; false (and a fault) when the stack
  // or the call stack has no room.
  bool enter(std::uint32_t function, std::uint32_t arguments_base, std::uint32_t pc);

  std::shared_ptr<const Program> program_;
  std::vector<Cell> globals_;
  std::vector<Cell> stack_;
  std::vector<Frame> frames_;
  std::uint32_t pc_ = 0;
  std::uint32_t frame_base_ = 0;
  std::uint32_t stack_top_ = 0;  // first free cell
  Cell waiting_ticks_ = 0;
  RobotState state_ = RobotState::kRunning;
  std::uint64_t total_executed_ = 0;

 private:
  Cell next_random(Cell limit);
  void print(Cell time, Cell value);

  std::uint64_t random_state_;
  Fault fault_;
  std::deque<LogEntry> log_;
  MatchContext context_;
  std::uint64_t log_dropped_ = 0;
};

class Robot : public RobotCore {
 public:
  // `program` must come from load_rac(), which checks it; any other program
  // faults at once.
  Robot(std::shared_ptr<const Program> program, std::uint64_t random_seed);
  // As above with the given dispatch (kSwitch where threaded code is not
  // built).
  Robot(std::shared_ptr<const Program> program, std::uint64_t random_seed, Dispatch dispatch);

  // Runs up to `budget` instructions, or until the robot waits, halts or
  // faults. A built-in function counts as one instruction, but a scan
  // counts more: kScanCost for a second-edition robot, scan_cost(width)
  // for a third-edition one (a first-edition robot's counts 1). A scan
  // that does not fit in what is left of the budget ends the run and comes
  // first in the next one. wait(ticks) ends the run at once and lets the next ticks - 1 runs
  // pass.
  RunReport run(RobotWorld& world, std::uint32_t budget);
  // What the next instruction costs of a budget (1, or more for a scan).
  std::uint32_t next_cost() const;

 private:
  // An instruction as the run loop wants it: its handler (a label's
  // address for the threaded dispatch, else the handler's number) and its
  // operands, decoded once when the robot first runs.
  struct Decoded {
    std::uintptr_t handler;
    std::int32_t a;
    std::int32_t b;
    std::int32_t c;
    std::int32_t d;
  };

  template <bool kThreaded>
  RunReport execute(RobotWorld& world, std::uint32_t budget);
  void decode(const void* const* labels);

  Dispatch dispatch_;
  std::vector<Decoded> decoded_;  // empty until the first run
  // What an earlier run paid of the wide instruction at pc_, which did not
  // fit in what was left of its budget: the whole instruction runs in the
  // next run, which pays only the rest.
  std::uint32_t carried_ = 0;
  // What the next run owes of the wide instruction before it, which ends
  // in a jump: all of it but the jump fitted in its run, so it ran then
  // and the jump is paid at the start of the next.
  std::uint32_t owed_ = 0;
};

}  // namespace gearfray::robots

#endif
