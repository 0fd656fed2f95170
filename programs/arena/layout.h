// Where the field and the panel go on a terminal of a given size. The
// field takes the room the panel leaves and keeps the arena square as far
// as whole cells allow, a cell being about twice as tall as it is wide;
// the panel stands to its right and takes the rest of the width.
#ifndef GEARFRAY_PROGRAMS_ARENA_LAYOUT_H
#define GEARFRAY_PROGRAMS_ARENA_LAYOUT_H

#include <string>

namespace gearfray::arena {

// The size of the screen when the terminal does not say: the classic one.
inline constexpr int kDefaultColumns = 80;
inline constexpr int kDefaultRows = 25;

// The panel: three lines at the top, four for each robot, the keys last.
inline constexpr int kPanelWidth = 32;
inline constexpr int kPanelHeaderRows = 3;
inline constexpr int kRowsPerRobot = 4;
// The smallest field, inside its border, that still shows a match.
inline constexpr int kMinFieldRows = 14;
inline constexpr int kMinFieldColumns = 2 * kMinFieldRows;

struct ScreenSize {
  int columns = 0;
  int rows = 0;
  bool operator==(const ScreenSize&) const = default;
};

struct Layout {
  ScreenSize screen;
  // The field's cells inside the border: columns field_left to
  // field_left + field_columns - 1, rows field_top to field_top +
  // field_rows - 1; the border is one cell around them.
  int field_left = 2;
  int field_top = 2;
  int field_columns = 0;
  int field_rows = 0;
  int panel_column = 0;  // the panel: from here to the right edge
  int panel_width = 0;
  bool fits = false;  // false: too small for field and panel
};

// The panel's height for `robots` robots (the keys' line included; at
// most five robots play).
int panel_rows(int robots);
// The smallest screen that shows the field and a panel for `robots`.
ScreenSize smallest_screen(int robots);
Layout layout_for(ScreenSize screen, int robots);

// What a screen too small for the match shows instead, in lines.
std::string too_small_text(ScreenSize screen, int robots);

}  // namespace gearfray::arena

#endif
