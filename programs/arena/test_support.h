// Helpers for the arena programs' tests: a scratch current directory, a
// scripted keyboard, and a loader whose "compiled robots" are one word
// naming a scripted behaviour.
#ifndef GEARFRAY_PROGRAMS_ARENA_TEST_SUPPORT_H
#define GEARFRAY_PROGRAMS_ARENA_TEST_SUPPORT_H

#include <stdlib.h>
#include <vterm.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "world/rules.h"
#include "programs/compile/compile_command.h"
#include "machine/folder.h"
#include "programs/arena/console.h"
#include "programs/arena/screen.h"
#include "programs/arena/session.h"

namespace gearfray::arena::testing_support {

class ScratchDirectory {
 public:
  ScratchDirectory() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "arena-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  void put(const std::string& name, const std::string& contents) const {
    std::ofstream(path_ + "/" + name, std::ios::binary) << contents;
  }
  std::optional<std::string> get(const std::string& name) const {
    std::ifstream file(path_ + "/" + name, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
  }

 private:
  std::filesystem::path previous_;
  std::string path_;
};

// A terminal emulator that screen output is fed to, to see what a person
// would see.
class Terminal {
 public:
  explicit Terminal(ScreenSize size = {kScreenColumns, kScreenRows})
      : vt_(vterm_new(size.rows, size.columns)), size_(size) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Terminal() { vterm_free(vt_); }
  void resize(ScreenSize size) {
    size_ = size;
    vterm_set_size(vt_, size.rows, size.columns);
  }
  void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  std::string row(int row) {
    std::string text;
    for (int column = 0; column < size_.columns; ++column) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen_, {row - 1, column}, &cell);
      text += cell.chars[0] == 0 ? ' ' : static_cast<char>(cell.chars[0]);
    }
    return text;
  }
  std::string screen() {
    std::string text;
    for (int r = 1; r <= size_.rows; ++r) text += row(r) + "\n";
    return text;
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  ScreenSize size_;
};

// Hands out one scripted answer per take_keys() call, then nothing. The
// screen has `size` (unknown when nullopt); each take_keys() call changes
// it to the next of `sizes` while there are any.
class ScriptedKeys : public KeySource {
 public:
  std::deque<std::string> answers;
  std::deque<ScreenSize> sizes;
  std::optional<ScreenSize> size;
  int calls = 0;
  bool stop = false;
  std::string take_keys(int) override {
    ++calls;
    if (!sizes.empty()) {
      size = sizes.front();
      sizes.pop_front();
    }
    if (answers.empty()) return {};
    std::string keys = answers.front();
    answers.pop_front();
    return keys;
  }
  bool stop_requested() override { return stop; }
  std::optional<ScreenSize> screen_size() override { return size; }
  bool take_redraw_request() override { return std::exchange(redraw, false); }
  bool redraw = false;
  // No key comes once the answers are given out.
  bool ends = false;
  bool keys_ended() override { return ends && answers.empty(); }
};

// A robot program as a C++ function, called once a tick.
class ScriptedRobot : public RobotController {
 public:
  explicit ScriptedRobot(std::function<void(RobotBody&)> script) : script_(std::move(script)) {}
  void tick(RobotBody& body) override { script_(body); }
  ProgramState state() const override { return ProgramState::kRunning; }

 private:
  std::function<void(RobotBody&)> script_;
};

// Robots from NAME.rac files (any letter case) holding one word. "SIT":
// stands still. "HUNT": sweeps its scanner and fires at whatever it finds,
// driving about at random. Anything else is refused.
inline RobotLoader scripted_loader(std::vector<std::uint64_t>* seeds = nullptr) {
  return [seeds](const std::string& name, std::uint64_t seed) {
    if (seeds != nullptr) seeds->push_back(seed);
    std::optional<std::string> file = robots::find_file_any_case(name + ".rac");
    if (!file) return LoadedRobot{nullptr, "cannot find " + name + ".rac"};
    std::string bytes = robots::read_file(*file, 100).value_or("");
    if (bytes == "SIT") return LoadedRobot{std::make_unique<ScriptedRobot>([](RobotBody&) {}), {}};
    if (bytes == "HUNT") {
      auto state = std::make_shared<std::uint64_t>(seed);
      return LoadedRobot{std::make_unique<ScriptedRobot>([state, direction = 0](RobotBody& body) mutable {
                           int distance = body.scan(direction, kMaxScanWidth);
                           if (distance > 0) {
                             body.fire(direction, distance);
                           } else {
                             direction = (direction + 2 * kMaxScanWidth) % kFullCircle;
                           }
                           *state = *state * 6364136223846793005ULL + 1442695040888963407ULL;
                           if ((*state >> 59) == 0) body.drive(static_cast<int>((*state >> 33) % 360), 60);
                         }),
                         {}};
    }
    return LoadedRobot{nullptr, *file + ": not a compiled robot"};
  };
}

// The sample robots' sources and include file, copied into the current
// directory and compiled there.
inline const char* const kSampleRobots[] = {"RAMMER", "SITTER", "SNIPER", "TRACKER", "WALLER"};

inline void compile_samples() {
  for (const auto& entry : std::filesystem::directory_iterator(GEARFRAY_ROBOT_SAMPLES)) {
    std::filesystem::copy_file(entry.path(), entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
  }
  for (const char* name : kSampleRobots) {
    if (robots::compile_command(name) != robots::kCompiled) throw std::runtime_error(name);
  }
}

// Writes NAME.RBC and compiles it.
inline void compile_robot(const std::string& name, const std::string& source) {
  std::ofstream(name + ".RBC") << source;
  if (robots::compile_command(name) != robots::kCompiled) throw std::runtime_error(name);
}

}  // namespace gearfray::arena::testing_support

#endif
