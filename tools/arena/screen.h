// The match on the 80 by 25 screen: the field on the left, north up, and a
// panel on the right with every robot's symbol, name, damage and state,
// the match number and the seed. A frame is composed as cells; only the
// cells that differ from what the terminal shows are sent.
#ifndef GEARFRAY_TOOLS_ARENA_SCREEN_H
#define GEARFRAY_TOOLS_ARENA_SCREEN_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "arena/match.h"

namespace gearfray::arena {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// The field inside its frame: columns 2..47, rows 2..24; a cell is about
// 22 by 43 units, square on a terminal whose cells are twice as tall as wide.
inline constexpr int kFieldColumns = 46;
inline constexpr int kFieldRows = 23;
inline constexpr int kPanelColumn = kFieldColumns + 4;
inline constexpr int kPanelWidth = kScreenColumns - kPanelColumn + 1;

enum class Color : std::uint8_t { kPlain, kRed, kGreen, kYellow, kBlue, kMagenta, kCyan, kWhite };

struct Cell {
  char glyph = ' ';
  Color color = Color::kPlain;
  bool operator==(const Cell&) const = default;
};

class Frame {
 public:
  Cell& at(int column, int row) { return cells_[index(column, row)]; }
  const Cell& at(int column, int row) const { return cells_[index(column, row)]; }
  // Text from (column, row) on, cut at the right edge.
  void put(int column, int row, const std::string& text, Color color = Color::kPlain);
  // One row as plain text, for tests.
  std::string row_text(int row) const;

 private:
  static int index(int column, int row) { return (row - 1) * kScreenColumns + (column - 1); }
  std::array<Cell, kScreenColumns * kScreenRows> cells_{};
};

enum class Phase { kPlaying, kPaused, kOver, kHalted };

struct View {
  std::string title;  // "Match 3 of 10", or empty
  std::uint64_t seed = 0;
  int ticks_per_frame = 1;
  Phase phase = Phase::kPlaying;
  std::vector<Point> bursts;  // recent bursts to show
};

// What a byte of a text shows as on the screen: printable ASCII as it is,
// any other byte (a control byte of a robot name, a byte of a UTF-8
// character) as '?', one column each, so no text can move the cursor or
// reprogram the terminal.
char shown_glyph(char c);

// The symbol of the robot at a place on the command line: 1 to 5.
char robot_symbol(int place);
Color robot_color(int place);
// The screen cell of a point on the field.
int field_column(Point at);
int field_row(Point at);

Frame compose(const Match& match, const View& view);

// The terminal output that turns `shown` into `wanted`: cursor moves,
// colours and glyphs for the changed cells only; empty when none changed.
std::string redraw(const Frame& shown, const Frame& wanted);

}  // namespace gearfray::arena

#endif
