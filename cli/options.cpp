/*
 * Command-line support for the game's programs on top of CLI11: set_up names the command and
 * installs the help layout, the version and help flags and the exit-status footer. parse then
 * feeds argv to the app, prints help or the version, and turns CLI11's parse errors into the
 * game's own wording through own_words and usage_error. It returns kDone, kBadUsage, or nullopt
 * when the program should go on.
 */
#include "cli/options.h"

#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <regex>
#include <vector>

#ifndef GEARFRAY_VERSION
#error "build with GEARFRAY_VERSION, the game's version"
#endif

namespace gearfray::cli {

namespace {

constexpr char kExitStatuses[] =
    "Exit status: 0 when done, 1 when it failed, 2 for a command line that\n"
    "it cannot use.";

// Set by parse when the hub variable is present and non-empty, and read by started_by_hub; it
// stays true once set.
bool hub_started = false;

std::string hint(const CLI::App& app) {
  return "Run '" + app.get_name() + " --help' for more information.\n";
}

}  // namespace

// Puts the usage line above the description in help output; make_usage returns nothing so the
// usage is not printed twice.
std::string Layout::make_description(const CLI::App* app) const {
  return CLI::Formatter::make_usage(app, app->get_name()) + "\n" + app->get_description() + "\n";
}

std::string Layout::make_usage(const CLI::App*, std::string) const { return ""; }

std::string_view version() { return GEARFRAY_VERSION; }

std::string command_name(std::string_view program, const char* argv0) {
  if (program == "gearfray") return "gearfray";
  if (argv0 != nullptr) {
    std::string started(argv0);
    const std::size_t slash = started.rfind('/');
    // Keeps only what follows the last slash, so an argv0 of ".../gearfray compile" yields
    // "gearfray compile".
    if (slash != std::string::npos) started.erase(0, slash + 1);
    if (started.starts_with("gearfray ")) return started;
  }
  if (program == "arena" || program == "fast") return "gearfray match";
  return "gearfray " + std::string(program);
}

std::string own_words(const CLI::ParseError& error) {
  const std::string text = error.what();
  std::smatch m;
  auto matches = [&](const char* pattern) { return std::regex_match(text, m, std::regex(pattern)); };
  auto quoted = [](const std::string& words) { return "'" + words + "'"; };
  // Each pattern must match CLI11's whole message; the first that matches decides the wording, so
  // order matters wherever two could match.
  if (matches("The following arguments? (?:was|were) not expected: (.*)")) {
    const std::string extra = m[1];
    if (extra.starts_with("-")) {
      const std::string first = extra.substr(0, extra.find(' '));
      // Only the first unexpected word is named, cut at any "=": "--fast=3 x" gives "unknown
      // option '--fast'".
      return "unknown option " + quoted(first.substr(0, first.find('=')));
    }
    return "too many arguments: " + quoted(extra) + " was not expected";
  }
  if (matches("(\\S+): Value (.*) not in range (\\S+) to (\\S+)"))
    return std::string(m[1]) + " takes a whole number from " + std::string(m[3]) + " to " +
           std::string(m[4]) + ", not " + quoted(m[2]);
  if (matches("(\\S+): (.*) not in \\{(.*)\\}")) {
    std::string allowed = m[3];
    // Adds a space after each comma, so "a,b,c" becomes "a, b, c"; at + 2 steps past the inserted
    // space.
    for (std::size_t at = allowed.find(','); at != std::string::npos; at = allowed.find(',', at + 2))
      allowed.insert(at + 1, " ");
    return std::string(m[1]) + " takes one of " + allowed + ", not " + quoted(m[2]);
  }
  if (matches("Could not convert: (\\S+) = (.*)") ||
      matches("(\\S+): Failed parsing (.*) as a .*"))
    return std::string(m[1]) + " does not take " + quoted(m[2]);
  if (matches("The value (.*) is not an allowed value for (\\S+)"))
    return std::string(m[2]) + " does not take " + quoted(m[1]);
  if (matches("(\\S+): \\d+ required (\\S*) missing"))
    return std::string(m[1]) + " needs a value" +
           (m[2].length() > 0 ? " (" + std::string(m[2]) + ")" : std::string());
  if (matches("(\\S+) was given a disallowed flag override") ||
      matches("(\\S+): too many inputs for a flag")) {
    // The library names the flag without its dashes here.
    std::string flag = m[1];
    // A one-letter name gets "-", a longer one "--": "h" becomes "-h", "version" becomes
    // "--version".
    if (!flag.starts_with("-")) flag.insert(0, flag.size() == 1 ? "-" : "--");
    return flag + " takes no value";
  }
  if (matches("(\\S+) excludes (\\S+)"))
    return std::string(m[1]) + " and " + std::string(m[2]) + " cannot be given together";
  if (matches("(\\S+) requires (\\S+)"))
    return std::string(m[1]) + " needs " + std::string(m[2]) + " too";
  if (matches("(\\S+) is required")) return std::string(m[1]) + " is missing";
  // Both patterns put the option's name in group 1.
  if (matches("Expected (?:exactly|at least) \\d+ arguments to (\\S+), got \\d+") ||
      matches("(\\S+): At (?:least|Most) \\d+ required but received \\d+"))
    return "wrong number of values for " + std::string(m[1]);
  // Whatever else the library finds, said as a sentence of the game's.
  std::string said = text;
  // Lowercases only the first character, so the message reads on after "name: ".
  if (!said.empty()) said[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(said[0])));
  return said;
}

std::string robot_argument(std::string_view word) {
  std::string robot(word);
  // Names of four characters or fewer are kept whole, so ".rac" alone stays ".rac".
  if (robot.size() <= 4) return robot;
  std::string ending = robot.substr(robot.size() - 4);
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The ending is compared case-insensitively and those four characters dropped: "Tank.RAC"
  // becomes "Tank".
  if (ending == ".rac" || ending == ".rbc") robot.resize(robot.size() - 4);
  return robot;
}

void set_up(CLI::App& app, std::string_view program, const char* argv0,
            const std::string& description, const std::string& footer) {
  const std::string name = command_name(program, argv0);
  app.name(name);
  app.description(description);
  app.formatter(std::make_shared<Layout>());
  app.footer((footer.empty() ? "" : footer + "\n\n") + kExitStatuses);
  // "gearfray 1.0.0"; a companion program "compile (gearfray) 1.0.0".
  const std::string owner = program == "gearfray" ? "" : " (gearfray)";
  // The flag override is disabled, so "--version=x" fails and own_words reports that it takes no
  // value.
  app.set_version_flag("--version", std::string(program) + owner + " " + std::string(version()),
                       "Print the version and exit")
      ->disable_flag_override();
  app.set_help_flag("-h,--help", "Print this help and exit")->disable_flag_override();
}

std::optional<int> parse(CLI::App& app, int argc, const char* const* argv) {
  std::vector<std::string> words;  // CLI11 takes them last first
  // Reversed, skipping argv[0], because CLI11's vector form takes the arguments last first.
  for (int i = argc - 1; i >= 1; --i) words.emplace_back(argv[i]);
  const char* hub = std::getenv(kHubVariable);
  if (hub != nullptr && *hub != '\0') {
    // Pushed last, so parsed first: a leading "--" makes CLI11 read every word after it as a
    // positional, not an option.
    words.emplace_back("--");
    hub_started = true;
    // Removed from this process's environment, so a later parse in the same process does not see
    // it; hub_started keeps the answer.
    unsetenv(kHubVariable);
  }
  try {
    app.parse(words);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return kDone;
  } catch (const CLI::CallForVersion& e) {
    std::printf("%s\n", e.what());
    return kDone;
  } catch (const CLI::ParseError& e) {
    return usage_error(app, own_words(e));
  }
  return std::nullopt;
}

bool started_by_hub() { return hub_started; }

int usage_error(const CLI::App& app, std::string_view message) {
  // The message, then the usage line and the --help hint, all written to stderr in one piece.
  std::string text = app.get_name() + ": " + std::string(message) + "\n";
  text += CLI::Formatter().make_usage(&app, app.get_name());
  text += hint(app);
  std::fputs(text.c_str(), stderr);
  return kBadUsage;
}

void report(const CLI::App& app, std::string_view message) {
  std::fprintf(stderr, "%s: %.*s\n", app.get_name().c_str(), static_cast<int>(message.size()),
               message.data());
}

}  // namespace gearfray::cli
