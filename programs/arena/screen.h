// The match on the screen: the field on the left, north up, and a panel on
// the right with every robot's symbol, name, damage and state, the match
// number and the seed, laid out for the terminal's size (layout.h). A
// frame is composed as cells; only the cells that differ from what the
// terminal shows are sent, and a frame of another size is sent whole.
#ifndef GEARFRAY_PROGRAMS_ARENA_SCREEN_H
#define GEARFRAY_PROGRAMS_ARENA_SCREEN_H

#include <cstdint>
#include <string>
#include <vector>

#include "world/match.h"
#include "programs/arena/layout.h"
#include "replay/scene.h"

namespace gearfray::arena {

inline constexpr int kScreenColumns = kDefaultColumns;
inline constexpr int kScreenRows = kDefaultRows;

enum class Color : std::uint8_t { kPlain, kRed, kGreen, kYellow, kBlue, kMagenta, kCyan, kWhite };

struct Cell {
  char glyph = ' ';
  Color color = Color::kPlain;
  bool reverse = false;  // foreground and background swapped
  bool operator==(const Cell&) const = default;
};

class Frame {
 public:
  explicit Frame(ScreenSize size = {kScreenColumns, kScreenRows});
  ScreenSize size() const { return size_; }
  Cell& at(int column, int row) { return cells_[index(column, row)]; }
  const Cell& at(int column, int row) const { return cells_[index(column, row)]; }
  // Text from (column, row) on, cut at the right edge.
  void put(int column, int row, const std::string& text, Color color = Color::kPlain);
  // One row as plain text, for tests.
  std::string row_text(int row) const;

 private:
  std::size_t index(int column, int row) const {
    return static_cast<std::size_t>((row - 1) * size_.columns + (column - 1));
  }
  ScreenSize size_;
  std::vector<Cell> cells_;
};

enum class Phase { kPlaying, kPaused, kOver, kHalted };

struct View {
  std::string title;  // "Match 3 of 10", or empty
  std::uint64_t seed = 0;
  int ticks_per_frame = 1;
  Phase phase = Phase::kPlaying;
  std::vector<SceneBurst> bursts;  // recent bursts, each shown over its power's blast
  std::vector<int> flashing;  // entrants (command-line places) just hit
  std::string outcome;        // at the end: who won, or why nobody did
  std::string keys;           // the keys' line; empty: the match's own
  // A match set's running totals before this match, one per robot (none:
  // empty); at the end the panel shows them with this match's scores added.
  std::vector<int> totals;
};

// What a byte of a text shows as on the screen: printable ASCII as it is,
// any other byte (a control byte of a robot name, a byte of a UTF-8
// character) as '?', one column each, so no text can move the cursor or
// reprogram the terminal.
char shown_glyph(char c);

// The symbol of the robot at a place on the command line: 1 to 5.
char robot_symbol(int place);
Color robot_color(int place);
// What a destroyed robot leaves where it stood.
inline constexpr char kWreckGlyph = 'x';
inline constexpr char kBurstGlyph = '*';
// A shell in flight by its power (1 to 3), and a burst's own cell, in the
// colour of the robot that fired it.
char shell_glyph(int power);
char burst_centre_glyph(int power);
// The mark beside a robot, in its colour, on the side it heads for: the
// glyph and the step to that cell (columns right, rows down) for a heading
// in degrees counter-clockwise from east.
struct HeadingMark {
  char glyph;
  int columns;
  int rows;
};
HeadingMark heading_mark(int heading);
// The radius (units) a burst of `power` is drawn over in a match of rules
// edition `rules`: its blast's outer radius (the second edition has one).
int blast_radius(int rules, int power);
// The screen cell of a point on the field.
int field_column(const Layout& layout, Point at);
int field_row(const Layout& layout, Point at);

// The frame for a screen laid out as `layout`; on a screen too small for
// the match, the text that says so.
Frame compose(const Scene& scene, const View& view, const Layout& layout);
Frame compose(const Match& match, const View& view, const Layout& layout);

// The terminal output that turns `shown` into `wanted`: cursor moves,
// colours and glyphs for the changed cells only; empty when none changed.
// When the two differ in size the screen is cleared and `wanted` sent
// whole.
std::string redraw(const Frame& shown, const Frame& wanted);

}  // namespace gearfray::arena

#endif
