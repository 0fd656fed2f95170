// debug NAME [--against still|square|circle|ROBOT]: runs the compiled
// robot NAME.rac of the current directory in a practice field against the
// opponent chosen, step by step, showing its source, its calls and
// variables, its state, its senses, its memory between matches (from the
// folder's memory.dat, which it never writes) and its print log.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "rules/edition.h"
#include "cli/options.h"
#include "lang/compiler.h"
#include "machine/folder.h"
#include "machine/memory_file.h"
#include "machine/rac_format.h"
#include "terminal/keys.h"
#include "programs/debug/debugger.h"
#include "programs/debug/terminal.h"
#include "programs/debug/window.h"

namespace {

using namespace gearfray;
namespace cli = gearfray::cli;

constexpr char kKeys[] = "s step  t tick  r run  g go  b break  w watch  c till changed  [ ] scroll q quit";
// Pause between the ticks of "run on", so that the robot can be watched.
constexpr int kRunOnTickMs = 20;
// How often "go" shows where the robot has got to.
constexpr auto kGoRedraw = std::chrono::milliseconds(100);

struct Options {
  std::string robot;
  std::string against = "still";
};

// The command line, parsed in one place; nothing on a failure, which has
// been reported. `status` is what to exit with then.
constexpr char kDescription[] =
    "Runs the compiled robot NAME.rac of the current folder (any letter\n"
    "case) in a practice field against the opponent chosen, step by step,\n"
    "showing its source with breakpoints, its calls and their variables, its\n"
    "state and its print log. Keys: s or space steps, t runs one tick, r runs\n"
    "on, g goes to the next breakpoint, b sets or clears one, w watches a\n"
    "variable, c runs until it changes, q or Escape quits.";

std::optional<Options> parse_options(int argc, char** argv, int& status) {
  CLI::App app;
  cli::set_up(app, "debug", argc > 0 ? argv[0] : nullptr, kDescription,
              "Status 1: the robot or its opponent could not be loaded.");
  Options options;
  app.add_option("NAME", options.robot, "The compiled robot NAME")->required()->type_name("");
  app.add_option("--against", options.against,
                 "The opponent: still, square, circle (targets that never fire) or a compiled "
                 "robot of this folder")
      ->capture_default_str();
  if (std::optional<int> parsed = cli::parse(app, argc, argv)) {
    status = *parsed;
    return std::nullopt;
  }
  // The hub gives the name with a trailing blank.
  while (!options.robot.empty() && options.robot.back() == ' ') options.robot.pop_back();
  if (!cli::started_by_hub()) {
    options.robot = cli::robot_argument(options.robot);
    options.against = cli::robot_argument(options.against);
  }
  if (options.robot.empty() || options.robot.find('/') != std::string::npos) {
    status = cli::usage_error(app, "'" + options.robot + "' is not the name of a robot in this folder");
    return std::nullopt;
  }
  return options;
}

std::optional<std::string> read_source(const std::string& file) {
  const std::optional<std::string> found = robots::find_file_any_case(file);
  if (!found) return std::nullopt;
  std::optional<std::string> text = robots::read_file(*found, robots::kMaxSourceBytes);
  if (text && text->size() > robots::kMaxSourceBytes) return std::nullopt;
  return text;
}

std::string trimmed(std::string name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

std::optional<debug::Opponent> choose_opponent(const std::string& against) {
  if (against == "still") return debug::Opponent{debug::Opponent::kStill, nullptr, ""};
  if (against == "square") return debug::Opponent{debug::Opponent::kSquare, nullptr, ""};
  if (against == "circle") return debug::Opponent{debug::Opponent::kCircle, nullptr, ""};
  const robots::LoadResult loaded = robots::load_robot(against);
  if (!loaded) {
    std::fprintf(stderr, "gearfray debug: cannot practise against %s: %s\n", against.c_str(), loaded.error.c_str());
    return std::nullopt;
  }
  return debug::Opponent{debug::Opponent::kRobot, loaded.program, loaded.program->robot_name};
}

class Session {
 public:
  Session(debug::Debugger& debugger, debug::Terminal& terminal) : debugger_(debugger), terminal_(terminal) {}

  void draw() {
    const debug::WindowSize size = debug::window_size();
    terminal_.draw(debugger_.view(kKeys, size.columns, size.rows));
  }
  int key() { return terminal_.read_key(); }

  // Returns false when the debugger is to end.
  bool command(int key) {
    switch (key) {
      case terminal::kKeyEnd: case 'q': case 'Q': case terminal::kKeyEscape: return false;
      case 's': case 'S': case ' ': debugger_.step(); break;
      case 't': case 'T': debugger_.tick(); break;
      case 'r': case 'R': return run_on(false, true);
      case 'g': case 'G': return run_on(false, false);
      case 'c': case 'C':
        if (debugger_.watched().empty()) {
          debugger_.say("Choose a variable to watch first (w)");
          break;
        }
        return run_on(true, false);
      case 'b': case 'B': debugger_.toggle_breakpoint(); break;
      case 'w': case 'W': choose_watch(); break;
      case '[': debugger_.scroll_variables(-1); break;
      case ']': debugger_.scroll_variables(1); break;
      case terminal::kKeyUp: debugger_.move_cursor(-1); break;
      case terminal::kKeyDown: debugger_.move_cursor(1); break;
      case terminal::kKeyPageUp: debugger_.move_cursor(-page()); break;
      case terminal::kKeyPageDown: debugger_.move_cursor(page()); break;
      case terminal::kKeyHome: debugger_.move_cursor(-(1 << 30)); break;
      case terminal::kKeyLast: debugger_.move_cursor(1 << 30); break;
      default: break;  // other keys, a resize: the screen is drawn again
    }
    return true;
  }

 private:
  int page() const { return std::max(1, debug::window_size().rows / 2); }

  // Runs on; `paced` draws every tick and pauses, so that the robot can be
  // watched. A key stops it, and is taken.
  bool run_on(bool until_change, bool paced) {
    if (!debugger_.can_run()) {
      debugger_.say("The robot cannot go on");
      return true;
    }
    auto last_drawn = std::chrono::steady_clock::now();
    const debug::Stop stop = debugger_.run_on(until_change, [&] {
      if (paced) {
        draw();
        return terminal_.key_waiting(kRunOnTickMs);
      }
      const auto now = std::chrono::steady_clock::now();
      if (now - last_drawn < kGoRedraw) return false;
      last_drawn = now;
      draw();
      return terminal_.key_waiting(0);
    });
    if (stop == debug::Stop::kInterrupted && key() == terminal::kKeyEnd) return false;
    return true;
  }

  void choose_watch() {
    std::string name;
    for (;;) {
      debugger_.say("Watch which variable? " + name + "_   (Enter: watch, empty: stop watching)");
      draw();
      const int typed = key();
      if (typed == terminal::kKeyEnd || typed == terminal::kKeyEscape) {
        debugger_.say("");
        return;
      }
      if (typed == '\r' || typed == '\n') break;
      if ((typed == 127 || typed == 8) && !name.empty()) name.pop_back();
      if (typed > ' ' && typed < 127 && name.size() < robots::kMaxNameLength) name += static_cast<char>(typed);
    }
    debugger_.watch(name);
  }

  debug::Debugger& debugger_;
  debug::Terminal& terminal_;
};

int run_debugger(const Options& options) {
  const std::string name = trimmed(options.robot);
  if (name.empty() || name.find('/') != std::string::npos) {
    std::fprintf(stderr, "Give the name of a compiled robot in this folder, like: debug TANK\n");
    return 2;
  }
  const robots::LoadResult loaded = robots::load_robot(name);
  if (!loaded) {
    std::fprintf(stderr, "gearfray debug: cannot debug %s: %s\n", name.c_str(), loaded.error.c_str());
    return 1;
  }
  std::optional<debug::Opponent> opponent = choose_opponent(trimmed(options.against));
  if (!opponent) return 1;

  // The robot plays with the memory it has in this folder (memory.dat),
  // which the debugger reads and never writes; the practice field plays by
  // the rules edition GEARFRAY_RULES names.
  const robots::MemoryReading memory = robots::read_memory_file(robots::kMemoryFile);
  robots::MatchMemory match_memory(memory.memory, 1, 1);
  const arena::RulesChoice rules = arena::choose_rules(std::getenv(arena::kRulesVariable));
  debug::Debugger debugger(loaded.program, read_source, std::move(*opponent),
                           match_memory.context_for(name), rules.edition);
  if (!memory.warning.empty()) debugger.say(memory.warning);
  debug::Terminal terminal;
  debug::follow_resizes();
  Session session(debugger, terminal);
  for (;;) {
    session.draw();
    if (!session.command(session.key())) break;
  }
  terminal.clear();
  // Said once the screen is the shell's again, where it stays to be read.
  if (!rules.warning.empty()) std::fprintf(stderr, "debug: %s\n", rules.warning.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    int status = 0;
    const std::optional<Options> options = parse_options(argc, argv, status);
    if (!options) return status;
    return run_debugger(*options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gearfray debug: %s\n", e.what());
    return 1;
  }
}
