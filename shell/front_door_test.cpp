/*
 * Feeds whole command lines to front_door and compares the resulting action's kind, program, shown
 * name, arguments, and exact help and error texts; no program is started.
 */
#include "shell/front_door.h"

#include <gtest/gtest.h>

#include "cli/options.h"

namespace gearfray {
namespace {

using Kind = FrontDoorAction::Kind;
using Words = std::vector<std::string>;

// No words at all gives the default action kind, the game itself.
TEST(FrontDoor, NoArgumentsIsTheGame) { EXPECT_EQ(front_door({}).kind, Kind::kPlay); }

TEST(FrontDoor, ACommandRunsItsProgramWithTheRestOfTheLine) {
  struct Case {
    Words line;
    const char* program;
    const char* shown;
    Words arguments;
  } cases[] = {
      {{"compile", "TANK"}, "compile", "gearfray compile", {"TANK"}},
      {{"match", "A", "B"}, "arena", "gearfray match", {"A", "B"}},
      {{"match", "A", "--fast", "B"}, "fast", "gearfray match", {"A", "--fast", "B"}},
      // after "--" it is a robot's name, and the match is on the screen
      {{"match", "--", "--fast", "B"}, "arena", "gearfray match", {"--", "--fast", "B"}},
      {{"debug", "TANK", "--help"}, "debug", "gearfray debug", {"TANK", "--help"}},
      {{"edit", "--", "-x.RBC"}, "edit", "gearfray edit", {"--", "-x.RBC"}},
      {{"compile"}, "compile", "gearfray compile", {}},
      // options after the command are the command's own
      {{"compile", "--version"}, "compile", "gearfray compile", {"--version"}},
      {{"help", "match"}, "arena", "gearfray match", {"--help"}},
      {{"help", "edit"}, "edit", "gearfray edit", {"--help"}},
      // a replay plays on the arena's screen, which knows it by its name
      {{"replay", "replays/1.gfr"}, "arena", "gearfray replay", {"replays/1.gfr"}},
      {{"replay"}, "arena", "gearfray replay", {}},
      {{"replay", "--help"}, "arena", "gearfray replay", {"--help"}},
      {{"help", "replay"}, "arena", "gearfray replay", {"--help"}},
      {{"replay", "--", "-h"}, "arena", "gearfray replay", {"--", "-h"}},
  };
  // Each case lists the program after any option swap, and the arguments exactly as passed on,
  // "--" included.
  for (const Case& c : cases) {
    const FrontDoorAction action = front_door(c.line);
    // ASSERT ends the case here, so a wrong kind is not followed by comparisons of empty program
    // fields.
    ASSERT_EQ(action.kind, Kind::kRun) << c.line[0];
    EXPECT_EQ(action.program, c.program) << c.line[0];
    EXPECT_EQ(action.shown_name, c.shown);
    EXPECT_EQ(action.arguments, c.arguments);
  }
}

TEST(FrontDoor, HelpListsEveryCommandAndVersionPrintsTheVersion) {
  // All four ways of asking give the same main help, so each must list every table entry as an
  // indented row.
  for (const Words& line : {Words{"--help"}, Words{"-h"}, Words{"help"}, Words{"help", "help"}}) {
    const FrontDoorAction action = front_door(line);
    ASSERT_EQ(action.kind, Kind::kExit);
    EXPECT_EQ(action.status, 0);
    EXPECT_EQ(action.err, "");
    // The search key "\n  name " matches the start of a command's row in command_list's layout.
    for (const FrontDoorCommand& command : front_door_commands())
      EXPECT_NE(action.out.find("\n  " + std::string(command.name) + " "), std::string::npos)
          << command.name << " in\n" << action.out;
    // The main help must also state the exit statuses.
    EXPECT_NE(action.out.find("Exit status: 0 when done"), std::string::npos);
  }
  const FrontDoorAction version = front_door({"--version"});
  EXPECT_EQ(version.status, 0);
  // The version line is the front door's name followed by cli::version(), ending in a newline.
  EXPECT_EQ(version.out, "gearfray " + std::string(cli::version()) + "\n");
}

TEST(FrontDoor, PlayStartsTheGameInThePlayFolderAndExplainsItself) {
  // A bare play only prepares the folder; both ways of asking for help give kPlayHelp.
  EXPECT_EQ(front_door({"play"}).kind, Kind::kPlayInFolder);
  for (const Words& line : {Words{"play", "--help"}, Words{"help", "play"}}) {
    const FrontDoorAction help = front_door(line);
    ASSERT_EQ(help.kind, Kind::kExit);
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: gearfray play\n")) << help.out;
    EXPECT_NE(help.out.find("GEARFRAY_PLAY"), std::string::npos);
  }
  struct Case {
    Words line;
    const char* error;
  } cases[] = {
      {{"play", "SNIPER"}, "gearfray play: play takes no arguments\n"},
      {{"play", "--fast"}, "gearfray play: unknown option '--fast'\n"},
  };
  // Play's errors exit with status 2 and point at play's own help, not the front door's.
  for (const Case& c : cases) {
    const FrontDoorAction action = front_door(c.line);
    ASSERT_EQ(action.kind, Kind::kExit);
    EXPECT_EQ(action.status, 2);
    EXPECT_EQ(action.err, std::string(c.error) + "Run 'gearfray play --help' for more information.\n");
  }
}

// "arena" is a program the front door runs, not a command the player may type, so it is rejected
// like "fight".
TEST(FrontDoor, UnknownCommandsAndOptionsAreUsageErrors) {
  struct Case {
    Words line;
    const char* error;
  } cases[] = {
      {{"fight", "A", "B"}, "gearfray: 'fight' is not a gearfray command\n"},
      {{"--fast", "A"}, "gearfray: unknown option '--fast'\n"},
      {{"-x"}, "gearfray: unknown option '-x'\n"},
      {{"help", "fight"}, "gearfray: 'fight' is not a gearfray command\n"},
      {{"help", "match", "edit"}, "gearfray: help explains one command, not 2\n"},
      {{"arena", "A", "B"}, "gearfray: 'arena' is not a gearfray command\n"},
      {{"--version=1"}, "gearfray: --version takes no value\n"},
  };
  // Each line ends in an exit with status 2, with the message on err and nothing on out.
  for (const Case& c : cases) {
    const FrontDoorAction action = front_door(c.line);
    ASSERT_EQ(action.kind, Kind::kExit) << c.error;
    EXPECT_EQ(action.status, 2) << c.error;
    EXPECT_EQ(action.out, "");
    EXPECT_EQ(action.err, std::string(c.error) + "Run 'gearfray --help' for the commands.\n");
  }
}

}  // namespace
}  // namespace gearfray
