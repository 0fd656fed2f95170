// The command line of the gearfray program. Without arguments it is the
// game; with a command it runs the companion program of that name in the
// current folder with the rest of the arguments, as version-control tools
// run their subcommands.
#ifndef GEARFRAY_SHELL_FRONT_DOOR_H
#define GEARFRAY_SHELL_FRONT_DOOR_H

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gearfray {

// One command of the front door: a later one is one more entry.
struct FrontDoorCommand {
  std::string_view name;     // as typed after "gearfray"
  std::string_view program;  // the companion program that does the work (empty: `play`)
  // With this option among the arguments, `other_program` runs instead
  // (empty: none); the option is passed on, and both programs take it.
  std::string_view option;
  std::string_view other_program;
  std::string_view arguments;  // for the list, "[--fast] ROBOT..."
  std::string_view summary;
  // An option put before the arguments (empty: none), as "replay FILE"
  // runs "arena --replay FILE"; left off when the arguments ask for help.
  std::string_view leading;
};

std::span<const FrontDoorCommand> front_door_commands();

// What the front door does with its arguments (those after the program's
// own name).
struct FrontDoorAction {
  enum class Kind {
    kPlay,  // start the game
    kRun,   // run `program` with `arguments`, started as `shown_name`
    kExit,  // print `out` and `err`, exit with `status`
    kPlayInFolder,  // prepare the play folder, then start the game there
  } kind = Kind::kPlay;
  std::string program;
  std::string shown_name;  // "gearfray match": how the program names itself
  std::vector<std::string> arguments;
  std::string out;
  std::string err;
  int status = 0;
};

FrontDoorAction front_door(const std::vector<std::string>& arguments);

}  // namespace gearfray

#endif
