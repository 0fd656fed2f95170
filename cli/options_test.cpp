/*
 * Tests the shared command-line layer on a sample program built like the real ones: library parse
 * errors must come out in the game's own sentences, every program must go by its front-door
 * command, and a robot named by its file must come out as the robot's name.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace gearfray::cli {
namespace {

// What a command line of a program with the usual kinds of option says
// when it is wrong, in the game's words ("" when it parses).
std::string error_of(std::vector<std::string> line) {
  CLI::App app;
  set_up(app, "league", "league", "A program.", "");
  int games = 20;
  std::uint64_t seed = 0;
  std::string file;
  bool plan = false;
  std::string name;
  app.add_option("--games", games, "games")->check(CLI::Range(1, 100000));
  app.add_option("--seed", seed, "seed");
  int speed = 4;
  app.add_option("--speed", speed, "speed")->check(CLI::IsMember({1, 2, 4}));
  CLI::Option* rate = app.add_option("--rate", file, "results")->type_name("FILE");
  app.add_flag("--plan", plan, "plan")->excludes(rate);
  app.add_option("NAME", name, "the robot");
  // CLI11's vector form of parse takes the words last first, so the line is turned around before
  // it is handed over.
  std::vector<std::string> words(line.rbegin(), line.rend());
  try {
    app.parse(words);
  } catch (const CLI::CallForHelp&) {
    return "help";
  } catch (const CLI::CallForVersion&) {
    return "version";
  } catch (const CLI::ParseError& e) {
    return own_words(e);
  }
  return "";
}

TEST(Options, LibraryErrorsAreSaidInTheGamesWords) {
  struct Case {
    std::vector<std::string> line;
    const char* said;
  } cases[] = {
      {{"--games", "abc"}, "--games takes a whole number from 1 to 100000, not 'abc'"},
      {{"--games", "0"}, "--games takes a whole number from 1 to 100000, not '0'"},
      {{"--seed", "x1"}, "--seed does not take 'x1'"},
      {{"--speed", "3"}, "--speed takes one of 1, 2, 4, not '3'"},
      {{"--rate"}, "--rate needs a value (FILE)"},
      {{"--plan", "--rate", "r.jsonl"}, "--rate and --plan cannot be given together"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--frobnicate=3"}, "unknown option '--frobnicate'"},
      {{"A", "B"}, "too many arguments: 'B' was not expected"},
      // --version and --help are flags: a value is refused, not ignored
      {{"--version=1"}, "--version takes no value"},
      {{"--help=yes"}, "--help takes no value"},
      {{"--version"}, "version"},
      {{"--games", "7", "A"}, ""},
  };
  for (const Case& c : cases) {
    const std::string said = error_of(c.line);
    // The first word of the line names the failing case in the output; a line that parses must
    // give the empty string.
    EXPECT_EQ(said, c.said) << c.line.front();
    // None of the library's own sentences comes through.
    EXPECT_EQ(said.find("The following"), std::string::npos);
    EXPECT_EQ(said.find("Value "), std::string::npos);
  }
}

// A path or a bare program name becomes "gearfray" and the command. A name already starting with
// "gearfray" is kept even when it differs, as "gearfray replay" for arena. With no argv0, the
// program alone decides.
TEST(Options, EveryProgramGoesByItsCommandsName) {
  struct Case {
    const char* program;
    const char* argv0;
    const char* name;
  } cases[] = {
      {"compile", "/usr/libexec/gearfray/compile", "gearfray compile"},
      {"compile", "gearfray compile", "gearfray compile"},
      {"arena", "arena", "gearfray match"},
      {"fast", "./fast", "gearfray match"},
      {"arena", "gearfray replay", "gearfray replay"},
      {"league", nullptr, "gearfray league"},
      {"gearfray", "/usr/games/gearfray", "gearfray"},
  };
  for (const Case& c : cases) EXPECT_EQ(command_name(c.program, c.argv0), c.name) << c.argv0;
}

// One trailing ".rac" or ".rbc", in any case, is cut, and only when a name remains before it.
// ".rac" and "HAWKrac" stay whole, and another extension such as ".RIN" is kept.
TEST(Options, ARobotMayBeNamedByItsFiles) {
  struct Case {
    const char* word;
    const char* robot;
  } cases[] = {
      {"HAWK", "HAWK"},        {"HAWK.rac", "HAWK"}, {"hawk.RAC", "hawk"},
      {"HAWK.RBC", "HAWK"},    {"Hawk.rbc", "Hawk"}, {"HAWK.rac.rac", "HAWK.rac"},
      {".rac", ".rac"},        {"HAWK.RIN", "HAWK.RIN"}, {"HAWKrac", "HAWKrac"},
  };
  for (const Case& c : cases) EXPECT_EQ(robot_argument(c.word), c.robot) << c.word;
}

}  // namespace
}  // namespace gearfray::cli
