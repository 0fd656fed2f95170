#include "programs/arena/layout.h"

#include <algorithm>

#include "world/rules.h"

namespace gearfray::arena {
namespace {

constexpr int kBorder = 2;  // a border cell on either side
constexpr int kGap = 1;     // between the field's border and the panel

}  // namespace

// Robots past the fifth take no part and get no lines.
int panel_rows(int robots) {
  return kPanelHeaderRows + kRowsPerRobot * std::clamp(robots, 1, kMaxRobots) + 1;
}

ScreenSize smallest_screen(int robots) {
  return {kMinFieldColumns + kBorder + kGap + kPanelWidth,
          std::max(kMinFieldRows + kBorder, panel_rows(robots))};
}

Layout layout_for(ScreenSize screen, int robots) {
  Layout layout;
  layout.screen = screen;
  ScreenSize least = smallest_screen(robots);
  layout.fits = screen.columns >= least.columns && screen.rows >= least.rows;
  if (!layout.fits) return layout;
  int most_columns = screen.columns - kPanelWidth - kGap - kBorder;
  int most_rows = screen.rows - kBorder;
  // Two columns to a row keeps the arena square; an odd column left over
  // is taken when the rows allow.
  layout.field_rows = std::min(most_rows, (most_columns + 1) / 2);
  layout.field_columns = std::min(most_columns, 2 * layout.field_rows);
  layout.panel_column = layout.field_left + layout.field_columns + 1 + kGap;
  layout.panel_width = screen.columns - layout.panel_column + 1;
  return layout;
}

std::string too_small_text(ScreenSize screen, int robots) {
  ScreenSize least = smallest_screen(robots);
  return "The arena needs a terminal of at least " + std::to_string(least.columns) +
         " columns by " + std::to_string(least.rows) + " lines.\nThis one is " +
         std::to_string(screen.columns) + " by " + std::to_string(screen.rows) +
         ".\nThe match is paused until it is enlarged; q quits.";
}

}  // namespace gearfray::arena
