// debug NAME: runs the compiled robot NAME.rac of the current directory
// alone in a practice field, step by step, showing its source line, its
// variables and its state.
#include <cstdio>
#include <exception>
#include <string>

#include "robots/compiler.h"
#include "robots/folder.h"
#include "robots/rac_format.h"
#include "tools/debug/debugger.h"
#include "tools/debug/terminal.h"

namespace {

using namespace gearfray;

constexpr char kKeys[] = "s/space: step   t: tick   r: run on (any key stops)   q: quit";
// Pause between the ticks of "run on", so that the robot can be watched.
constexpr int kRunOnTickMs = 20;
constexpr int kEscape = 27;

std::optional<std::string> read_source(const std::string& file) {
  const std::optional<std::string> found = robots::find_file_any_case(file);
  if (!found) return std::nullopt;
  std::optional<std::string> text = robots::read_file(*found, robots::kMaxSourceBytes);
  if (text && text->size() > robots::kMaxSourceBytes) return std::nullopt;
  return text;
}

int run_debugger(std::string name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty() || name.find('/') != std::string::npos) {
    std::fprintf(stderr, "Give the name of a compiled robot in this folder, like: debug TANK\n");
    return 2;
  }
  const robots::LoadResult loaded = robots::load_robot(name);
  if (!loaded) {
    std::fprintf(stderr, "debug: cannot debug %s: %s\n", name.c_str(), loaded.error.c_str());
    return 1;
  }

  debug::Debugger debugger(loaded.program, read_source);
  debug::Terminal terminal;
  for (;;) {
    terminal.draw(debugger.view(kKeys));
    const int key = terminal.read_key();
    if (key < 0 || key == 'q' || key == 'Q' || key == kEscape) break;
    if (key == 's' || key == 'S' || key == ' ') {
      debugger.step();
    } else if (key == 't' || key == 'T') {
      debugger.tick();
    } else if (key == 'r' || key == 'R') {
      while (debugger.can_run() && !terminal.key_waiting(kRunOnTickMs)) {
        debugger.tick();
        terminal.draw(debugger.view(kKeys));
      }
      if (debugger.can_run() && terminal.read_key() < 0) break;
    }
  }
  terminal.clear();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run_debugger(argc > 1 ? argv[1] : "");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "debug: %s\n", e.what());
    return 1;
  }
}
