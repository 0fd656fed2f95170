// The calls under way with their locals, by name from a version-3 file and
// by slot from an older one.
#include "programs/debug/call_stack.h"

#include <gtest/gtest.h>

#include <sstream>

#include "machine/recording_world.h"
#include "lang/test_support.h"

namespace gearfray::debug {
namespace {

using robots::Cell;

const char* kFill =
    "var g[3];\n"
    "func fill(list[], n) {\n"
    "    var i;\n"
    "    for i = 0 to n - 1 { list[i] = i + 5; }\n"
    "    wait(1);\n"
    "    return 0;\n"
    "}\n"
    "func main() {\n"
    "    var mine[4];\n"
    "    var count = 4;\n"
    "    fill(mine, count);\n"
    "    fill(g, 3);\n"
    "}\n";

// Builds a vector from a brace list so that EXPECT_EQ can compare it with ShownVariable::values.
std::vector<Cell> values(std::initializer_list<Cell> list) { return list; }

// The first local of `frame` called `name`, or nullptr when the frame has none.
const ShownVariable* named(const ShownFrame& frame, const std::string& name) {
  for (const ShownVariable& local : frame.locals)
    if (local.name == name) return &local;
  return nullptr;
}

// Runs the robot to its first wait, inside the first fill().
robots::Robot at_first_wait(std::shared_ptr<const robots::Program> program) {
  robots::Robot robot(std::move(program), 1);
  robots::RecordingWorld world;
  // A run that is given a whole tick's budget but reports fewer instructions executed stopped
  // early, which here means at the wait(1) inside the first fill().
  EXPECT_LT(robot.run(world, robots::kInstructionsPerTick).executed,
            static_cast<std::uint32_t>(robots::kInstructionsPerTick))
      << "the wait ends the run";
  return robot;
}

TEST(CallStack, ShowsEachCallWithItsLineAndLocalsAndTheCallersArray) {
  auto program = robots::testing::build(kFill);
  ASSERT_TRUE(program);
  robots::Robot robot = at_first_wait(program);
  const std::vector<ShownFrame> frames = shown_frames(robot);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].function, "fill");
  EXPECT_EQ(frames[0].place.line, 5u) << "the wait(1) statement";
  EXPECT_EQ(frames[1].function, "main");
  EXPECT_EQ(frames[1].place.line, 11u) << "the caller stands at its call";
  EXPECT_EQ(frames[2].function, "(start-up)");

  ASSERT_TRUE(named(frames[0], "list"));
  EXPECT_TRUE(named(frames[0], "list")->array);
  EXPECT_EQ(named(frames[0], "list")->values, values({5, 6, 7, 8})) << "the caller's array";
  EXPECT_EQ(named(frames[0], "n")->values, values({4}));
  EXPECT_TRUE(named(frames[0], "i"));
  EXPECT_EQ(named(frames[1], "mine")->values, values({5, 6, 7, 8}));
  EXPECT_EQ(named(frames[1], "count")->values, values({4}));
  EXPECT_EQ(find_variable(robot, "n")->values, values({4}));
  // count belongs to main, not fill(): find_variable goes on outward through the callers when the
  // innermost call has no local of that name.
  EXPECT_EQ(find_variable(robot, "count")->values, values({4})) << "a caller's local is in reach";
  EXPECT_EQ(find_variable(robot, "g")->values, values({0, 0, 0}));
  EXPECT_FALSE(find_variable(robot, "nothing"));
}

TEST(CallStack, AnOlderFileShowsLocalsBySlot) {
  const robots::CompileResult compiled = robots::testing::compile_text(kFill);
  ASSERT_TRUE(compiled.program);
  // Writing the program as version 2 leaves the local names out, so the loaded robot can show its
  // locals only by slot.
  const robots::LoadResult loaded = robots::load_rac(robots::write_rac_version(*compiled.program, 2));
  ASSERT_TRUE(loaded) << loaded.error;
  robots::Robot robot = at_first_wait(loaded.program);
  const std::vector<ShownFrame> frames = shown_frames(robot);
  ASSERT_EQ(frames.size(), 3u);
  ASSERT_GE(frames[0].locals.size(), 4u);
  EXPECT_EQ(frames[0].locals[0].name, "local 0");
  EXPECT_EQ(frames[0].locals[2].name, "local 2");
  EXPECT_EQ(frames[0].locals[2].values, values({4})) << "n, by slot";
  EXPECT_EQ(find_variable(robot, "g")->values, values({0, 0, 0})) << "globals keep their names";
}

TEST(CallStack, ALongArrayGoesOnOverRowsThatFit) {
  ShownVariable list{"list", true, {}};
  for (Cell i = 0; i < 30; ++i) list.values.push_back(i * 100);
  const std::vector<std::string> rows = variable_rows(list, 24);
  ASSERT_GT(rows.size(), 3u);
  // Thirty values from 0 to 2900 cannot fit in one 24-column row; the first row starts with the
  // name, the length and the first values.
  EXPECT_EQ(rows[0].rfind("list[30] = 0 100", 0), 0u) << rows[0];
  std::string all;
  for (const std::string& row : rows) {
    EXPECT_LE(row.size(), 24u) << row;
    all += row + " ";
  }
  // Everything after the first '=' is numbers and whitespace, including the continuation rows'
  // indentation, so reading it back must give all 30 values in order.
  std::istringstream numbers(all.substr(all.find('=') + 1));
  std::vector<Cell> read;
  for (Cell value; numbers >> value;) read.push_back(value);
  EXPECT_EQ(read, list.values) << "every element, in order: " << all;
  EXPECT_EQ(variable_rows(ShownVariable{"x", false, {-3}}, 24), std::vector<std::string>{"x = -3"});
}

}  // namespace
}  // namespace gearfray::debug
