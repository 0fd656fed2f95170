#include "cli/options.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#ifndef GEARFRAY_VERSION
#error "build with GEARFRAY_VERSION, the game's version"
#endif

namespace gearfray::cli {

namespace {

constexpr char kExitStatuses[] =
    "Exit status: 0 when done, 1 when it failed, 2 for a command line that\n"
    "it cannot use.";

bool hub_started = false;

std::string hint(const CLI::App& app) {
  return "Run '" + app.get_name() + " --help' for more information.\n";
}

}  // namespace

std::string Layout::make_description(const CLI::App* app) const {
  return CLI::Formatter::make_usage(app, app->get_name()) + "\n" + app->get_description() + "\n";
}

std::string Layout::make_usage(const CLI::App*, std::string) const { return ""; }

std::string_view version() { return GEARFRAY_VERSION; }

void set_up(CLI::App& app, std::string_view program, const char* argv0,
            const std::string& description, const std::string& footer) {
  std::string name(program);
  if (argv0 != nullptr && *argv0 != '\0') {
    std::string started(argv0);
    std::size_t slash = started.rfind('/');
    name = slash == std::string::npos ? started : started.substr(slash + 1);
    if (name.empty()) name = program;
  }
  app.name(name);
  app.description(description);
  app.formatter(std::make_shared<Layout>());
  app.footer((footer.empty() ? "" : footer + "\n\n") + kExitStatuses);
  // "gearfray 1.0.0"; a companion program "compile (gearfray) 1.0.0".
  const std::string owner = program == "gearfray" ? "" : " (gearfray)";
  app.set_version_flag("--version", std::string(program) + owner + " " + std::string(version()),
                       "Print the version and exit");
  app.set_help_flag("-h,--help", "Print this help and exit");
}

std::optional<int> parse(CLI::App& app, int argc, const char* const* argv) {
  std::vector<std::string> words;  // CLI11 takes them last first
  for (int i = argc - 1; i >= 1; --i) words.emplace_back(argv[i]);
  const char* hub = std::getenv(kHubVariable);
  if (hub != nullptr && *hub != '\0') {
    words.emplace_back("--");
    hub_started = true;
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
    return usage_error(app, e.what());
  }
  return std::nullopt;
}

bool started_by_hub() { return hub_started; }

int usage_error(const CLI::App& app, std::string_view message) {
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
