/*
 * Tests the screen with a match of three entrants: an idle scripted robot, one whose program
 * reports a fault, and one that failed to load. Panel rows are read back as trimmed text from the
 * panel column on, and the field mapping is checked at its corners and middle. Other tests check
 * that control and UTF-8 bytes in names show as '?', and that destroyed robots, bursts and final
 * scores appear. Redraw output is replayed through a Terminal to check it reproduces each frame,
 * sends nothing for an unchanged frame and follows NO_COLOR.
 */
#include "tools/arena/screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>

#include "tools/arena/test_support.h"

namespace gearfray::arena {
namespace {

using testing_support::ScriptedRobot;
using testing_support::Terminal;

class Faulty : public RobotController {
 public:
  void tick(RobotBody&) override {}
  ProgramState state() const override { return ProgramState::kFaulted; }
  std::string fault() const override {
    // Long enough to wrap over both reason rows and lose its tail.
    return "array index 12 is outside 0..9 in aim (TANK.RBC line 14)";
  }
};

std::vector<Entrant> three_robots() {
  std::vector<Entrant> entrants;
  entrants.push_back({"ALPHA", std::make_unique<ScriptedRobot>([](RobotBody&) {}), {}});
  entrants.push_back({"TANK", std::make_unique<Faulty>(), {}});
  // No controller and a load problem: not present on the field, and the problem shows as its
  // reason.
  entrants.push_back({"GHOST", nullptr, "no compiled robot GHOST.rac"});
  return entrants;
}

std::string trimmed(std::string text) {
  // An all-blank row gives npos, and npos + 1 wraps to 0, so everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(Screen, FieldCellsNorthUp) {
  // Origin at the bottom-left field cell, the far corner at the top-right.
  EXPECT_EQ(field_column(at_units(0, 0)), 2);
  EXPECT_EQ(field_row(at_units(0, 0)), 24);
  EXPECT_EQ(field_column(at_units(999, 999)), 47);
  EXPECT_EQ(field_row(at_units(999, 999)), 2);
  EXPECT_EQ(field_column(at_units(500, 500)), 25);
  EXPECT_EQ(field_row(at_units(500, 500)), 13);
}

TEST(Screen, ThePanelShowsEveryRobotTheMatchAndTheSeed) {
  Match match(three_robots(), 8);
  match.world().robot(0).damage = 23;
  View view;
  view.title = "Match 3 of 10";
  view.seed = 987654321;
  view.ticks_per_frame = 4;
  Frame frame = compose(match, view);
  // The panel column is counted from 1; substr counts from 0.
  auto panel = [&](int row) { return trimmed(frame.row_text(row).substr(kPanelColumn - 1)); };
  EXPECT_EQ(panel(1), "Match 3 of 10");
  EXPECT_EQ(panel(2), "Seed 987654321");
  EXPECT_EQ(panel(3), "Tick 0  speed x4");
  // The name is padded to 8 characters before " damage", hence the four blanks.
  EXPECT_EQ(panel(5), "1 ALPHA    damage 23");
  EXPECT_EQ(panel(6), "  running");
  EXPECT_EQ(panel(9), "2 TANK     damage 0");
  EXPECT_EQ(panel(10), "  program fault:");
  EXPECT_EQ(panel(11), "  array index 12 is outside");
  // The wrapped fault's second line; "14)" falls past the two-row limit.
  EXPECT_EQ(panel(12), "  0..9 in aim (TANK.RBC line");
  // No body, so no damage figure.
  EXPECT_EQ(panel(13), "3 GHOST");
  EXPECT_EQ(panel(14), "  not loaded");
  EXPECT_EQ(panel(15), "  no compiled robot GHOST.rac");
  EXPECT_EQ(panel(25), "q quit  space pause  +/- speed");
  EXPECT_EQ(frame.at(kPanelColumn, 5).color, robot_color(0));

  const Body& alpha = match.world().robot(match.field_index(0));
  EXPECT_EQ(frame.at(field_column(alpha.at), field_row(alpha.at)).glyph, '1');
  const Body& tank = match.world().robot(match.field_index(1));
  EXPECT_EQ(frame.at(field_column(tank.at), field_row(tank.at)).glyph, '2');
  // Top-left and bottom-right corners of the border.
  EXPECT_EQ(frame.at(1, 1).glyph, '+');
  EXPECT_EQ(frame.at(48, 25).glyph, '+');
  EXPECT_EQ(frame.at(1, 13).glyph, '|');
}

TEST(Screen, NamesThatCouldReprogramTheTerminalShowEachOddByteAsAQuestionMark) {
  std::vector<Entrant> entrants;
  entrants.push_back({"\x1b[2J\x07", std::make_unique<ScriptedRobot>([](RobotBody&) {}), {}});
  entrants.push_back({"\xc3\xa9T\x7f", nullptr, "no compiled robot \xc3\xa9T\x7f.rac"});
  Match match(std::move(entrants), 8);
  Frame frame = compose(match, View{});
  auto panel = [&](int row) { return trimmed(frame.row_text(row).substr(kPanelColumn - 1)); };
  // The escape byte and the bell each become '?', leaving the printable "[2J" between them.
  EXPECT_EQ(panel(5), "1 ?[2J?    damage 0");
  // Both bytes of the UTF-8 character and the DEL byte are shown as '?'.
  EXPECT_EQ(panel(9), "2 ??T?");
  EXPECT_EQ(panel(11), "  no compiled robot ??T?.rac");
  // What goes to the terminal holds no escape but the redraw's own.
  std::string out = redraw(Frame{}, frame);
  // The only escape bytes allowed are the ones redraw writes itself.
  for (char c : out) EXPECT_TRUE(c == '\x1b' || (c >= 0x20 && c < 0x7f)) << int(c);
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);
}

TEST(Screen, ShellsBurstsDestroyedRobotsAndTheEnd) {
  Match match(three_robots(), 8);
  World& world = match.world();
  // Full damage, so this robot is destroyed on the first advance, at tick 0.
  world.robot(1).damage = kMaxDamage;
  ASSERT_TRUE(world.fire(0, 0, kMaxFireRange));
  for (int tick = 0; tick < 3; ++tick) world.advance();
  View view;
  view.phase = Phase::kOver;
  // The second burst lies off the field and must be skipped.
  view.bursts = {at_units(100, 900), at_units(-50, 500)};
  Frame frame = compose(match, view);
  const Shell& shell = world.shells()[0];
  EXPECT_EQ(frame.at(field_column(shell.at), field_row(shell.at)).glyph, '.');
  EXPECT_EQ(frame.at(field_column(at_units(100, 900)), field_row(at_units(100, 900))).glyph, '*');
  // A destroyed robot's cell stays blank.
  EXPECT_EQ(frame.at(field_column(world.robot(1).at), field_row(world.robot(1).at)).glyph, ' ');
  auto panel = [&](int row) { return trimmed(frame.row_text(row).substr(kPanelColumn - 1)); };
  EXPECT_EQ(panel(3), "Over at tick 3");
  EXPECT_EQ(panel(5), "1 ALPHA    damage 0  score 1");
  EXPECT_EQ(panel(9), "2 TANK     damage 100  score 0");
  EXPECT_EQ(panel(10), "  destroyed at tick 0");
}

TEST(Redraw, OnlyChangedCellsAreSent) {
  Match match(three_robots(), 8);
  Frame blank;
  Frame first = compose(match, View{});
  Terminal terminal;
  std::string full = redraw(blank, first);
  terminal.feed(full);
  // A full redraw from a blank frame must reproduce every row on the emulated terminal.
  for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(terminal.row(row), first.row_text(row)) << row;

  // Identical frames send nothing.
  EXPECT_EQ(redraw(first, first), "");

  match.world().drive(0, 90, 100);
  for (int tick = 0; tick < 30; ++tick) match.world().advance();
  match.world().robot(0).damage = 7;
  Frame second = compose(match, View{});
  std::string update = redraw(first, second);
  // An upper bound on the bytes sent once a robot has moved and its tick and damage have changed.
  EXPECT_LT(update.size(), 120u) << "a moved robot, a new tick and damage figure";
  terminal.feed(update);
  for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(terminal.row(row), second.row_text(row)) << row;
}

TEST(Redraw, ColoursAreSetOnlyWhenTheyChange) {
  Frame blank;
  Frame frame;
  frame.put(10, 3, "abc", Color::kCyan);
  std::string out = redraw(blank, frame);
  // Move to row 3, column 10, set cyan once, write three glyphs as the cursor advances, then reset
  // because the last colour was not plain.
  EXPECT_EQ(out, "\x1b[3;10H\x1b[0;1;36mabc\x1b[0m");
}

// NO_COLOR set to anything but the empty text turns the colours off; the
// screen keeps every character, so the robots stay told apart by their
// numbers.
TEST(Redraw, NoColorTurnsTheColoursOffAndKeepsTheCharacters) {
  Match match(three_robots(), 8);
  View view;
  view.bursts.push_back(at_units(500, 500));
  const Frame frame = compose(match, view);
  // The caller's NO_COLOR is saved and restored afterwards.
  const char* set = std::getenv("NO_COLOR");
  const std::optional<std::string> saved = set ? std::optional<std::string>(set) : std::nullopt;
  struct Case {
    const char* no_color;  // null: not set
    bool coloured;
  } cases[] = {{nullptr, true}, {"", true}, {"1", false}, {"no", false}};
  // Matches only a colour escape ending in a foreground 30 to 37; the plain reset "\x1b[0m" does
  // not match.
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
    // The characters are the same whether or not colour is used.
    for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(terminal.row(row), frame.row_text(row));
  }
  if (saved)
    setenv("NO_COLOR", saved->c_str(), 1);
  else
    unsetenv("NO_COLOR");
}

}  // namespace
}  // namespace gearfray::arena
