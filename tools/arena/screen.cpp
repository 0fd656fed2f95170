/*
 * Turns a Match and View into an 80 by 25 Frame of cells and the terminal bytes that bring the
 * screen up to date. compose draws the border, then shells, bursts and living robots in that
 * order, so a later layer wins a shared cell, and then the side panel of names, damage, state and
 * reasons. Field coordinates in subunits are clamped and scaled to cells, with y inverted so north
 * is up. redraw compares the frame on screen with the wanted one and emits ANSI cursor moves,
 * colours and glyphs for the changed cells only. It tracks the cursor and the current colour so
 * that runs of changed cells need no repeated escapes.
 */
#include "tools/arena/screen.h"

#include <algorithm>

#include "tools/colour/colour.h"

namespace gearfray::arena {
namespace {

constexpr int kFieldLeft = 2;  // first column inside the frame
constexpr int kFieldTop = 2;   // first row inside the frame
// Column 48 and row 25 hold the right and bottom edges of the frame, one past the last field cell.
constexpr int kFrameRight = kFieldLeft + kFieldColumns;
constexpr int kFrameBottom = kFieldTop + kFieldRows;
// Place p's block starts at row 5 + 4p: the name line, the state line and up to two reason lines,
// so places 0, 1 and 2 start at rows 5, 9 and 13.
constexpr int kFirstRobotRow = 5;
constexpr int kRowsPerRobot = 4;
constexpr int kReasonRows = 2;
constexpr int kReasonIndent = 2;
constexpr int kNameWidth = 8;
constexpr std::int64_t kFieldSubunits = kFieldSize * kSubunits;
// The largest coordinate drawn, one unit short of the field's far edge, so a clamped point stays
// inside the last cell rather than landing on the border.
constexpr std::int64_t kFieldLimit = (kFieldSize - 1) * kSubunits;

constexpr Color kRobotColors[kMaxRobots] = {Color::kYellow, Color::kCyan, Color::kGreen,
                                            Color::kMagenta, Color::kRed};

// The frame sits around the field: dashes on rows 1 and 25, bars on columns 1 and 48, corners
// where they meet.
void draw_border(Frame& frame) {
  for (int column = kFieldLeft; column < kFrameRight; ++column) {
    frame.at(column, kFieldTop - 1) = {'-', Color::kPlain};
    frame.at(column, kFrameBottom) = {'-', Color::kPlain};
  }
  for (int row = kFieldTop; row < kFrameBottom; ++row) {
    frame.at(kFieldLeft - 1, row) = {'|', Color::kPlain};
    frame.at(kFrameRight, row) = {'|', Color::kPlain};
  }
  for (int column : {kFieldLeft - 1, kFrameRight}) {
    frame.at(column, kFieldTop - 1) = {'+', Color::kPlain};
    frame.at(column, kFrameBottom) = {'+', Color::kPlain};
  }
}

// Always exactly `width` characters: longer text is cut, shorter text padded with blanks.
std::string pad(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  text.resize(width, ' ');
  return text;
}

// `text` in lines of at most `width`, broken at blanks where it can be.
std::vector<std::string> wrap(const std::string& text, std::size_t width, std::size_t most) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  // Text beyond `most` lines is dropped without a mark.
  while (at < text.size() && lines.size() < most) {
    std::size_t length = std::min(width, text.size() - at);
    if (at + length < text.size()) {
      // The search starts at at + length, so a blank just past a full line still gives a full
      // line. With the test's fault and width 29, the first 29 characters end in "0..", the last
      // blank is at 25, and the line is "array index 12 is outside".
      std::size_t blank = text.rfind(' ', at + length);
      // blank > at keeps every line nonempty; a word longer than the width is cut hard rather than
      // looping.
      if (blank != std::string::npos && blank > at) length = blank - at;
    }
    lines.push_back(text.substr(at, length));
    at += length;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  return lines;
}

std::string state_text(const Match& match, int place) {
  const Entrant& entrant = match.entrant(place);
  const Body* body = match.body(place);
  // A missing body is tested first; otherwise the controller is read for every present robot.
  if (body == nullptr) return "not loaded";
  if (!body->alive) return "destroyed at tick " + std::to_string(body->destroyed_at);
  switch (entrant.controller->state()) {
    case ProgramState::kRunning: return "running";
    case ProgramState::kEnded: return "program ended";
    // The colon leads into the fault text, which reason_text puts on the rows below.
    case ProgramState::kFaulted: return "program fault:";
  }
  // Reached only by a value outside the listed enumerators.
  return {};
}

std::string reason_text(const Match& match, int place) {
  const Entrant& entrant = match.entrant(place);
  if (entrant.controller == nullptr) return entrant.problem;
  if (entrant.controller->state() == ProgramState::kFaulted) return entrant.controller->fault();
  return {};
}

std::string status_text(const Match& match, const View& view) {
  std::string tick = std::to_string(match.world().tick());
  switch (view.phase) {
    case Phase::kPlaying: return "Tick " + tick + "  speed x" + std::to_string(view.ticks_per_frame);
    case Phase::kPaused: return "Tick " + tick + "  paused";
    case Phase::kOver: return "Over at tick " + tick;
    case Phase::kHalted: return "Halted at tick " + tick;
  }
  return {};
}

void draw_panel(Frame& frame, const Match& match, const View& view) {
  frame.put(kPanelColumn, 1, view.title.empty() ? "Arena" : view.title);
  frame.put(kPanelColumn, 2, "Seed " + std::to_string(view.seed));
  frame.put(kPanelColumn, 3, status_text(match, view));
  bool finished = view.phase == Phase::kOver || view.phase == Phase::kHalted;
  // Scores are fetched only at the end and indexed only when finished, so an empty vector is never
  // read.
  std::vector<int> scores = finished ? match.scores() : std::vector<int>{};
  for (int place = 0; place < std::min(match.entrant_count(), kMaxRobots); ++place) {
    int row = kFirstRobotRow + place * kRowsPerRobot;
    const Body* body = match.body(place);
    // The symbol alone is coloured; the name line starts two columns to its right.
    frame.at(kPanelColumn, row) = {robot_symbol(place), robot_color(place)};
    std::string line = pad(match.entrant(place).name, kNameWidth);
    // A robot that was not loaded shows no damage figure.
    if (body != nullptr) line += " damage " + std::to_string(body->damage);
    if (finished) line += "  score " + std::to_string(scores[place]);
    frame.put(kPanelColumn + 2, row, line);
    frame.put(kPanelColumn + kReasonIndent, row + 1, state_text(match, place));
    std::vector<std::string> reason =
        wrap(reason_text(match, place), kPanelWidth - kReasonIndent, kReasonRows);
    for (std::size_t line_index = 0; line_index < reason.size(); ++line_index) {
      frame.put(kPanelColumn + kReasonIndent, row + 2 + static_cast<int>(line_index),
                reason[line_index]);
    }
  }
  // The key help goes on the bottom row, below every robot block.
  frame.put(kPanelColumn, kScreenRows, "q quit  space pause  +/- speed");
}

void move_to(std::string& out, int column, int row) {
  // Cursor position escape, row before column, both counted from 1.
  out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// Without colour (NO_COLOR) every cell is plain: the robots stay told apart
// by their numbers, bursts and wrecks by their characters.
void set_color(std::string& out, Color color) {
  if (color == Color::kPlain || !colour_wanted()) {
    out += "\x1b[0m";
  } else {
    // Resets first so no earlier attribute lingers, then bold and foreground 30 + n; the enum
    // order from kRed = 1 to kWhite = 7 follows the terminal colour numbers, so kCyan gives 36.
    out += "\x1b[0;1;3" + std::to_string(static_cast<int>(color)) + "m";
  }
}

}  // namespace

char shown_glyph(char c) { return c >= ' ' && c <= '~' ? c : '?'; }

void Frame::put(int column, int row, const std::string& text, Color color) {
  // Each byte takes one cell; writing stops at column 80 instead of wrapping to the next row.
  for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) <= kScreenColumns; ++i) {
    at(column + static_cast<int>(i), row) = {shown_glyph(text[i]), color};
  }
}

std::string Frame::row_text(int row) const {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) text += at(column, row).glyph;
  return text;
}

char robot_symbol(int place) { return static_cast<char>('1' + place); }
Color robot_color(int place) { return kRobotColors[place % kMaxRobots]; }

int field_column(Point at) {
  // Off-field points are clamped to an edge cell. The scaled x floors, so the midpoint of the
  // field lands in column 2 + 23 = 25.
  std::int64_t x = std::clamp(at.x, std::int64_t{0}, kFieldLimit);
  return kFieldLeft + static_cast<int>(x * kFieldColumns / kFieldSubunits);
}

int field_row(Point at) {
  std::int64_t y = std::clamp(at.y, std::int64_t{0}, kFieldLimit);
  // Measured down from the top: y = 0 gives row 24 and y at the limit row 2.
  return kFieldTop + static_cast<int>((kFieldLimit - y) * kFieldRows / kFieldSubunits);
}

Frame compose(const Match& match, const View& view) {
  Frame frame;
  draw_border(frame);
  for (const Shell& shell : match.world().shells()) {
    frame.at(field_column(shell.at), field_row(shell.at)) = {'.', Color::kWhite};
  }
  for (Point burst : view.bursts) {
    // Bursts off the field are skipped, not clamped to the edge as shells are.
    if (burst.x < 0 || burst.y < 0 || burst.x > kFieldLimit || burst.y > kFieldLimit) continue;
    frame.at(field_column(burst), field_row(burst)) = {'*', Color::kRed};
  }
  for (int place = 0; place < match.entrant_count(); ++place) {
    const Body* body = match.body(place);
    // Destroyed robots leave their cell blank.
    if (body == nullptr || !body->alive) continue;
    frame.at(field_column(body->at), field_row(body->at)) = {robot_symbol(place), robot_color(place)};
  }
  draw_panel(frame, match, view);
  return frame;
}

std::string redraw(const Frame& shown, const Frame& wanted) {
  std::string out;
  int cursor_column = -1;
  int cursor_row = -1;
  Color color = Color::kPlain;
  // The terminal's colour is unknown at the start, so the first changed cell always sets one.
  bool color_known = false;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = wanted.at(column, row);
      if (cell == shown.at(column, row)) continue;
      // Writing a glyph moves the terminal's cursor one column right, so only a gap or a new row
      // needs a move.
      if (column != cursor_column || row != cursor_row) move_to(out, column, row);
      if (!color_known || cell.color != color) {
        set_color(out, cell.color);
        color = cell.color;
        color_known = true;
      }
      out += cell.glyph;
      cursor_column = column + 1;
      cursor_row = row;
    }
  }
  // Whatever is written after the frame comes out in plain colours.
  if (!out.empty() && color != Color::kPlain) set_color(out, Color::kPlain);
  return out;
}

}  // namespace gearfray::arena
