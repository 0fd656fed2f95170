// The debugger's screen at any size, the practice field drawn small, and
// text from files shown safely.
#include "programs/debug/layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "lang/test_support.h"
#include "programs/debug/debugger.h"

namespace gearfray::debug {
namespace {

// The comment line holds an escape byte, a control byte and two bytes above 0x7e, each of which
// must reach the screen as one '?'; the rest is a robot that fires once and then counts up a
// global every tick.
const char* kSource =
    "// fires \x1b[2J at \x07 the target \xc3\xa9\n"
    "var shots;\n"
    "func main() {\n"
    "    fire(0, 500);\n"
    "    while true { shots = shots + 1; wait(1); }\n"
    "}\n";

// Answers only TEST.RBC, with kSource; any other file name is not found.
SourceReader reader() {
  return [](const std::string& file) -> std::optional<std::string> {
    if (file == "TEST.RBC") return std::string(kSource);
    return std::nullopt;
  };
}

TEST(Layout, FillsTheWholeScreenAtAnySize) {
  auto program = robots::testing::build(kSource);
  ASSERT_TRUE(program);
  Debugger debugger(program, reader());
  const struct {
    int columns, rows;
    int want_columns, want_rows;
  } sizes[] = {{80, 25, 80, 25}, {120, 40, 120, 40}, {200, 60, 200, 60}, {40, 10, 80, 25}, {0, 0, 80, 25}};
  for (const auto& size : sizes) {
    const std::vector<std::string> rows = debugger.view("the keys", size.columns, size.rows);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(size.want_rows)) << size.columns << "x" << size.rows;
    for (const std::string& row : rows)
      EXPECT_LE(row.size(), static_cast<std::size_t>(size.want_columns)) << row;
    EXPECT_EQ(rows.back(), "the keys");
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                            [](const std::string& row) { return row.find("Globals:") != std::string::npos; }));
  }
}

TEST(Layout, ShowsBytesFromFilesSafely) {
  // The escape, the control byte, the tab, 0x7f and both bytes above 0x7f each become one '?',
  // while the printable "[2J" between them stays as it is.
  EXPECT_EQ(shown("a\x1b[2Jb\x07\t\x7f\xc3\xa9z"), "a?[2Jb????" "?z");
  auto program = robots::testing::build(kSource);
  ASSERT_TRUE(program);
  Debugger debugger(program, reader());
  debugger.set_cursor(0, 1);
  // Every byte of every row must be printable ASCII, whatever the source line under the cursor
  // holds.
  for (const std::string& row : debugger.view("", 100, 30))
    for (char c : row)
      ASSERT_TRUE(c >= 0x20 && c <= 0x7e) << "byte " << int(static_cast<unsigned char>(c)) << " in " << row;
  // The first source line must appear with its four unprintable bytes replaced; on failure the
  // whole screen is printed.
  EXPECT_TRUE([&] {
    for (const std::string& row : debugger.view("", 100, 30))
      if (row.find("// fires ?[2J at ? the target ??") != std::string::npos) return true;
    return false;
  }()) << ::testing::PrintToString(debugger.view("", 100, 30));
}

TEST(Layout, TheFieldMapShowsTheRobotTheTargetAndAShell) {
  auto program = robots::testing::build(kSource);
  ASSERT_TRUE(program);
  Debugger debugger(program, reader());
  // 20 by 10 cells of 50 by 100 units: the robot at (250, 500), the
  // target at (750, 500), both in the row of y 500..599, counted from the
  // top.
  std::vector<std::string> map = field_map(debugger, 20, 10);
  // Ten rows of cells plus the frame's top and bottom rows.
  ASSERT_EQ(map.size(), 12u);
  EXPECT_EQ(map[0], "+--------------------+");
  // Robot x 250 over cells of 50 units is cell 5, column 6 after the frame; target x 750 is cell
  // 15, column 16; y 500 is the fifth cell row from the top, map row 5 after the frame.
  EXPECT_EQ(map[5], "|     R         T    |");
  EXPECT_EQ(std::count(map[5].begin(), map[5].end(), '*'), 0);
  for (int i = 0; i < 8; ++i) debugger.tick();  // fires, and the shell flies 200 units east
  map = field_map(debugger, 20, 10);
  EXPECT_EQ(std::count(map[5].begin(), map[5].end(), '*'), 1) << map[5];
  // The shell has left the robot eastward but has not yet reached the target.
  EXPECT_LT(map[5].find('R'), map[5].find('*'));
  EXPECT_LT(map[5].find('*'), map[5].find('T'));
}

}  // namespace
}  // namespace gearfray::debug
