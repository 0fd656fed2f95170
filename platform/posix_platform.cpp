#include "platform/posix_platform.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "files/descriptor.h"
#include "files/directory.h"
#include "platform/command_processor.h"
#include "platform/line_editor.h"
#include "platform/screen_size.h"
#include "platform/terminal.h"
#include "terminal/keys.h"

namespace gearfray {

namespace {

void sleep_ms(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// How often a wait for a resize looks at the size again, should the
// signal of a change come between a look and the wait.
constexpr int kResizeLookMs = 200;

// A change of the terminal's size only needs to end the wait in poll().
void on_resize(int) {}

constexpr char kClear[] = "\x1b[H\x1b[2J";
// Our screen state whatever a command left: the main screen (the cursor
// saved first, so leaving it moves nothing), attributes reset, cursor shown.
constexpr char kOwnScreenState[] = "\x1b" "7\x1b[?1049l\x1b[0m\x1b[?25h";
// What is kept of the output since the last clear, to draw the screen again.
constexpr std::size_t kMaxRepaintBytes = 256 * 1024;

}  // namespace

std::unique_ptr<PosixPlatform> PosixPlatform::create(std::string&) {
  std::unique_ptr<PosixPlatform> p(new PosixPlatform());
  terminal::save();
  return p;
}

PosixPlatform::~PosixPlatform() {
  flush();
  terminal::restore();
}

void PosixPlatform::note_shown(std::string_view text) {
  shown_ += text;
  if (shown_.size() <= kMaxRepaintBytes) return;
  // Only lines of text run on this long: the rows since a line end are
  // what the screen still shows.
  const std::size_t cut = shown_.find('\n', shown_.size() - kMaxRepaintBytes / 2);
  shown_.erase(0, cut == std::string::npos ? shown_.size() : cut + 1);
}

void PosixPlatform::flush() {
  // Continued after Ctrl-Z: the whole screen again, as it stood.
  if (terminal::take_resumed()) output_ = kClear + shown_;
  if (output_.empty()) return;
  files::write_all(STDOUT_FILENO, output_);
  output_.clear();
}

void PosixPlatform::erase() {
  output_ += kClear;
  shown_.clear();
}

void PosixPlatform::clear_screen() {
  make_room(*this, gone_on_at_, [this] { erase(); });
  erase();
}

std::optional<TerminalSize> PosixPlatform::terminal_size() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return std::nullopt;
  }
  return TerminalSize{size.ws_col, size.ws_row};
}

bool PosixPlatform::wait_for_resize_or_enter(TerminalSize now) {
  if (!isatty(STDIN_FILENO)) return false;
  flush();
  terminal::restore();
  // The handler makes the signal interrupt poll() instead of being ignored.
  struct sigaction resize {}, old {};
  resize.sa_handler = on_resize;
  sigemptyset(&resize.sa_mask);
  sigaction(SIGWINCH, &resize, &old);
  bool resized = false;
  while (true) {
    if (input_pos_ >= input_.size() && !input_ended_) {
      pollfd ready{STDIN_FILENO, POLLIN, 0};
      if (poll(&ready, 1, kResizeLookMs) <= 0) {
        if (terminal_size() == now) continue;
        resized = true;
        break;
      }
    }
    // A line, or the end of input: it is consumed whole.
    for (int c = next_byte(); c != '\n' && c != kEndOfInput; c = next_byte()) {
    }
    break;
  }
  sigaction(SIGWINCH, &old, nullptr);
  return resized;
}

void PosixPlatform::goto_xy(int column, int row) {
  char sequence[32];
  std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row, column);
  output_ += sequence;
  note_shown(sequence);
}

void PosixPlatform::write(std::string_view text) {
  output_ += text;
  note_shown(text);
}

int PosixPlatform::next_byte(int timeout_ms) {
  if (input_pos_ < input_.size()) return static_cast<unsigned char>(input_[input_pos_++]);
  if (input_ended_) return kEndOfInput;
  if (timeout_ms >= 0) {
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    if (poll(&ready, 1, timeout_ms) <= 0) return kEndOfInput;
  }
  input_.clear();
  input_pos_ = 0;
  char buffer[4096];
  while (true) {
    flush();  // draws the screen again after a stop (Ctrl-Z, then fg)
    ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (timeout_ms < 0) input_ended_ = true;
      return kEndOfInput;
    }
    input_.assign(buffer, static_cast<std::size_t>(got));
    break;
  }
  return static_cast<unsigned char>(input_[input_pos_++]);
}

std::optional<std::string> PosixPlatform::read_line(std::size_t keep) {
  flush();
  // Keys typed unseen are edited here, shown as they are taken; otherwise
  // the terminal's line mode edits and shows the line.
  std::optional<std::string> edited;
  if (take_kept_keys()) {
    edited = edited_line();
    if (!edited) return std::nullopt;
  }
  std::size_t edited_pos = 0;
  auto next = [&] {
    if (!edited) return next_byte();
    if (edited_pos == edited->size()) return static_cast<int>('\n');
    return static_cast<int>(static_cast<unsigned char>((*edited)[edited_pos++]));
  };
  std::string line;
  bool any = false;
  std::size_t length = 0;  // of the whole line, kept or not
  bool ends_in_return = false;
  while (true) {
    int c = next();
    if (c == kEndOfInput) {
      if (!any) return std::nullopt;
      break;
    }
    any = true;
    if (c == '\n') break;
    ++length;
    ends_in_return = c == '\r';
    if (line.size() < keep) line.push_back(static_cast<char>(c));
  }
  // A "\r" just before the line end belongs to the line end; a "\r" that a
  // long line's cut happens to keep last is part of what was typed.
  if (ends_in_return && length <= keep) line.pop_back();
  return line;
}

bool PosixPlatform::take_kept_keys() {
  if (!terminal::is_terminal()) return false;
  if (terminal::muted()) {
    take_waiting_input();
    if (input_pos_ < input_.size()) return true;
    terminal::restore();
    // A key typed between the look and the change of mode is handed on
    // by the terminal at once, still unseen.
    take_waiting_input(/*once=*/true);
  } else {
    terminal::restore();
  }
  return input_pos_ < input_.size();
}

void PosixPlatform::take_waiting_input(bool once) {
  while (!input_ended_) {
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0) return;
    char buffer[4096];
    ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) input_ended_ = true;
    if (got <= 0) return;
    input_.erase(0, input_pos_);
    input_pos_ = 0;
    input_.append(buffer, static_cast<std::size_t>(got));
    if (once) return;
  }
}

std::optional<std::string> PosixPlatform::edited_line() {
  terminal::mute();
  LineEditor editor(terminal::line_keys());
  LineEditor::Step step = LineEditor::Step::kGoOn;
  while (step == LineEditor::Step::kGoOn) {
    // What the kept keys show goes out at once before a wait for more.
    if (input_pos_ >= input_.size()) flush();
    int c = next_byte();
    if (c == kEndOfInput) break;
    std::string echo;
    step = editor.take(static_cast<unsigned char>(c), echo);
    write(echo);
  }
  flush();
  terminal::restore();
  if (step == LineEditor::Step::kInputEnded) {
    // As in the terminal's line mode, the end-of-input key ends the input
    // for good; what was typed after it is not read.
    input_ended_ = true;
    input_pos_ = input_.size();
  }
  if (step != LineEditor::Step::kLineDone && editor.line().empty()) return std::nullopt;
  return editor.line();
}

int PosixPlatform::read_key() {
  flush();
  terminal::enter_key_mode();
  // The rest of a key that sends several bytes (an escape sequence, a
  // UTF-8 character) belongs to the same key; the key is its first byte.
  int first = kEndOfInput;
  terminal::read_key(
      [&](int milliseconds) {
        const int byte = next_byte(milliseconds);
        if (first == kEndOfInput) first = byte;
        return byte;
      },
      // The byte was the last one taken from the input kept here.
      [&](int) { --input_pos_; });
  terminal::restore();
  return first;
}

int PosixPlatform::run_command(std::string_view command_line) {
  return run_command_with(command_line, {});
}

std::optional<std::string> PosixPlatform::environment_variable(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

int PosixPlatform::run_command_with(std::string_view command_line,
                                    std::span<const std::string> variables) {
  // The command gets the screen as drawn so far and the terminal in its
  // normal mode; whatever it does to the terminal, it is ours again after.
  flush();
  terminal::restore();
  int result = run_through_shell(command_line, variables);
  terminal::restore();
  output_ += kOwnScreenState;
  shown_.clear();
  return result;
}

std::vector<std::string> PosixPlatform::find_files(std::string_view pattern) {
  return search_directory(pattern);
}

std::unique_ptr<TextFile> PosixPlatform::open_read(std::string_view name) {
  std::FILE* stream = open_case_insensitive(name, "r");
  return stream ? std::make_unique<TextFile>(stream) : nullptr;
}

std::string PosixPlatform::stored_name(std::string_view name) { return gearfray::stored_name(name); }

bool PosixPlatform::remove_file(std::string_view name) { return remove_case_insensitive(name); }

files::Removal PosixPlatform::remove_exact(std::string_view name) { return files::remove_exactly(name); }

std::unique_ptr<TextFile> PosixPlatform::open_write(std::string_view name) {
  std::FILE* stream = open_case_insensitive(name, "w");
  return stream ? std::make_unique<TextFile>(stream, TextFile::Use::kReplace) : nullptr;
}

std::unique_ptr<AppendedFile> PosixPlatform::open_appending(std::string_view name) {
  return std::make_unique<AppendingFile>(name);
}

std::int64_t PosixPlatform::calendar_seconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Every pause, of the screen (the title, the standings) or of the sound (a
// beep's), mutes the keyboard until the next read: whatever is typed
// meanwhile waits for that read, unseen until it takes it and shows it.
// Left to the terminal, keys typed during a beep would show at once and be
// wiped by the menu drawn after it, yet still be read.
void PosixPlatform::pause_ms(int milliseconds) {
  if (milliseconds > 0) terminal::mute();
  flush();
  if (milliseconds > 0) sleep_ms(milliseconds);
  if (after_pause_) after_pause_(milliseconds);
}

void PosixPlatform::end_program(int status) {
  flush();
  terminal::restore();
  // exit() destroys no platform: the lock file goes here.
  folder_lock_.release();
  std::exit(status);
}

}  // namespace gearfray
