#include "programs/arena/layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace gearfray::arena {
namespace {

struct LayoutCase {
  ScreenSize screen;
  int robots;
  bool fits;
  int field_columns, field_rows, panel_column;
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
  *out << c.screen.columns << "x" << c.screen.rows << ", " << c.robots << " robots";
}

class LayoutSizes : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutSizes, TheFieldTakesTheRoomThePanelLeavesAndStaysSquare) {
  const LayoutCase& c = GetParam();
  Layout layout = layout_for(c.screen, c.robots);
  ASSERT_EQ(layout.fits, c.fits);
  if (!c.fits) return;
  EXPECT_EQ(layout.field_columns, c.field_columns);
  EXPECT_EQ(layout.field_rows, c.field_rows);
  EXPECT_EQ(layout.panel_column, c.panel_column);
  // The border, the gap and the panel fit on the screen, and the panel
  // has its full width and every robot's rows.
  EXPECT_LE(layout.field_top + layout.field_rows, c.screen.rows);
  EXPECT_EQ(layout.panel_column + layout.panel_width - 1, c.screen.columns);
  EXPECT_GE(layout.panel_width, kPanelWidth);
  EXPECT_GE(c.screen.rows, panel_rows(c.robots));
  // A cell is about twice as tall as wide: two columns to a row, give or
  // take the odd one.
  EXPECT_LE(std::abs(layout.field_columns - 2 * layout.field_rows), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LayoutSizes,
    testing::Values(LayoutCase{{80, 24}, 5, true, 44, 22, 48},
                    LayoutCase{{80, 25}, 5, true, 45, 23, 49},
                    LayoutCase{{120, 40}, 5, true, 76, 38, 80},
                    LayoutCase{{200, 30}, 2, true, 56, 28, 60},
                    LayoutCase{{80, 16}, 2, true, 28, 14, 32},  // short: fewer robots, less panel
                    LayoutCase{{80, 23}, 5, false, 0, 0, 0},    // five robots need 24 lines
                    LayoutCase{{62, 40}, 2, false, 0, 0, 0},    // too narrow for the least field
                    LayoutCase{{0, 0}, 2, false, 0, 0, 0}),
    [](const testing::TestParamInfo<LayoutCase>& info) {
      return std::to_string(info.param.screen.columns) + "x" + std::to_string(info.param.screen.rows) +
             "_" + std::to_string(info.param.robots) + "robots";
    });

TEST(Layout, TheSmallestScreenIsTheEdgeOfFitting) {
  for (int robots : {2, 5}) {
    ScreenSize least = smallest_screen(robots);
    EXPECT_TRUE(layout_for(least, robots).fits) << robots;
    EXPECT_FALSE(layout_for({least.columns - 1, least.rows}, robots).fits) << robots;
    EXPECT_FALSE(layout_for({least.columns, least.rows - 1}, robots).fits) << robots;
  }
  EXPECT_LE(smallest_screen(5).columns, 80);
  EXPECT_EQ(smallest_screen(5).rows, 24);
  EXPECT_EQ(smallest_screen(7), smallest_screen(5)) << "robots past the fifth do not play";
  EXPECT_EQ(too_small_text({60, 20}, 5),
            "The arena needs a terminal of at least 63 columns by 24 lines.\n"
            "This one is 60 by 20.\nThe match is paused until it is enlarged; q quits.");
}

}  // namespace
}  // namespace gearfray::arena
