#include "platform/fake_platform.h"

#include <strings.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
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

std::vector<std::pair<int, int>> FakePlatform::port_writes() const {
  std::vector<std::pair<int, int>> writes;
  for (const auto& event : events) {
    if (event.kind == HardwareEvent::kPortWrite) writes.emplace_back(event.a, event.b);
  }
  return writes;
}

int FakePlatform::beeps() const {
  int count = 0;
  for (const auto& event : events) count += event.kind == HardwareEvent::kSpeakerOn;
  return count;
}

void FakeConsole::erase() {
  cleared_screens_.push_back(screen_.dump());
  screen_.clear();
}

void FakeConsole::clear_screen() {
  make_room(*this, gone_on_at_, [this] { erase(); });
  erase();
}

bool FakeConsole::wait_for_resize_or_enter(TerminalSize) {
  ++resize_waits;
  if (!resizes.empty()) {
    size = resizes.front();
    resizes.erase(resizes.begin());
    return true;
  }
  read_line(0);
  return false;
}

void FakeConsole::goto_xy(int column, int row) { screen_.goto_xy(column, row); }

void FakeConsole::write(std::string_view text) {
  output_ += text;
  screen_.write(text);
}

std::optional<std::string> FakeConsole::read_line(std::size_t keep) {
  read_positions.emplace_back(screen_.column(), screen_.row());
  if (keyboard_empty()) return std::nullopt;
  std::size_t end = input_.find('\n', input_pos_);
  std::string line = input_.substr(input_pos_, end == std::string::npos ? end : end - input_pos_);
  input_pos_ = end == std::string::npos ? input_.size() : end + 1;
  // The terminal echoes what is typed, Enter included.
  screen_.write(line);
  screen_.write("\n");
  if (line.size() > keep) line.resize(keep);
  return line;
}

int FakeConsole::read_key() {
  read_positions.emplace_back(screen_.column(), screen_.row());
  if (on_key) on_key();
  if (keyboard_empty()) return kEndOfInput;
  return static_cast<unsigned char>(input_[input_pos_++]);
}

int FakeCommandRunner::run_command(std::string_view command_line) {
  return run_command_with(command_line, {});
}

int FakeCommandRunner::run_command_with(std::string_view command_line,
                                        std::span<const std::string> given) {
  lines.emplace_back(command_line);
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
  if (refused(refuse_remove, name)) return false;
  return remove_case_insensitive(name);
}

std::unique_ptr<TextFile> FakePlayFolder::open_write(std::string_view name) {
  if (refused(refuse_write, name)) return nullptr;
  std::FILE* stream = open_case_insensitive(name, "w");
  return stream ? std::make_unique<TextFile>(stream, TextFile::Use::kReplace) : nullptr;
}

bool FakePlayFolder::append_file(std::string_view name, std::string_view text) {
  if (refused(refuse_write, name)) return false;
  return append_case_insensitive(name, text);
}

FolderLockResult FakePlayFolder::lock_play_folder() {
  if (folder_busy) return FolderLockResult::kBusy;
  if (folder_unlockable) return FolderLockResult::kUnavailable;
  folder_locked = true;
  return FolderLockResult::kTaken;
}

void FakePlatform::pause_ms(int milliseconds) {
  events.push_back({HardwareEvent::kPause, milliseconds});
  elapsed_ms += milliseconds;
}

void FakePlatform::port_out(std::uint16_t port, std::uint8_t value) {
  events.push_back({HardwareEvent::kPortWrite, port, value});
}

void FakePlatform::io_wait() { events.push_back({HardwareEvent::kIoWait}); }

void FakePlatform::speaker_on(int hertz) { events.push_back({HardwareEvent::kSpeakerOn, hertz}); }

void FakePlatform::speaker_off() { events.push_back({HardwareEvent::kSpeakerOff}); }

void FakeConsole::end_program(int status) { throw ProgramExit{status}; }

FakePlatformScope::FakePlatformScope() : previous_(set_platform(&fake_)) {}

FakePlatformScope::~FakePlatformScope() { set_platform(previous_); }

struct FileSizeLimit::Saved {
  rlimit limit;
  void (*handler)(int);
};

FileSizeLimit::FileSizeLimit(long bytes) : saved_(std::make_unique<Saved>()) {
  getrlimit(RLIMIT_FSIZE, &saved_->limit);
  saved_->handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = saved_->limit;
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("cannot limit file sizes");
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &saved_->limit);
  std::signal(SIGXFSZ, saved_->handler);
}

ScratchDirectory::ScratchDirectory() {
  previous_ = std::filesystem::current_path().string();
  std::string pattern = (std::filesystem::temp_directory_path() / "gearfray-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDirectory::put(const std::string& name, std::string_view contents) const {
  std::ofstream file(path_ + "/" + name, std::ios::binary);
  file << contents;
}

std::optional<std::string> ScratchDirectory::get(const std::string& name) const {
  std::ifstream file(path_ + "/" + name, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

EnvironmentOverride::EnvironmentOverride(std::string name, const std::string& value)
    : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) previous_ = old;
  setenv(name_.c_str(), value.c_str(), 1);
}

EnvironmentOverride::~EnvironmentOverride() {
  if (previous_) {
    setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace gearfray
