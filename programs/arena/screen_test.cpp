/*
 * Checks composing and redrawing against matches built from scripted controllers. Screen tests
 * read a frame back through row_text and the panel helper, or through field_column and field_row
 * for points on the field. Redraw tests feed redraw's output to the test-support Terminal and
 * compare its rows with the frame's, so the escapes are checked by their effect. The shared
 * entrants cover a running robot, a faulted one and one that never loaded.
 */
#include "programs/arena/screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <regex>
#include <tuple>

#include "programs/arena/test_support.h"

namespace gearfray::arena {
namespace {

using testing_support::ScriptedRobot;
using testing_support::Terminal;

// A controller that never moves and always reports a fault, with a message long enough to wrap
// over both reason rows.
class Faulty : public RobotController {
 public:
  void tick(RobotBody&) override {}
  ProgramState state() const override { return ProgramState::kFaulted; }
  std::string fault() const override {
    return "array index 12 is outside 0..9 in aim (TANK.RBC line 14)";
  }
};

// A robot that stands still and has printed what it was given.
class Printer : public RobotController {
 public:
  explicit Printer(std::vector<PrintedValue> log) : log_(std::move(log)) {}
  void tick(RobotBody&) override {}
  ProgramState state() const override { return ProgramState::kRunning; }
  std::vector<PrintedValue> log() const override { return log_; }

 private:
  std::vector<PrintedValue> log_;
};

// A controller whose script does nothing each tick, so the robot stays where it starts.
std::unique_ptr<RobotController> sitter() { return std::make_unique<ScriptedRobot>([](RobotBody&) {}); }

// Places 0, 1 and 2: running, faulted, and absent with no controller and only a reason.
std::vector<Entrant> three_robots() {
  std::vector<Entrant> entrants;
  entrants.push_back({"ALPHA", sitter(), {}});
  entrants.push_back({"TANK", std::make_unique<Faulty>(), {}});
  entrants.push_back({"GHOST", nullptr, "no compiled robot GHOST.rac"});
  return entrants;
}

// Drops trailing blanks. On an all-blank row, find_last_not_of gives npos, npos + 1 wraps to 0,
// and the whole text is erased.
std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The 80 by 25 layout for three robots that most panel tests use.
const Layout kClassic = layout_for({80, 25}, 3);

// The row from the panel column on, so panel text is compared without the field.
std::string panel(const Frame& frame, const Layout& layout, int row) {
  return trimmed(frame.row_text(row).substr(static_cast<std::size_t>(layout.panel_column - 1)));
}

// x of 0 maps to the left field column and y of 0 to the bottom row; 999 units map to the right
// and top; 500 units map to the middle.
TEST(Screen, FieldCellsNorthUp) {
  EXPECT_EQ(field_column(kClassic, at_units(0, 0)), 2);
  EXPECT_EQ(field_row(kClassic, at_units(0, 0)), 24);
  EXPECT_EQ(field_column(kClassic, at_units(999, 999)), 46);
  EXPECT_EQ(field_row(kClassic, at_units(999, 999)), 2);
  EXPECT_EQ(field_column(kClassic, at_units(500, 500)), 24);
  EXPECT_EQ(field_row(kClassic, at_units(500, 500)), 13);
}

TEST(Screen, ThePanelShowsEveryRobotTheMatchAndTheSeed) {
  Match match(three_robots(), 8);
  match.world().robot(0).damage = 23;
  View view;
  view.title = "Match 3 of 10";
  view.seed = 987654321;
  view.ticks_per_frame = 4;
  Frame frame = compose(match, view, kClassic);
  auto row = [&](int r) { return panel(frame, kClassic, r); };
  // Robot blocks are four rows apart: ALPHA from row 4, TANK from 8, GHOST from 12. TANK's fault
  // text wraps onto rows 10 and 11, and GHOST's reason is on row 14.
  EXPECT_EQ(row(1), "Match 3 of 10");
  EXPECT_EQ(row(2), "Seed 987654321");
  EXPECT_EQ(row(3), "Tick 0  speed x4");
  EXPECT_EQ(row(4), "1 ALPHA    damage 23");
  EXPECT_EQ(row(5), "  running");
  EXPECT_EQ(row(8), "2 TANK     damage 0");
  EXPECT_EQ(row(9), "  program fault:");
  EXPECT_EQ(row(10), "  array index 12 is outside 0..9");
  EXPECT_EQ(row(11), "  in aim (TANK.RBC line 14)");
  EXPECT_EQ(row(12), "3 GHOST");
  EXPECT_EQ(row(13), "  not loaded");
  EXPECT_EQ(row(14), "  no compiled robot GHOST.rac");
  EXPECT_EQ(row(25), "q quit  space pause  +/- speed");
  // The symbol cell in the panel takes the robot's colour.
  EXPECT_EQ(frame.at(kClassic.panel_column, 4).color, robot_color(0));

  // Each entrant's body on the field is found through field_index, and its cell must show the
  // place symbol.
  const Body& alpha = match.world().robot(match.field_index(0));
  EXPECT_EQ(frame.at(field_column(kClassic, alpha.at), field_row(kClassic, alpha.at)).glyph, '1');
  const Body& tank = match.world().robot(match.field_index(1));
  EXPECT_EQ(frame.at(field_column(kClassic, tank.at), field_row(kClassic, tank.at)).glyph, '2');
}

// While the match plays, a robot's last printed value shows below its
// state; a faulted robot's reason keeps its place, and at the end the
// statistics take those rows.
TEST(Screen, ThePanelShowsTheLastValueEachRobotPrinted) {
  std::vector<Entrant> entrants;
  // The second value is the smallest int, written as an expression since 2147483648 does not fit
  // an int; only this last entry, at tick 12, should show.
  entrants.push_back({"TALKER", std::make_unique<Printer>(std::vector<PrintedValue>{{0, 7}, {12, -2147483647 - 1}}), {}});
  entrants.push_back({"QUIET", std::make_unique<Printer>(std::vector<PrintedValue>{}), {}});
  Match match(std::move(entrants), 8);
  Frame frame = compose(match, View{}, layout_for({80, 25}, 2));
  const Layout layout = layout_for({80, 25}, 2);
  EXPECT_EQ(panel(frame, layout, 5), "  running");
  EXPECT_EQ(panel(frame, layout, 6), "  printed -2147483648 (tick 12)");
  // Row 10 is QUIET's line below its state: a robot that printed nothing leaves the row empty.
  EXPECT_EQ(panel(frame, layout, 10), "");
  View over;
  over.phase = Phase::kOver;
  Frame last = compose(match, over, layout);
  // At the end the statistics replace the printed value on row 6; rfind at 0 checks only the
  // prefix.
  EXPECT_EQ(panel(last, layout, 6).rfind("  fired 0", 0), 0u) << panel(last, layout, 6);
}

// The border is whole and the panel's last lines are there, at the
// classic size, at 80 by 24 with five robots and on a large terminal.
TEST(Screen, EverythingShowsAtEverySizeThatFits) {
  for (ScreenSize size : {ScreenSize{80, 25}, ScreenSize{80, 24}, ScreenSize{120, 40}}) {
    std::vector<Entrant> entrants;
    for (int i = 0; i < kMaxRobots; ++i) entrants.push_back({"R" + std::to_string(i), sitter(), {}});
    Match match(std::move(entrants), 8);
    const Layout layout = layout_for(size, kMaxRobots);
    ASSERT_TRUE(layout.fits);
    Frame frame = compose(match, View{}, layout);
    // The border lies one cell outside the field, as draw_border draws it.
    const int left = layout.field_left - 1, right = layout.field_left + layout.field_columns;
    const int top = layout.field_top - 1, bottom = layout.field_top + layout.field_rows;
    for (int column = left; column <= right; ++column) {
      char edge = column == left || column == right ? '+' : '-';
      EXPECT_EQ(frame.at(column, top).glyph, edge) << size.columns << "x" << size.rows << " " << column;
      EXPECT_EQ(frame.at(column, bottom).glyph, edge) << size.columns << "x" << size.rows << " " << column;
    }
    for (int row = top + 1; row < bottom; ++row) {
      EXPECT_EQ(frame.at(left, row).glyph, '|') << row;
      EXPECT_EQ(frame.at(right, row).glyph, '|') << row;
    }
    EXPECT_EQ(panel(frame, layout, size.rows), "q quit  space pause  +/- speed");
    // Row 20 is the fifth robot's name line, 4 + 4 × 4; "R4" is padded to eight columns before "
    // damage 0".
    EXPECT_EQ(panel(frame, layout, 4 + 4 * (kMaxRobots - 1)), "5 R4       damage 0");
    for (int place = 0; place < kMaxRobots; ++place) {
      const Body* body = match.body(place);
      EXPECT_EQ(frame.at(field_column(layout, body->at), field_row(layout, body->at)).glyph,
                robot_symbol(place));
    }
  }
}

TEST(Screen, ATooSmallScreenSaysWhatItNeeds) {
  Match match(three_robots(), 8);
  // A 40 by 10 screen does not fit three robots, so the frame holds only the notice.
  const Layout layout = layout_for({40, 10}, 3);
  Frame frame = compose(match, View{}, layout);
  std::string shown;
  // Rows are joined with a blank so the wrapped notice reads as one sentence.
  for (int row = 1; row <= 10; ++row) shown += trimmed(frame.row_text(row)) + " ";
  EXPECT_NE(shown.find("The arena needs a terminal of at least 63 columns by 16 lines. This one is 40 by "
                       "10. The match is paused"),
            std::string::npos)
      << shown;
}

TEST(Screen, NamesThatCouldReprogramTheTerminalShowEachOddByteAsAQuestionMark) {
  std::vector<Entrant> entrants;
  // A clear-screen escape followed by a bell byte.
  entrants.push_back({"\x1b[2J\x07", sitter(), {}});
  // Two bytes of a UTF-8 character, a T and the DEL byte; all but the T lie outside ' '..'~'.
  entrants.push_back({"\xc3\xa9T\x7f", nullptr, "no compiled robot \xc3\xa9T\x7f.rac"});
  Match match(std::move(entrants), 8);
  const Layout layout = layout_for({80, 25}, 2);
  Frame frame = compose(match, View{}, layout);
  // ESC and BEL show as '?', while the printable "[2J" stays.
  EXPECT_EQ(panel(frame, layout, 4), "1 ?[2J?    damage 0");
  EXPECT_EQ(panel(frame, layout, 8), "2 ??T?");
  EXPECT_EQ(panel(frame, layout, 10), "  no compiled robot ??T?.rac");
  // What goes to the terminal holds no escape but the redraw's own.
  std::string out = redraw(Frame{}, frame);
  // Every byte sent is printable or the ESC that starts one of redraw's own sequences.
  for (char c : out) EXPECT_TRUE(c == '\x1b' || (c >= 0x20 && c < 0x7f)) << int(c);
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);
}

TEST(Screen, ShellsBurstsOverTheirBlastWrecksAndFlashes) {
  Match match(three_robots(), 8);
  World& world = match.world();
  ASSERT_TRUE(world.fire(0, 0, kMaxFireRange));
  // Three ticks leave the fired shell in flight for the glyph check.
  for (int tick = 0; tick < 3; ++tick) world.advance();
  world.robot(1).alive = false;  // a wreck
  View view;
  // The second burst lies off the field at x = -50; draw_burst skips it, so no star of its own can
  // fail the distance check below.
  view.bursts = {{at_units(300, 500), 0, 2}, {at_units(-50, 500), 0, 2}};
  view.flashing = {0};
  // The 200 by 60 layout has cells small enough for one blast to cover several.
  const Layout large = layout_for({200, 60}, 3);
  Frame frame = compose(match, view, large);
  auto at = [&](Point p) { return frame.at(field_column(large, p), field_row(large, p)); };
  const Shell& shell = world.shells()[0];
  EXPECT_EQ(at(shell.at).glyph, shell_glyph(2)) << "the two-value fire's shell is of power 2";
  // The blast: its own cell (marked by its power), and cells out to its
  // radius, none further.
  EXPECT_EQ(at(at_units(300, 500)).glyph, burst_centre_glyph(2));
  int within = 0;
  for (int row = 1; row <= 60; ++row) {
    // Only columns left of the panel are scanned.
    for (int column = 1; column < large.panel_column - 1; ++column) {
      if (frame.at(column, row).glyph != kBurstGlyph) continue;
      ++within;
      // The cell's centre, in units.
      double x = (column - large.field_left + 0.5) * kFieldSize / large.field_columns;
      double y = kFieldSize - (row - large.field_top + 0.5) * kFieldSize / large.field_rows;
      // One unit of slack covers the rounding of cell centres to subunits.
      EXPECT_LE(std::hypot(x - 300, y - 500), kBlastFarRadius + 1) << column << "," << row;
    }
  }
  EXPECT_GE(within, 9) << "a burst covers more than its own cell on a large field";
  EXPECT_EQ(at(at_units(300 + kBlastFarRadius / 2, 500)).glyph, kBurstGlyph);
  EXPECT_EQ(at(at_units(300, 500 - kBlastFarRadius / 2)).glyph, kBurstGlyph);
  // A point twice the radius away is outside the blast.
  EXPECT_NE(at(at_units(300 + 2 * kBlastFarRadius, 500)).glyph, kBurstGlyph);

  EXPECT_EQ(at(world.robot(1).at).glyph, kWreckGlyph);
  EXPECT_EQ(at(world.robot(1).at).color, robot_color(1));
  EXPECT_EQ(at(world.robot(0).at).glyph, '1');
  EXPECT_TRUE(at(world.robot(0).at).reverse) << "a robot just hit flashes";
  view.flashing.clear();
  // Without the flashing entry the same robot is drawn without reverse video.
  EXPECT_FALSE(compose(match, view, large).at(field_column(large, world.robot(0).at),
                                              field_row(large, world.robot(0).at)).reverse);
}

TEST(Screen, TheEndShowsTheOutcomeScoresAndStatistics) {
  std::vector<Entrant> entrants;
  entrants.push_back({"ALPHA", sitter(), {}});
  entrants.push_back({"TANK", std::make_unique<Faulty>(), {}});
  Match match(std::move(entrants), 8);
  World& world = match.world();
  // A range of 0 lands the shell on the firer.
  ASSERT_TRUE(world.fire(0, 0, 0));  // on its own head
  world.advance();
  world.robot(1).damage = kMaxDamage;
  world.advance();
  View view;
  view.phase = Phase::kOver;
  view.outcome = "ALPHA wins at tick 2";
  Frame frame = compose(match, view, kClassic);
  auto row = [&](int r) { return panel(frame, kClassic, r); };
  EXPECT_EQ(row(3), "ALPHA wins at tick 2");
  EXPECT_EQ(row(4), "1 ALPHA    damage 10  score 2");  // one robot outlived
  EXPECT_EQ(row(6), "  fired 1  hits 0  dealt 0");
  EXPECT_EQ(row(7), "  taken 10  kills 0  ticks 2");
  // TANK at kMaxDamage is destroyed by the first advance, and its statistics take rows 10 and 11
  // below its state line.
  EXPECT_EQ(row(8), "2 TANK     damage 100  score 0");
  EXPECT_EQ(row(9), "  destroyed at tick 1");
  EXPECT_EQ(row(11), "  taken 0  kills 0  ticks 1");
}

// What a robot fired is in its colour, marked by power; a robot shows the
// way it heads by a mark beside it, in its colour; shells and bursts of no
// known robot keep the colours they always had.
TEST(Screen, ShellsAndBurstsInTheFirersColourMarkedByPowerAndEveryRobotsHeading) {
  Scene scene;
  // The glyphs expected below need each power shown as given, so the rules must not be
  // kRulesEditionSecond, where shown_power makes every power 1.
  scene.rules = kRulesEdition;  // the second edition's one shell has no mark of power
  SceneRobot robot;
  robot.name = "R";
  robot.present = true;
  robot.alive = true;
  robot.at = at_units(500, 500);
  robot.heading = 90;
  scene.robots = {robot, robot};
  scene.robots[1].at = at_units(100, 900);
  scene.robots[1].heading = 225;
  // Each shell is a point, an owner and a power; owner -1 belongs to no known robot.
  scene.shells = {{at_units(200, 200), 1, 2}, {at_units(800, 200), -1, 1}, {at_units(600, 100), 0, 3}};
  View view;
  view.bursts = {{at_units(200, 600), 1, 3}, {at_units(800, 700), -1, 1}};
  const Layout large = layout_for({200, 60}, 2);
  const Frame frame = compose(scene, view, large);
  auto at = [&](Point p, int columns = 0, int rows = 0) {
    return frame.at(field_column(large, p) + columns, field_row(large, p) + rows);
  };
  EXPECT_EQ(at(at_units(200, 200)), (Cell{'o', robot_color(1)}));
  EXPECT_EQ(at(at_units(800, 200)), (Cell{'.', Color::kWhite}));
  EXPECT_EQ(at(at_units(600, 100)), (Cell{'O', robot_color(0)}));
  EXPECT_EQ(at(at_units(200, 600)), (Cell{'@', robot_color(1)}));
  EXPECT_EQ(at(at_units(200 + kBlastFarRadius / 2, 600)), (Cell{kBurstGlyph, robot_color(1)}));
  // A power-1 burst's centre glyph is kBurstGlyph itself, so its own cell matches its blast; with
  // no known owner it is red.
  EXPECT_EQ(at(at_units(800, 700)), (Cell{kBurstGlyph, Color::kRed}));
  EXPECT_EQ(at(at_units(800 + blast_radius(kRulesEdition, 1) / 2, 700)), (Cell{kBurstGlyph, Color::kRed}));
  // North: the mark above; south-west: below and to the left.
  EXPECT_EQ(at(robot.at), (Cell{'1', robot_color(0)}));
  EXPECT_EQ(at(robot.at, 0, -1), (Cell{'|', robot_color(0)}));
  // 225 degrees gives (225 + 22) / 45 = 5, the mark below and to the left.
  EXPECT_EQ(at(scene.robots[1].at, -1, 1), (Cell{'/', robot_color(1)}));

  struct Case {
    int heading;
    HeadingMark mark;
  } cases[] = {{0, {'-', 1, 0}},    {22, {'-', 1, 0}},    {23, {'/', 1, -1}}, {90, {'|', 0, -1}},
               {135, {'\\', -1, -1}}, {180, {'-', -1, 0}}, {270, {'|', 0, 1}},  {315, {'\\', 1, 1}},
               {337, {'\\', 1, 1}}, {338, {'-', 1, 0}},   {-90, {'|', 0, 1}},  {720, {'-', 1, 0}}};
  // The cases probe each side of the sector edges, 22 and 23, 337 and 338, and headings outside
  // 0..359 such as -90 and 720.
  for (const Case& c : cases) {
    const HeadingMark mark = heading_mark(c.heading);
    EXPECT_EQ(std::tuple(mark.glyph, mark.columns, mark.rows), std::tuple(c.mark.glyph, c.mark.columns, c.mark.rows))
        << c.heading;
  }
}

// A match set's running totals: before the match while it plays; at the
// end with the match's score added (the damage is in "taken" below). Totals
// that do not match the robots show nowhere.
TEST(Screen, AMatchSetsRunningTotalsStandInThePanel) {
  std::vector<Entrant> entrants;
  entrants.push_back({"ALPHA", sitter(), {}});
  entrants.push_back({"TANK", std::make_unique<Faulty>(), {}});
  // The second edition's score: a point for the robot outlived.
  Match match(std::move(entrants), 8, kTickLimit, kRulesEditionSecond);
  // TANK is destroyed by the advance, so ALPHA has outlived one robot.
  match.world().robot(1).damage = kMaxDamage;
  match.world().advance();
  View view;
  view.totals = {12, 300};
  // Each call composes afresh, so changes to `view` between calls take effect.
  auto row = [&](int r) { return panel(compose(match, view, kClassic), kClassic, r); };
  EXPECT_EQ(row(4), "1 ALPHA    damage 0  total 12");
  EXPECT_EQ(row(8), "2 TANK     damage 100  total 300");
  view.phase = Phase::kOver;
  // 12 plus ALPHA's one point; TANK outlived nobody and stays at 300.
  EXPECT_EQ(row(4), "1 ALPHA    score 1  total 13");
  EXPECT_EQ(row(8), "2 TANK     score 0  total 300");
  // Three totals for two robots are ignored, and the line falls back to damage and score.
  view.totals = {1, 2, 3};
  EXPECT_EQ(row(4), "1 ALPHA    damage 0  score 1");
}

TEST(Redraw, OnlyChangedCellsAreSent) {
  Match match(three_robots(), 8);
  // A frame of blank cells, as a freshly cleared terminal shows.
  Frame blank;
  Frame first = compose(match, View{}, kClassic);
  Terminal terminal;
  std::string full = redraw(blank, first);
  terminal.feed(full);
  for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(terminal.row(row), first.row_text(row)) << row;

  // Identical frames give empty output.
  EXPECT_EQ(redraw(first, first), "");

  // Robot 0 drives for 30 ticks; with the new position, tick and damage only a few cells change,
  // so the update stays small.
  match.world().drive(0, 90, 100);
  for (int tick = 0; tick < 30; ++tick) match.world().advance();
  match.world().robot(0).damage = 7;
  Frame second = compose(match, View{}, kClassic);
  std::string update = redraw(first, second);
  EXPECT_LT(update.size(), 120u) << "a moved robot, a new tick and damage figure";
  terminal.feed(update);
  for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(terminal.row(row), second.row_text(row)) << row;
}

TEST(Redraw, AFrameOfAnotherSizeIsSentWholeOnACleanScreen) {
  Match match(three_robots(), 8);
  Frame first = compose(match, View{}, kClassic);
  Terminal terminal;
  terminal.feed(redraw(Frame{}, first));
  const Layout larger = layout_for({100, 30}, 3);
  // The terminal is resized before the output is fed, as a real terminal would be.
  terminal.resize(larger.screen);
  Frame second = compose(match, View{}, larger);
  std::string out = redraw(first, second);
  // The output must open with reset, home and clear.
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u) << "cleared first";
  terminal.feed(out);
  for (int row = 1; row <= 30; ++row) EXPECT_EQ(terminal.row(row), second.row_text(row)) << row;
}

TEST(Redraw, ColoursAndReverseAreSetOnlyWhenTheyChange) {
  Frame blank;
  Frame frame;
  frame.put(10, 3, "abc", Color::kCyan);
  // One move to row 3 column 10, one style for the three cyan letters, and a closing reset since
  // the last style was not plain.
  EXPECT_EQ(redraw(blank, frame), "\x1b[3;10H\x1b[0;1;36mabc\x1b[0m");
  Frame flash = frame;
  flash.at(11, 3).reverse = true;
  // Only the changed 'b' is sent, with reverse (;7) added to its colour.
  EXPECT_EQ(redraw(frame, flash), "\x1b[3;11H\x1b[0;1;36;7mb\x1b[0m");
}

TEST(Screen, EachPowersBurstIsDrawnOverItsOwnBlast) {
  const Layout large = layout_for({200, 60}, 3);
  // Where power `power`'s burst reaches, in the edition `rules`.
  auto drawn = [&](int rules, int power, int off) {
    Match match(three_robots(), 8, kTickLimit, rules);
    View view;
    view.bursts = {{at_units(500, 300), 0, power}};
    const Frame frame = compose(match, view, large);
    const Point p = at_units(500 + off, 300);
    return frame.at(field_column(large, p), field_row(large, p)).glyph == kBurstGlyph;
  };
  for (int power = kMinFirePower; power <= kMaxFirePower; ++power) {
    const int radius = rules::shell_power(power).far_radius;
    EXPECT_EQ(blast_radius(kRulesEdition, power), radius);
    // Three quarters of the radius in must be covered and twelve units beyond it must not, which
    // leaves slack for cell rounding.
    EXPECT_TRUE(drawn(kRulesEdition, power, radius * 3 / 4)) << power;
    EXPECT_FALSE(drawn(kRulesEdition, power, radius + 12)) << power;
  }
  // The second edition has one shell, whatever a replay says its power was.
  EXPECT_EQ(blast_radius(kRulesEditionSecond, 3), kBlastFarRadius);
  EXPECT_EQ(blast_radius(kRulesEditionSecond, 1), kBlastFarRadius);
  // In the second edition a power-3 burst still covers only kBlastFarRadius.
  EXPECT_FALSE(drawn(kRulesEditionSecond, 3, kBlastFarRadius + 12));
  EXPECT_TRUE(drawn(kRulesEditionSecond, 1, kBlastFarRadius * 3 / 4));
}

// NO_COLOR set to anything but the empty text turns the colours off; the
// screen keeps every character, so the robots stay told apart by their
// numbers.
TEST(Redraw, NoColorTurnsTheColoursOffAndKeepsTheCharacters) {
  Match match(three_robots(), 8);
  View view;
  view.bursts.push_back({at_units(500, 500), 0, 2});
  const Frame frame = compose(match, view, kClassic);
  const char* set = std::getenv("NO_COLOR");
  // The variable is saved so it can be restored after the cases.
  const std::optional<std::string> saved = set ? std::optional<std::string>(set) : std::nullopt;
  struct Case {
    const char* no_color;  // null: not set
    bool coloured;
  } cases[] = {{nullptr, true}, {"", true}, {"1", false}, {"no", false}};
  // Matches an escape that ends in a foreground colour code, 30 to 37.
  const std::regex colour_escape("\x1b\\[[0-9;]*;3[0-7]m");
  for (const Case& c : cases) {
    if (c.no_color != nullptr)
      setenv("NO_COLOR", c.no_color, 1);
    else
      unsetenv("NO_COLOR");
    const std::string out = redraw(Frame{}, frame);
    EXPECT_EQ(std::regex_search(out, colour_escape), c.coloured)
        << (c.no_color ? c.no_color : "(not set)");
    Terminal terminal;
    terminal.feed(out);
    // With colour on or off, the glyphs still match the frame row for row.
    for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(terminal.row(row), frame.row_text(row));
  }
  // Puts NO_COLOR back as it was, so later tests see the same environment.
  if (saved)
    setenv("NO_COLOR", saved->c_str(), 1);
  else
    unsetenv("NO_COLOR");
}

}  // namespace
}  // namespace gearfray::arena
