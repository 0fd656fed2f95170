/*
 * Implements the test fakes: a console that plays back typed bytes and keeps what is drawn, a
 * command runner that records each line with its variables, and a play folder over the real files
 * that refuses the names a test lists. Typed bytes go into one string with a read position, so
 * type_line and type work before or between reads, and read_line and read_key both consume from
 * that position. Refusals match names without regard to case. Removals and appending opens are
 * logged before any refusal is checked.
 */
#include "platform/fake_platform.h"

#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "files/directory.h"
#include "platform/screen_size.h"

namespace gearfray {

void FakeConsole::type_line(std::string_view line) {
  input_ += line;
  input_ += '\n';
}

void FakeConsole::type(std::string_view bytes) { input_ += bytes; }

void FakeConsole::erase() {
  cleared_screens_.push_back(screen_.dump());
  screen_.clear();
}

void FakeConsole::clear_screen() {
  make_room(*this, gone_on_at_, [this] { erase(); });
  erase();
}

// Each queued resize answers one wait; once none is left, the wait takes a line instead.
bool FakeConsole::wait_for_resize_or_enter(TerminalSize) {
  ++resize_waits;
  if (!resizes.empty()) {
    size = resizes.front();
    resizes.erase(resizes.begin());
    return true;
  }
  // Consumes the next line and keeps none of it; at the end of input it returns nullopt, and the
  // wait still reports false.
  read_line(0);
  return false;
}

void FakeConsole::goto_xy(int column, int row) { screen_.goto_xy(column, row); }

void FakeConsole::write(std::string_view text) {
  output_ += text;
  screen_.write(text);
}

std::optional<std::string> FakeConsole::read_line(std::size_t keep) {
  // Recorded before the end-of-input check, so even a read that gets nothing leaves its cursor
  // position.
  read_positions.emplace_back(screen_.column(), screen_.row());
  if (keyboard_empty()) return std::nullopt;
  std::size_t end = input_.find('\n', input_pos_);
  // With no '\n' left, npos takes the rest of the typed bytes as the last line.
  std::string line = input_.substr(input_pos_, end == std::string::npos ? end : end - input_pos_);
  input_pos_ = end == std::string::npos ? input_.size() : end + 1;
  // The terminal echoes what is typed, Enter included.
  screen_.write(line);
  screen_.write("\n");
  // Cut only after the echo, so the screen shows the whole line as typed.
  if (line.size() > keep) line.resize(keep);
  return line;
}

int FakeConsole::read_key() {
  read_positions.emplace_back(screen_.column(), screen_.row());
  if (on_key) on_key();
  if (keyboard_empty()) return kEndOfInput;
  // Through unsigned char, bytes 128 to 255 come out as 128 to 255 and never as the negative
  // kEndOfInput.
  return static_cast<unsigned char>(input_[input_pos_++]);
}

int FakeCommandRunner::run_command(std::string_view command_line) {
  return run_command_with(command_line, {});
}

int FakeCommandRunner::run_command_with(std::string_view command_line,
                                        std::span<const std::string> given) {
  lines.emplace_back(command_line);
  // Kept alongside lines, so line_variables[i] holds what lines[i] was given.
  line_variables.emplace_back(given.begin(), given.end());
  return on_command ? on_command(lines.back()) : kCommandRan;
}

std::optional<std::string> FakeCommandRunner::environment_variable(std::string_view name) {
  auto found = variables.find(std::string(name));
  if (found == variables.end()) return std::nullopt;
  return found->second;
}

std::vector<std::string> FakePlayFolder::find_files(std::string_view pattern) {
  return search_directory(pattern);
}

namespace {
// Equal length is checked first, because name is a string_view whose end strncasecmp cannot see.
bool refused(const std::set<std::string>& names, std::string_view name) {
  for (const auto& refused_name : names) {
    if (refused_name.size() == name.size() &&
        strncasecmp(refused_name.c_str(), name.data(), name.size()) == 0) {
      return true;
    }
  }
  return false;
}
}  // namespace

std::unique_ptr<TextFile> FakePlayFolder::open_read(std::string_view name) {
  if (refused(refuse_read, name)) return nullptr;
  std::FILE* stream = open_case_insensitive(name, "r");
  return stream ? std::make_unique<TextFile>(stream) : nullptr;
}

std::string FakePlayFolder::stored_name(std::string_view name) {
  return gearfray::stored_name(name);
}

bool FakePlayFolder::remove_file(std::string_view name) {
  // Logged before the refusal check, so a refused removal is still recorded.
  removals.push_back("any case " + std::string(name));
  if (refused(refuse_remove, name)) return false;
  return remove_case_insensitive(name);
}

files::Removal FakePlayFolder::remove_exact(std::string_view name) {
  removals.push_back("exact " + std::string(name));
  if (refused(refuse_remove, name)) return files::Removal::kKept;
  return files::remove_exactly(name);
}

std::unique_ptr<TextFile> FakePlayFolder::open_write(std::string_view name) {
  if (refused(refuse_write, name)) return nullptr;
  std::FILE* stream = open_case_insensitive(name, "w");
  return stream ? std::make_unique<TextFile>(stream, TextFile::Use::kReplace) : nullptr;
}

namespace {
// The real file, but for the refusals the test sets.
class FakeAppendedFile final : public AppendedFile {
 public:
  FakeAppendedFile(const std::set<std::string>& refuse_write, std::string_view name)
      : refuse_write_(refuse_write), name_(name), file_(name) {}
  bool append(std::string_view text) override {
    // Checked on each append, so a name refused after the open also fails later appends.
    if (refused(refuse_write_, name_)) return false;
    return file_.append(text);
  }

 private:
  // Refers to the folder's own set, which must outlive this file.
  const std::set<std::string>& refuse_write_;
  std::string name_;
  AppendingFile file_;
};
}  // namespace

std::unique_ptr<AppendedFile> FakePlayFolder::open_appending(std::string_view name) {
  appending.emplace_back(name);
  return std::make_unique<FakeAppendedFile>(refuse_write, name);
}

FolderLockResult FakePlayFolder::lock_play_folder() {
  // Busy is reported ahead of unlockable when a test sets both.
  if (folder_busy) return FolderLockResult::kBusy;
  if (folder_unlockable) return FolderLockResult::kUnavailable;
  folder_locked = true;
  return FolderLockResult::kTaken;
}

// The throw unwinds out of exit_program before its abort is reached.
void FakeConsole::end_program(int status) { throw ProgramExit{status}; }

}  // namespace gearfray
