// The command line of the game's programs, parsed one way for all of them
// (CLI11): the exit statuses, --help and --version, and the usage errors.
#ifndef GEARFRAY_CLI_OPTIONS_H
#define GEARFRAY_CLI_OPTIONS_H

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace gearfray::cli {

// Exit statuses of every program.
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kBadUsage = 2;

// The game's version, as --version prints it.
std::string_view version();

// The environment variable that the hub sets for the command lines it
// runs. Their words are the names of robots and files, never options: a
// robot may be called "-x" or "--help".
inline constexpr const char* kHubVariable = "GEARFRAY_HUB";

// The layout of every --help: the usage, the description, the operands and
// options, the footer.
class Layout : public CLI::Formatter {
 public:
  Layout() { column_width(kOptionColumns); }
  static constexpr std::size_t kOptionColumns = 22;
  std::string make_description(const CLI::App* app) const override;
  std::string make_usage(const CLI::App* app, std::string name) const override;
};

// Sets up `app` for the program `program`: its name (command_name); the
// description; --version and --help, which take no value; and a footer of
// `footer` (may be empty) followed by the exit statuses.
void set_up(CLI::App& app, std::string_view program, const char* argv0,
            const std::string& description, const std::string& footer);

// The game's own words for a command-line error of the library, as
// "--games takes a whole number from 1 to 100000, not 'abc'".
std::string own_words(const CLI::ParseError& error);

// The name a program goes by in its messages and help: "gearfray COMMAND",
// the command of the front door that runs `program` ("arena" and "fast"
// are "gearfray match"), or the name it was started as when that is a
// "gearfray ..." name already.
std::string command_name(std::string_view program, const char* argv0);

// A robot named on a command line, as the folder's files call it: "HAWK",
// "HAWK.rac" and "HAWK.RBC" (the file names that a shell completes, any
// letter case) all name the robot HAWK.
std::string robot_argument(std::string_view word);

// Parses the command line. nullopt when the program goes on; otherwise
// the status to exit with, after --help or --version was printed on
// standard output (kDone) or a usage error on standard error (kBadUsage).
// When the hub started the program, every word is an operand, and the
// variable is removed so that no program started from here inherits it.
std::optional<int> parse(CLI::App& app, int argc, const char* const* argv);

// Whether the hub started the program (known once parse() has run): the
// hub has its own ways of showing what the program has to say.
bool started_by_hub();

// Prints "NAME: message", the usage line and a hint on standard error;
// returns kBadUsage.
int usage_error(const CLI::App& app, std::string_view message);

// "NAME: message" on standard error, for failures after a good command
// line.
void report(const CLI::App& app, std::string_view message);

}  // namespace gearfray::cli

#endif
