// Breakpoints on source lines: set, cleared, moved to the next line with
// code, and the instructions where they stop the robot.
#include "programs/debug/breakpoints.h"

#include <gtest/gtest.h>

#include "lang/test_support.h"

namespace gearfray::debug {
namespace {

const char* kSource =
    "var a;\n"             // 1
    "func main() {\n"      // 2
    "    // a comment\n"   // 3
    "\n"                   // 4
    "    a = 1;\n"         // 5
    "    a = 2;\n"         // 6
    "}\n"                  // 7
    "// the end\n";        // 8

// The first instruction of line `line` of file 0.
std::uint32_t first_of(const robots::Program& program, std::uint32_t line) {
  for (const robots::LineEntry& entry : program.lines)
    if (entry.file == 0 && entry.line == line) return entry.instruction;
  // The failure is recorded and the test carries on with instruction 0.
  ADD_FAILURE() << "line " << line << " has no code";
  return 0;
}

// The cases run in order on one Breakpoints: the breakpoint moved to 5 by the first case is the
// one the third case clears.
TEST(Breakpoints, SetClearedAndMovedToTheNextLineWithCode) {
  auto program = robots::testing::build(kSource);
  ASSERT_TRUE(program);
  Breakpoints breakpoints(*program);
  const struct {
    std::uint32_t asked;
    std::string said;
    std::uint32_t line;
  } cases[] = {
      {3, "Line 3 has no code: breakpoint set on line 5", 5},
      {6, "Breakpoint set on line 6", 6},
      {4, "Line 4 has no code: breakpoint on line 5 cleared", 5},
      {8, "No code on line 8 or after it", 8},
  };
  for (const auto& c : cases) {
    std::uint32_t line = c.asked;
    EXPECT_EQ(breakpoints.toggle(0, line), c.said);
    EXPECT_EQ(line, c.line);
  }
  EXPECT_FALSE(breakpoints.on(0, 5));
  EXPECT_TRUE(breakpoints.on(0, 6));
  EXPECT_FALSE(breakpoints.on(0, 3)) << "the breakpoint moved off the line without code";
  EXPECT_TRUE(breakpoints.stops_at(first_of(*program, 6)));
  EXPECT_FALSE(breakpoints.stops_at(first_of(*program, 5)));
  EXPECT_FALSE(breakpoints.stops_at(first_of(*program, 6) + 1)) << "only where the line begins";
}

}  // namespace
}  // namespace gearfray::debug
