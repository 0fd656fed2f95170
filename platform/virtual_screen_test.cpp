/*
 * Checks the screen's cursor rules: placement, line ends, scrolling at the bottom, the deferred
 * wrap at column 80, clearing, and clamping of positions.
 */
#include "platform/virtual_screen.h"

#include <gtest/gtest.h>

namespace gearfray {
namespace {

TEST(VirtualScreen, PlacesTextAtTheCursorAndNewLineReturnsToColumnOne) {
  VirtualScreen screen;
  screen.goto_xy(10, 3);
  screen.write("ab\ncd");
  EXPECT_EQ(screen.text_at(10, 3, 2), "ab");
  EXPECT_EQ(screen.text_at(1, 4, 2), "cd");
  // "cd" is written from column 1, so the cursor stops just past it, in column 3.
  EXPECT_EQ(screen.column(), 3);
  EXPECT_EQ(screen.row(), 4);
}

TEST(VirtualScreen, ScrollsWhenWritingPastTheLastRow) {
  VirtualScreen screen;
  for (int i = 1; i <= 26; ++i) screen.write("line " + std::to_string(i) + "\n");
  EXPECT_EQ(screen.text_at(1, 1, 6), "line 3");
  EXPECT_EQ(screen.text_at(1, 24, 7), "line 26");
  EXPECT_EQ(screen.row(), 25);
}

TEST(VirtualScreen, LastColumnWrapsOnlyWhenTheNextCharacterComes) {
  VirtualScreen screen;
  // Eighty characters fill row 1 exactly, and the wrap waits, so the cursor stays on row 1.
  screen.write(std::string(80, 'x'));
  EXPECT_EQ(screen.row(), 1);
  screen.write("\n");  // the line end after a full row makes no empty row
  screen.write("y");
  EXPECT_EQ(screen.text_at(1, 2, 1), "y");
  screen.goto_xy(80, 5);
  screen.write("ab");
  EXPECT_EQ(screen.text_at(80, 5, 1), "a");
  EXPECT_EQ(screen.text_at(1, 6, 1), "b");
}

TEST(VirtualScreen, ClearBlanksAndHomesAndPositionsAreClamped) {
  VirtualScreen screen;
  screen.write("junk");
  screen.clear();
  EXPECT_EQ(screen.row_text(1), std::string(80, ' '));
  EXPECT_EQ(screen.column(), 1);
  // 200 clamps to 80 and 0 clamps to 1.
  screen.goto_xy(200, 0);
  EXPECT_EQ(screen.column(), 80);
  EXPECT_EQ(screen.row(), 1);
}

}  // namespace
}  // namespace gearfray
