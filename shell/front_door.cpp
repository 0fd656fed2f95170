/*
 * Turns the words after the program's name into one FrontDoorAction without running anything.
 * front_door lets the command-line library read only the options before the first plain word. That
 * word is looked up in kCommands, and run builds the launch, swapping in other_program when the
 * entry's option comes before "--". play, help, version and usage errors become actions built by
 * play_in_folder, finished and bad_usage, which carry the text to print and the status to exit
 * with.
 */
#include "shell/front_door.h"

#include <algorithm>

#include "cli/options.h"

namespace gearfray {

namespace {

// Rows appear in the help in this order. match runs fast instead of arena when --fast is given,
// and play alone has no program.
constexpr FrontDoorCommand kCommands[] = {
    {"compile", "compile", "", "", "NAME", "Compile NAME.RBC of this folder into NAME.rac", ""},
    {"match", "arena", "--fast", "fast", "[--fast] ROBOT...",
     "A match of 2 to 5 robots; --fast: headless", ""},
    {"replay", "arena", "", "", "[--asciicast OUT | --html OUT] FILE",
     "Play a recorded match (replays/*.gfr) back, or write it out to watch elsewhere", ""},
    {"debug", "debug", "", "", "NAME", "Step through the compiled robot NAME.rac", ""},
    {"edit", "edit", "", "", "FILE...", "Open the files in the player's editor", ""},
    {"league", "league", "", "", "[options] [ROBOT...]",
     "Rate every robot over many games on every core", ""},
    // No program: the game itself, in its play folder.
    {"play", "", "", "", "", "Start the game in the play folder, with the sample robots", ""},
    {"challenge", "challenge", "", "", "NAME | --list",
     "Play NAME against every rung of the ladder of sample robots", ""},
};

constexpr char kPlayHelp[] =
    "Usage: gearfray play\n\n"
    "Starts the game in the play folder: $GEARFRAY_PLAY when that is set,\n"
    "else ~/gearfray-play, made when missing and kept between runs. First it\n"
    "copies in the sample robots (*.RBC) and include files (*.RIN) that the\n"
    "folder does not have, in any letter case, and compiles each sample that\n"
    "has no compiled robot yet: a file of the player's is never replaced.\n\n"
    "Options:\n"
    "  -h,--help             Print this help and exit\n\n"
    "Exit status: 0 when done, 1 when it failed, 2 for a command line that\n"
    "it cannot use.\n";

constexpr char kDescription[] =
    "Gearfray: write robots in a small language, compile them and let them\n"
    "fight in an arena, in the terminal. Without arguments it starts the\n"
    "game in the current folder; with a COMMAND it runs that program of the\n"
    "game in the current folder.";

// An exact, case-sensitive match; a program name such as "arena" is not a command name and gives
// nullptr.
const FrontDoorCommand* find_command(std::string_view name) {
  for (const FrontDoorCommand& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// Every summary starts two spaces past the widest left column: the replay row is 42 characters, so
// the 12-character "compile NAME" gets 32 spaces.
std::string command_list() {
  std::vector<std::pair<std::string, std::string_view>> rows;
  for (const FrontDoorCommand& command : kCommands)
    rows.emplace_back(std::string(command.name) + " " + std::string(command.arguments),
                      command.summary);
  // help is handled by front_door itself rather than by the table, so its row is added by hand.
  rows.emplace_back("help [COMMAND]", "Explain a command, as COMMAND --help does");
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());
  std::string text = "Commands:\n";
  for (const auto& [left, right] : rows)
    text += "  " + left + std::string(width + 2 - left.size(), ' ') + std::string(right) + "\n";
  text += "\nA COMMAND ends with the status of its program.";
  return text;
}

// The game's usage lines in place of the one that the library makes.
class Usage : public cli::Layout {
 public:
  std::string make_description(const CLI::App* app) const override {
    return "Usage: gearfray                          start the game in this folder\n"
           "       gearfray COMMAND [ARGUMENTS...]   run a command in this folder\n"
           "       gearfray help COMMAND             explain a command\n"
           "       gearfray --help | --version\n\n" +
           app->get_description() + "\n";
  }
};

FrontDoorAction finished(int status, std::string out, std::string err = {}) {
  FrontDoorAction action;
  action.kind = FrontDoorAction::Kind::kExit;
  action.status = status;
  action.out = std::move(out);
  action.err = std::move(err);
  return action;
}

// Standard output stays empty; the message and the pointer to --help go to err with the bad-usage
// status.
FrontDoorAction bad_usage(const std::string& message) {
  return finished(cli::kBadUsage, "",
                  "gearfray: " + message + "\nRun 'gearfray --help' for the commands.\n");
}

// Only the first word is checked, so "play --help x" still prints the help.
FrontDoorAction play_in_folder(const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    FrontDoorAction action;
    action.kind = FrontDoorAction::Kind::kPlayInFolder;
    return action;
  }
  if (arguments[0] == "--help" || arguments[0] == "-h") return finished(cli::kDone, kPlayHelp);
  // Any word starting with "-" except "--", even "-" alone, is reported as an unknown option.
  const std::string what = arguments[0].starts_with("-") && arguments[0] != "--"
                               ? "unknown option '" + arguments[0] + "'"
                               : "play takes no arguments";
  return finished(cli::kBadUsage, "",
                  "gearfray play: " + what + "\nRun 'gearfray play --help' for more information.\n");
}

FrontDoorAction run(const FrontDoorCommand& command, std::vector<std::string> arguments) {
  if (command.program.empty()) return play_in_folder(arguments);
  FrontDoorAction action;
  action.kind = FrontDoorAction::Kind::kRun;
  action.program = command.program;
  action.shown_name = "gearfray " + std::string(command.name);
  // The option stays in the arguments: "match A --fast B" runs fast with A --fast B, but "match --
  // --fast B" runs arena.
  if (!command.option.empty()) {
    // The option counts up to the "--" that ends the options.
    const auto end = std::find(arguments.begin(), arguments.end(), "--");
    if (std::find(arguments.begin(), end, command.option) != end)
      action.program = command.other_program;
  }
  // The leading option is left off when -h or --help comes before "--", so the program only prints
  // its help.
  if (!command.leading.empty()) {
    const auto end = std::find(arguments.begin(), arguments.end(), "--");
    const bool help = std::find_if(arguments.begin(), end, [](const std::string& word) {
                        return word == "--help" || word == "-h";
                      }) != end;
    if (!help) arguments.insert(arguments.begin(), std::string(command.leading));
  }
  action.arguments = std::move(arguments);
  return action;
}

}  // namespace

std::span<const FrontDoorCommand> front_door_commands() { return kCommands; }

FrontDoorAction front_door(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return {};

  CLI::App app;
  cli::set_up(app, "gearfray", "gearfray", kDescription, command_list());
  app.formatter(std::make_shared<Usage>());
  // Everything from the command on belongs to the command.
  app.prefix_command();
  // The words are reversed because the library's vector form of parse takes its words last first.
  std::vector<std::string> words(arguments.rbegin(), arguments.rend());
  try {
    app.parse(words);
  } catch (const CLI::CallForHelp&) {
    return finished(cli::kDone, app.help());
  } catch (const CLI::CallForVersion& e) {
    return finished(cli::kDone, std::string(e.what()) + "\n");
  } catch (const CLI::ParseError& e) {
    return bad_usage(cli::own_words(e));
  }
  std::vector<std::string> rest = app.remaining();
  if (rest.empty()) return {};
  const std::string word = rest.front();
  rest.erase(rest.begin());
  // An option before the command is not one the front door knows; a lone "-" passes this check and
  // then fails the lookup as a command.
  if (word.size() > 1 && word[0] == '-') return bad_usage("unknown option '" + word + "'");
  if (word == "help") {
    if (rest.empty()) return finished(cli::kDone, app.help());
    if (rest.size() > 1) return bad_usage("help explains one command, not " +
                                          std::to_string(rest.size()));
    if (rest[0] == "help") return finished(cli::kDone, app.help());
    const FrontDoorCommand* command = find_command(rest[0]);
    if (!command) return bad_usage("'" + rest[0] + "' is not a gearfray command");
    // Exactly {"--help"} goes on, so neither the option swap nor the leading option applies: "help
    // match" runs arena --help.
    return run(*command, {"--help"});
  }
  const FrontDoorCommand* command = find_command(word);
  if (!command) return bad_usage("'" + word + "' is not a gearfray command");
  return run(*command, std::move(rest));
}

}  // namespace gearfray
