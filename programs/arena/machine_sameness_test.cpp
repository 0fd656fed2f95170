// Matches recorded with the robot machine, played again: each must end at
// the same tick with the same scores, every body in the same place and
// every robot's machine in the same state (pc, stack, memory, calls,
// instructions run, log, fault), so that a change to how the machine runs
// its instructions cannot change what any instruction does or costs.
//
// The records are in testdata/machine-sameness/matches.txt; the robots are
// the sample robots and the busy and faulting robots there (as .rac files,
// so that a change of the compiler's code does not change them) and the
// first-edition robots of testdata/first-edition.
// GEARFRAY_SAMENESS_RECORD=FILE writes the records of this machine to FILE
// instead of comparing them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "world/match.h"
#include "rules/seed.h"
#include "machine/machine.h"
#include "machine/rac_format.h"
#include "machine/widen.h"
#include "programs/arena/machine_loader.h"
#include "programs/arena/recorded_matches.h"

namespace gearfray::arena {
namespace {

namespace fs = std::filesystem;

// FNV-1a over everything the machine holds of one robot.
class StateHash {
 public:
  void add(std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
      hash_ ^= (value >> (8 * i)) & 0xFF;
      hash_ *= 1099511628211ull;
    }
  }
  void add(const std::string& text) {
    add(text.size());
    for (unsigned char c : text) add(c);
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 14695981039346656037ull;
};

std::uint64_t machine_hash(const robots::Robot& robot) {
  StateHash hash;
  hash.add(static_cast<std::uint64_t>(robot.state()));
  hash.add(robot.next_instruction());
  hash.add(robot.instructions_executed());
  for (std::uint32_t cell = 0; cell < robot.program().global_cells; ++cell)
    hash.add(static_cast<std::uint32_t>(robot.global(cell)));
  for (std::uint32_t cell = 0; cell < robots::kStackCells; ++cell)
    hash.add(static_cast<std::uint32_t>(robot.stack_cell(cell)));
  const std::vector<robots::CallFrame> calls = robot.call_stack();
  hash.add(calls.size());
  for (const robots::CallFrame& call : calls) {
    hash.add(call.function);
    hash.add(call.pc);
    hash.add(call.frame_base);
  }
  hash.add(robot.log_dropped());
  for (const robots::LogEntry& entry : robot.log()) {
    hash.add(static_cast<std::uint32_t>(entry.time));
    hash.add(static_cast<std::uint32_t>(entry.value));
  }
  hash.add(robot.fault().describe());
  return hash.value();
}

// Robot names are "folder/NAME": folder first-edition or machine-sameness.
const fs::path kTestdata = fs::path(GEARFRAY_FIRST_EDITION).parent_path();

// How play() runs the recorded robots: as they are, or in wide
// instructions, when what it tells leaves out what their code alone
// decides (the instruction a robot stands at and its machine's hash).
enum class Code { kAsRecorded, kWide };

std::string play(const RecordedMatch& recorded, robots::Dispatch dispatch,
                 Code code = Code::kAsRecorded) {
  const std::uint64_t seed = match_seed(recorded.seed, 0);
  std::vector<Entrant> entrants;
  std::vector<const MachineController*> watched;
  for (std::size_t place = 0; place < recorded.robots.size(); ++place) {
    robots::LoadResult loaded = load_recorded_robot(kTestdata / (recorded.robots[place] + ".rac"));
    if (!loaded) return recorded.robots[place] + ": " + loaded.error;
    if (code == Code::kWide)
      loaded.program = std::make_shared<const robots::Program>(robots::widen(*loaded.program));
    auto robot = std::make_unique<MachineController>(
        loaded.program, robot_seed(seed, static_cast<int>(place)), dispatch);
    watched.push_back(robot.get());
    Entrant entrant;
    entrant.name = recorded.robots[place];
    entrant.controller = std::move(robot);
    entrants.push_back(std::move(entrant));
  }
  Match match(std::move(entrants), seed, kTickLimit, kRulesEditionSecond);
  std::ostringstream out;
  play_to_the_end(match, out);
  for (int i = 0; i < match.entrant_count(); ++i) {
    const robots::Robot& robot = watched[static_cast<std::size_t>(i)]->robot();
    write_body(out, i, *match.body(i));
    out << " state " << static_cast<int>(robot.state());
    if (code == Code::kAsRecorded) out << " pc " << robot.next_instruction();
    out << " executed " << robot.instructions_executed();
    if (code == Code::kAsRecorded) out << " machine " << std::hex << machine_hash(robot) << std::dec;
    out << "\n";
    if (robot.state() == robots::RobotState::kFaulted)
      out << "fault " << robot.fault().describe() << "\n";
  }
  return out.str();
}

TEST(MachineSameness, RecordedMatchesEndInTheSameState) {
  const fs::path records = kTestdata / "machine-sameness" / "matches.txt";
  std::vector<RecordedMatch> matches = recorded_matches(fixture_text(records));
  ASSERT_GE(matches.size(), 20u);
  if (const char* target = std::getenv("GEARFRAY_SAMENESS_RECORD")) {
    std::ofstream out(target, std::ios::binary);
    for (const RecordedMatch& match : matches) {
      out << "match " << match.seed;
      for (const std::string& robot : match.robots) out << " " << robot;
      out << "\n" << play(match, robots::default_dispatch()) << "\n";
    }
    GTEST_SKIP() << "records written to " << target;
  }
  // Both ways the machine can dispatch its instructions.
  for (const robots::Dispatch dispatch : {robots::Dispatch::kThreaded, robots::Dispatch::kSwitch}) {
    if (dispatch == robots::Dispatch::kThreaded && !robots::threaded_dispatch_built()) continue;
    SCOPED_TRACE(dispatch == robots::Dispatch::kThreaded ? "threaded dispatch" : "switch dispatch");
    for (const RecordedMatch& match : matches) {
      std::string robots;
      for (const std::string& robot : match.robots) robots += " " + robot;
      SCOPED_TRACE("seed " + std::to_string(match.seed) + robots);
      EXPECT_EQ(play(match, dispatch), match.record);
    }
  }
}

// The same matches with every robot's code in wide instructions (as a .rac
// of version 5 holds it): each ends at the same tick with the same scores,
// every body where it was, every robot in the same state with the same
// count of instructions run and the same fault.
TEST(MachineSameness, WideInstructionsPlayTheRecordedMatches) {
  const fs::path records = kTestdata / "machine-sameness" / "matches.txt";
  const std::vector<RecordedMatch> matches = recorded_matches(fixture_text(records));
  // What the record tells but for the instruction and the machine's hash.
  const auto seen = [](std::string text) {
    for (const std::string field : {" pc ", " machine "}) {
      for (std::size_t at = text.find(field); at != std::string::npos; at = text.find(field, at)) {
        const std::size_t end = text.find_first_of(" \n", at + field.size());
        text.erase(at, end - at);
      }
    }
    return text;
  };
  for (const robots::Dispatch dispatch : {robots::Dispatch::kThreaded, robots::Dispatch::kSwitch}) {
    if (dispatch == robots::Dispatch::kThreaded && !robots::threaded_dispatch_built()) continue;
    SCOPED_TRACE(dispatch == robots::Dispatch::kThreaded ? "threaded dispatch" : "switch dispatch");
    for (const RecordedMatch& match : matches) {
      SCOPED_TRACE("seed " + std::to_string(match.seed));
      EXPECT_EQ(play(match, dispatch, Code::kWide), seen(match.record));
    }
  }
}

}  // namespace
}  // namespace gearfray::arena
