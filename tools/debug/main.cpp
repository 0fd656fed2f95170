// debug NAME: runs the compiled robot NAME.rac of the current directory
// alone in a practice field, step by step, showing its source line, its
// variables and its state.
#include <cstdio>
#include <exception>
#include <string>

#include "cli/options.h"
#include "robots/compiler.h"
#include "robots/folder.h"
#include "robots/rac_format.h"
#include "tools/debug/debugger.h"
#include "tools/debug/terminal.h"

namespace {

using namespace gearfray;

// Passed to view() and shown as the screen's bottom row.
constexpr char kKeys[] = "s/space: step   t: tick   r: run on (any key stops)   q: quit";
// Pause between the ticks of "run on", so that the robot can be watched.
constexpr int kRunOnTickMs = 20;
// The Escape byte, which quits like q.
constexpr int kEscape = 27;

// Finds the file in any letter case. A text longer than kMaxSourceBytes counts as not found, so
// the view shows no source rather than a cut-off one.
std::optional<std::string> read_source(const std::string& file) {
  const std::optional<std::string> found = robots::find_file_any_case(file);
  if (!found) return std::nullopt;
  std::optional<std::string> text = robots::read_file(*found, robots::kMaxSourceBytes);
  if (text && text->size() > robots::kMaxSourceBytes) return std::nullopt;
  return text;
}

constexpr char kDescription[] =
    "Runs the compiled robot NAME.rac of the current folder (any letter\n"
    "case) alone in a practice field, step by step, showing its source line,\n"
    "its variables and its state. Keys: s or space steps, t runs one tick,\n"
    "r runs on until a key, q quits.";

int run_debugger(const CLI::App& app, const std::string& name) {
  const robots::LoadResult loaded = robots::load_robot(name);
  // A robot that will not load is reported, and the tool exits with kFailed.
  if (!loaded) {
    cli::report(app, "cannot debug " + name + ": " + loaded.error);
    return cli::kFailed;
  }

  debug::Debugger debugger(loaded.program, read_source);
  debug::Terminal terminal;
  for (;;) {
    terminal.draw(debugger.view(kKeys));
    const int key = terminal.read_key();
    // A negative key means end of input or a failed read, so the tool quits just as for q.
    if (key < 0 || key == 'q' || key == 'Q' || key == kEscape) break;
    if (key == 's' || key == 'S' || key == ' ') {
      debugger.step();
    } else if (key == 't' || key == 'T') {
      debugger.tick();
    } else if (key == 'r' || key == 'R') {
      // Between ticks, key_waiting pauses kRunOnTickMs and ends the run as soon as a key arrives
      // or the robot halts or faults.
      while (debugger.can_run() && !terminal.key_waiting(kRunOnTickMs)) {
        debugger.tick();
        terminal.draw(debugger.view(kKeys));
      }
      // The key that stopped the run is read here so it is not taken as a command; a failed read
      // quits. If the robot stopped instead, any key waiting is left for the next loop.
      if (debugger.can_run() && terminal.read_key() < 0) break;
    }
  }
  // The screen is cleared before Terminal's destructor restores the shell's settings.
  terminal.clear();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app;
  cli::set_up(app, "debug", argc > 0 ? argv[0] : nullptr, kDescription,
              "Status 1: the robot could not be loaded.");
  std::string name;
  app.add_option("NAME", name, "The compiled robot NAME")->required()->type_name("");
  if (std::optional<int> status = cli::parse(app, argc, argv)) return *status;
  // The hub gives the name with a trailing blank.
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // A name with '/' is refused, so only a robot in the current folder can be debugged.
  if (name.empty() || name.find('/') != std::string::npos)
    return cli::usage_error(app, "'" + name + "' is not the name of a robot in this folder");
  try {
    return run_debugger(app, name);
  } catch (const std::exception& e) {
    cli::report(app, e.what());
    return cli::kFailed;
  }
}
