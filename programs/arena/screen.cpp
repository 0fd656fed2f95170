/*
 * Turns a match scene and a view into a grid of cells, then into terminal output. compose starts
 * from a blank frame of the layout's size and paints in layers, each overwriting the last: the
 * field border, wrecks, shells, bursts over their blast, heading marks, living robots, and last
 * the panel text. When the layout does not fit, it paints only a too-small notice. Field points
 * become cells through field_column and field_row, which clamp to the field and flip y so north is
 * up; cell_centre maps the other way for the blast test. redraw compares the frame the terminal
 * shows with the wanted one and emits cursor moves, styles and glyphs only for differing cells,
 * tracking cursor and style to skip repeated escapes.
 */
#include "programs/arena/screen.h"

#include <algorithm>
#include <cstdint>

#include "programs/colour/colour.h"

namespace gearfray::arena {
namespace {

// Robot blocks start just below the header rows, which draw_panel fills with title, seed and
// status on rows 1 to 3.
constexpr int kFirstRobotRow = kPanelHeaderRows + 1;
// At most this many lines of a robot's wrapped reason show under its state line; any further text
// is dropped.
constexpr int kReasonRows = 2;
// The state line and the lines under it start this many columns right of the panel column, level
// with the name after the symbol.
constexpr int kIndent = 2;
// Names are cut or padded to this width so the figures after them line up: "ALPHA" becomes "ALPHA"
// and three blanks.
constexpr int kNameWidth = 8;
// The field's side in subunits, the divisor that scales a coordinate to a cell index.
constexpr std::int64_t kFieldSubunits = kFieldSize * kSubunits;
// The largest coordinate on the field, one unit short of its side; points are clamped to
// 0..kFieldLimit before they are mapped to cells.
constexpr std::int64_t kFieldLimit = (kFieldSize - 1) * kSubunits;

// Indexed by command-line place through robot_color, which wraps places past kMaxRobots.
constexpr Color kRobotColors[kMaxRobots] = {Color::kYellow, Color::kCyan, Color::kGreen,
                                            Color::kMagenta, Color::kRed};

// The border lies one cell outside the field on each side, so the layout must leave field_left and
// field_top at least 2 and a column and a row after the field, since Frame::at checks no range.
// The first two loops stop one short of each end, so only the last loop draws the corners.
void draw_border(Frame& frame, const Layout& layout) {
  const int left = layout.field_left - 1;
  const int right = layout.field_left + layout.field_columns;
  const int top = layout.field_top - 1;
  const int bottom = layout.field_top + layout.field_rows;
  for (int column = left + 1; column < right; ++column) {
    frame.at(column, top) = {'-', Color::kPlain};
    frame.at(column, bottom) = {'-', Color::kPlain};
  }
  for (int row = top + 1; row < bottom; ++row) {
    frame.at(left, row) = {'|', Color::kPlain};
    frame.at(right, row) = {'|', Color::kPlain};
  }
  for (int column : {left, right}) {
    frame.at(column, top) = {'+', Color::kPlain};
    frame.at(column, bottom) = {'+', Color::kPlain};
  }
}

// Cuts or pads the text to exactly `width` characters.
std::string pad(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  text.resize(width, ' ');
  return text;
}

// `text` in lines of at most `width`, broken at blanks where it can be.
std::vector<std::string> wrap(const std::string& text, std::size_t width, std::size_t most) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  // Empty text, a zero width or a `most` of zero give no lines; text beyond `most` lines is
  // dropped.
  while (at < text.size() && lines.size() < most && width > 0) {
    std::size_t length = std::min(width, text.size() - at);
    if (at + length < text.size()) {
      // rfind looks at and before at + length, so a blank just past the line counts and a word
      // ending exactly at the width stays whole. With no blank after `at`, the line is cut hard at
      // the width. The panel test's fault text breaks this way after "0..9".
      std::size_t blank = text.rfind(' ', at + length);
      if (blank != std::string::npos && blank > at) length = blank - at;
    }
    lines.push_back(text.substr(at, length));
    // Blanks at the break are skipped so the next line starts with a word.
    at += length;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  return lines;
}

// The checks run in order: an absent robot is "not loaded" and a dead one "destroyed" whatever its
// program state.
std::string state_text(const SceneRobot& robot, bool finished) {
  if (!robot.present) return "not loaded";
  if (!robot.alive) return "destroyed at tick " + std::to_string(robot.destroyed_at);
  switch (robot.state) {
    case ProgramState::kRunning: return "running";
    case ProgramState::kEnded: return "program ended";
    // At the end the lines below hold the statistics, so the reason
    // follows on this line as far as it goes.
    case ProgramState::kFaulted: return finished ? "program fault: " + robot.reason : "program fault:";
  }
  // Only an enum value outside the cases above gets here; it shows as an empty line.
  return {};
}

std::string status_text(const Scene& scene, const View& view) {
  std::string tick = std::to_string(scene.tick);
  switch (view.phase) {
    case Phase::kPlaying: return "Tick " + tick + "  speed x" + std::to_string(view.ticks_per_frame);
    case Phase::kPaused: return "Tick " + tick + "  paused";
    // An outcome, when one is given, replaces the whole tick line.
    case Phase::kOver: return view.outcome.empty() ? "Over at tick " + tick : view.outcome;
    case Phase::kHalted: return "Halted at tick " + tick;
  }
  return {};
}

// The two lines that fill the rows under the state line once the match is finished.
std::vector<std::string> stats_lines(const RobotStats& stats) {
  return {"fired " + std::to_string(stats.shells_fired) + "  hits " + std::to_string(stats.hits) +
              "  dealt " + std::to_string(stats.damage_dealt),
          "taken " + std::to_string(stats.damage_taken) + "  kills " +
              std::to_string(stats.robots_destroyed) + "  ticks " + std::to_string(stats.ticks_survived)};
}

std::string printed_text(const PrintedValue& printed) {
  return "printed " + std::to_string(printed.value) + " (tick " + std::to_string(printed.tick) + ")";
}

// Writes the three header rows, then one block of kRowsPerRobot rows per robot. Each block holds
// the symbol and name line, the state line, and up to two lines below it. At the end those lines
// hold the statistics; while playing they hold the reason or the last printed value. Robots past
// kMaxRobots are not shown.
void draw_panel(Frame& frame, const Scene& scene, const View& view, const Layout& layout) {
  const int column = layout.panel_column;
  frame.put(column, 1, view.title.empty() ? "Arena" : view.title);
  frame.put(column, 2, "Seed " + std::to_string(view.seed));
  frame.put(column, 3, status_text(scene, view));
  // Over and halted both count as finished, and only then do scores and statistics appear.
  bool finished = view.phase == Phase::kOver || view.phase == Phase::kHalted;
  // Totals are used only when there is exactly one per robot; a list of any other length is
  // ignored as if empty.
  const bool totals = !view.totals.empty() && view.totals.size() == scene.robots.size();
  const int count = std::min(static_cast<int>(scene.robots.size()), kMaxRobots);
  for (int place = 0; place < count; ++place) {
    const SceneRobot& robot = scene.robots[static_cast<std::size_t>(place)];
    int row = kFirstRobotRow + place * kRowsPerRobot;
    frame.at(column, row) = {robot_symbol(place), robot_color(place)};
    std::string line = pad(robot.name, kNameWidth);
    if (totals && finished) {
      // The damage stays in the statistics below ("taken"): the line has
      // room for the score and the new total.
      const int total = std::clamp(view.totals[static_cast<std::size_t>(place)] + robot.score,
                                   int{INT16_MIN}, int{INT16_MAX});
      // The total is the sum clamped to the int16 range; with 12 before the match and a score of 1
      // the line reads "score 1  total 13".
      line += " score " + std::to_string(robot.score) + "  total " + std::to_string(total);
    } else {
      // While playing, the total shown is the one from before this match, and an absent robot
      // shows no damage.
      if (robot.present) line += " damage " + std::to_string(robot.damage);
      if (finished) line += "  score " + std::to_string(robot.score);
      if (totals) line += "  total " + std::to_string(view.totals[static_cast<std::size_t>(place)]);
    }
    frame.put(column + 2, row, line);
    frame.put(column + kIndent, row + 1, state_text(robot, finished));
    std::vector<std::string> below;
    // A finished but absent robot has no statistics and keeps its reason, such as the missing-file
    // message.
    if (finished && robot.present) {
      below = stats_lines(robot.stats);
    } else {
      // Wrapped to the panel width less the indent, at most kReasonRows lines.
      below = wrap(robot.reason, static_cast<std::size_t>(layout.panel_width - kIndent), kReasonRows);
      // While it plays, a robot that is not stopped by a fault shows the
      // last value it printed.
      if (below.empty() && robot.last_printed) below.push_back(printed_text(*robot.last_printed));
    }
    for (std::size_t index = 0; index < below.size(); ++index) {
      frame.put(column + kIndent, row + 2 + static_cast<int>(index), below[index]);
    }
  }
  // The keys line takes the screen's last row, whatever the number of robots.
  frame.put(column, layout.screen.rows,
            view.keys.empty() ? "q quit  space pause  +/- speed" : view.keys);
}

// The centre of a field cell, in subunits.
Point cell_centre(const Layout& layout, int column, int row) {
  // Cell c of n has its centre at (2c + 1) / (2n) of the field's side; rows run downward, so y is
  // measured back from kFieldLimit. Integer division rounds each coordinate down.
  std::int64_t c = column - layout.field_left;
  std::int64_t r = row - layout.field_top;
  return {(2 * c + 1) * kFieldSubunits / (2 * layout.field_columns),
          kFieldLimit - (2 * r + 1) * kFieldSubunits / (2 * layout.field_rows)};
}

// Both axes must lie within 0..kFieldLimit, inclusive.
bool on_field(Point at) { return at.x >= 0 && at.y >= 0 && at.x <= kFieldLimit && at.y <= kFieldLimit; }

// The power a shell or burst is marked by: the second edition has one
// shell, shown as the lightest.
int shown_power(int rules, int power) { return rules == kRulesEditionSecond ? 1 : power; }

// The colour of what a robot fired; white or red for shells and bursts
// of no known robot.
Color owner_color(int owner, Color unknown) { return owner >= 0 ? robot_color(owner) : unknown; }

// Every cell whose centre lies within the blast of `radius` units, and the
// burst's own cell, in the colour of the robot that fired the shell.
void draw_burst(Frame& frame, const Layout& layout, const SceneBurst& burst, int radius, int power) {
  const Point at = burst.at;
  const Color color = owner_color(burst.owner, Color::kRed);
  // A burst off the field draws nothing, so its clamped box never paints the edge cells; the
  // test's burst at x = -50 relies on this.
  if (!on_field(at)) return;
  const std::int64_t kRadius = radius * kSubunits;
  // The box of cells that can hold the blast. field_column and field_row clamp, so the box stays
  // inside the field, and the top comes from the larger y since rows grow southward.
  const int left = field_column(layout, {at.x - kRadius, at.y});
  const int right = field_column(layout, {at.x + kRadius, at.y});
  const int top = field_row(layout, {at.x, at.y + kRadius});
  const int bottom = field_row(layout, {at.x, at.y - kRadius});
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      Point centre = cell_centre(layout, column, row);
      std::int64_t dx = centre.x - at.x;
      std::int64_t dy = centre.y - at.y;
      // Squared distances in 64-bit subunits keep the test exact without square roots.
      if (dx * dx + dy * dy <= kRadius * kRadius) frame.at(column, row) = {kBurstGlyph, color};
    }
  }
  // Drawn last so the power mark replaces the '*' on the burst's own cell.
  frame.at(field_column(layout, at), field_row(layout, at)) = {burst_centre_glyph(power), color};
}

// The heading mark of a robot standing in cell (column, row), when that
// side of it is on the field.
void draw_heading(Frame& frame, const Layout& layout, const SceneRobot& robot, Color color) {
  const HeadingMark mark = heading_mark(robot.heading);
  const int column = field_column(layout, robot.at) + mark.columns;
  const int row = field_row(layout, robot.at) + mark.rows;
  // The mark is skipped when its cell would fall outside the field, so it never overwrites the
  // border.
  if (column < layout.field_left || column >= layout.field_left + layout.field_columns || row < layout.field_top ||
      row >= layout.field_top + layout.field_rows)
    return;
  frame.at(column, row) = {mark.glyph, color};
}

}  // namespace

// The power is clamped into kMinFirePower..kMaxFirePower before the lookup, so a power outside
// that range uses the nearest shell's radius.
int blast_radius(int rules, int power) {
  if (rules == kRulesEditionSecond) return kBlastFarRadius;
  return shell_power(std::clamp(power, kMinFirePower, kMaxFirePower)).far_radius;
}

namespace {

// The notice is split at newlines and each paragraph is wrapped to the screen width, stopping at
// the last row. A width of at least 1 keeps wrap from returning nothing on a zero-column screen.
void draw_too_small(Frame& frame, const Scene& scene, const Layout& layout) {
  const std::string text = too_small_text(layout.screen, static_cast<int>(scene.robots.size()));
  const auto width = static_cast<std::size_t>(std::max(layout.screen.columns, 1));
  int row = 1;
  // The `at <= size` test lets a trailing newline give a final empty paragraph. When no newline
  // remains, end is the text's size and `at` becomes size + 1, which ends the loop.
  for (std::size_t at = 0; at <= text.size() && row <= layout.screen.rows;) {
    std::size_t end = std::min(text.find('\n', at), text.size());
    for (const std::string& line : wrap(text.substr(at, end - at), width,
                                        static_cast<std::size_t>(layout.screen.rows - row + 1))) {
      frame.put(1, row++, line);
    }
    at = end + 1;
  }
}

// CSI row;column H, both 1-based like the frame's own coordinates.
void move_to(std::string& out, int column, int row) {
  out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// Without colour (NO_COLOR) no cell is coloured: the robots stay told apart
// by their numbers, bursts and wrecks by their characters, a hit by its
// reverse video.
void set_style(std::string& out, const Cell& cell) {
  const bool coloured = cell.color != Color::kPlain && colour_wanted();
  if (!coloured && !cell.reverse) {
    out += "\x1b[0m";
    return;
  }
  // Each style starts with 0 so the previous cell's attributes (reverse, another colour) are
  // cleared. The colour is bold foreground 30 plus the enum's value, so kCyan (6) gives 36; the
  // enum's order must keep matching these codes.
  out += "\x1b[0";
  if (coloured) out += ";1;3" + std::to_string(static_cast<int>(cell.color));
  if (cell.reverse) out += ";7";
  out += "m";
}

// The glyph is ignored: only what needs an escape is compared.
bool same_style(const Cell& a, const Cell& b) { return a.color == b.color && a.reverse == b.reverse; }

}  // namespace

char shown_glyph(char c) { return c >= ' ' && c <= '~' ? c : '?'; }

// Negative sizes become 0. cells_ is sized from size_, which is declared before it and so is
// already clamped.
Frame::Frame(ScreenSize size)
    : size_{std::max(size.columns, 0), std::max(size.rows, 0)},
      cells_(static_cast<std::size_t>(size_.columns) * static_cast<std::size_t>(size_.rows)) {}

void Frame::put(int column, int row, const std::string& text, Color color) {
  // A row outside the frame is dropped whole, and text stops at the last column. Every byte goes
  // through shown_glyph, and each written cell's reverse flag is cleared.
  if (row < 1 || row > size_.rows) return;
  for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) <= size_.columns; ++i) {
    at(column + static_cast<int>(i), row) = {shown_glyph(text[i]), color};
  }
}

// Glyphs only; colour and reverse are left out.
std::string Frame::row_text(int row) const {
  std::string text;
  for (int column = 1; column <= size_.columns; ++column) text += at(column, row).glyph;
  return text;
}

// Place 0 gives '1'; the symbol is one digit only for places below 9.
char robot_symbol(int place) { return static_cast<char>('1' + place); }

char shell_glyph(int power) { return power >= 3 ? 'O' : power == 2 ? 'o' : '.'; }
char burst_centre_glyph(int power) { return power >= 3 ? '@' : power == 2 ? '#' : kBurstGlyph; }

HeadingMark heading_mark(int heading) {
  // Eight sides, each 45 degrees wide, centred on east, north-east, ...
  static constexpr HeadingMark kMarks[] = {{'-', 1, 0},  {'/', 1, -1}, {'|', 0, -1}, {'\\', -1, -1},
                                           {'-', -1, 0}, {'/', -1, 1}, {'|', 0, 1},  {'\\', 1, 1}};
  // Brings any heading, negative or above 360, into 0..359: -90 becomes 270 and 720 becomes 0.
  const int degrees = ((heading % 360) + 360) % 360;
  // Adding 22 centres each 45-degree sector on its direction: 22 still maps to east, 23 to
  // north-east, and 338 gives index 8, which wraps back to east. A negative row step in kMarks
  // means up, since screen rows grow downward.
  return kMarks[((degrees + 22) / 45) % 8];
}
Color robot_color(int place) { return kRobotColors[place % kMaxRobots]; }

// In the classic 80 by 25 layout, x of 0 units maps to column 2 and 999 units to column 46.
int field_column(const Layout& layout, Point at) {
  std::int64_t x = std::clamp(at.x, std::int64_t{0}, kFieldLimit);
  return layout.field_left + static_cast<int>(x * layout.field_columns / kFieldSubunits);
}

// y is measured down from kFieldLimit so north is up: in the classic layout, y of 0 is row 24 and
// 999 is row 2.
int field_row(const Layout& layout, Point at) {
  std::int64_t y = std::clamp(at.y, std::int64_t{0}, kFieldLimit);
  return layout.field_top + static_cast<int>((kFieldLimit - y) * layout.field_rows / kFieldSubunits);
}

// The layer order decides who wins a shared cell. A burst hides shells and wrecks, a heading mark
// hides a burst, and a living robot hides all of them; the panel lies outside the field.
Frame compose(const Scene& scene, const View& view, const Layout& layout) {
  Frame frame(layout.screen);
  if (!layout.fits) {
    draw_too_small(frame, scene, layout);
    return frame;
  }
  draw_border(frame, layout);
  for (std::size_t place = 0; place < scene.robots.size(); ++place) {
    const SceneRobot& robot = scene.robots[place];
    // Only present, destroyed robots leave a wreck, coloured by their place.
    if (!robot.present || robot.alive) continue;
    frame.at(field_column(layout, robot.at), field_row(layout, robot.at)) = {
        kWreckGlyph, robot_color(static_cast<int>(place))};
  }
  for (const SceneShell& shell : scene.shells) {
    frame.at(field_column(layout, shell.at), field_row(layout, shell.at)) = {
        shell_glyph(shown_power(scene.rules, shell.power)), owner_color(shell.owner, Color::kWhite)};
  }
  for (const SceneBurst& burst : view.bursts)
    draw_burst(frame, layout, burst, blast_radius(scene.rules, burst.power), shown_power(scene.rules, burst.power));
  for (std::size_t place = 0; place < scene.robots.size(); ++place) {
    const SceneRobot& robot = scene.robots[place];
    if (robot.present && robot.alive) draw_heading(frame, layout, robot, robot_color(static_cast<int>(place)));
  }
  for (std::size_t place = 0; place < scene.robots.size(); ++place) {
    const SceneRobot& robot = scene.robots[place];
    if (!robot.present || !robot.alive) continue;
    const int at = static_cast<int>(place);
    // `flashing` lists places; a listed robot is drawn in reverse video.
    bool hit = std::find(view.flashing.begin(), view.flashing.end(), at) != view.flashing.end();
    frame.at(field_column(layout, robot.at), field_row(layout, robot.at)) = {robot_symbol(at),
                                                                             robot_color(at), hit};
  }
  draw_panel(frame, scene, view, layout);
  return frame;
}

Frame compose(const Match& match, const View& view, const Layout& layout) {
  return compose(scene_of(match), view, layout);
}

std::string redraw(const Frame& shown, const Frame& wanted) {
  std::string out;
  // When the sizes differ, the terminal is reset, the cursor sent home and the screen cleared
  // before anything is written.
  const bool whole = shown.size() != wanted.size();
  if (whole) out += "\x1b[0m\x1b[H\x1b[2J";
  int cursor_column = -1;
  int cursor_row = -1;
  Cell style;  // the terminal's colours: plain after a clear, else unknown
  // Without a clear, the terminal's style is unknown, so the first cell written always sets one.
  bool style_known = whole;
  const ScreenSize size = wanted.size();
  for (int row = 1; row <= size.rows; ++row) {
    for (int column = 1; column <= size.columns; ++column) {
      const Cell& cell = wanted.at(column, row);
      // After a clear, only non-blank cells need writing; otherwise a cell equal to the shown one
      // is skipped. `shown` is read only when the sizes agree, so its indices always fit.
      if (whole ? cell == Cell{} : cell == shown.at(column, row)) continue;
      // The terminal moves its cursor one column after each glyph, so a run of changed cells in a
      // row needs a single move.
      if (column != cursor_column || row != cursor_row) move_to(out, column, row);
      if (!style_known || !same_style(cell, style)) {
        set_style(out, cell);
        style = cell;
        style_known = true;
      }
      out += cell.glyph;
      cursor_column = column + 1;
      cursor_row = row;
    }
  }
  // Whatever is written after the frame comes out in plain colours.
  if (style_known && !same_style(style, Cell{}) && !out.empty()) set_style(out, Cell{});
  return out;
}

}  // namespace gearfray::arena
