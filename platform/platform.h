// The one interface through which the hub reaches the machine: the 80 by 25
// text console and keyboard, the command processor, the directory, text
// files, the play folder's lock, the clock and the end of the program.
//
// Two implementations exist: PosixPlatform (the real terminal, /bin/sh, the
// file system) and FakePlatform (a scripted keyboard, a virtual screen and
// recorded side effects, for tests). Code outside platform/ never calls the
// operating system itself.
#ifndef GEARFRAY_PLATFORM_PLATFORM_H
#define GEARFRAY_PLATFORM_PLATFORM_H

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/ordinary_file.h"
#include "platform/folder_lock.h"
#include "platform/text_file.h"

namespace gearfray {

// What the command processor reports: started and ended (whatever the
// command itself did), or could not be started at all.
inline constexpr int kCommandRan = 0;
inline constexpr int kCommandNotStarted = -1;

// A key read by read_key(): its first byte, or kEndOfInput.
inline constexpr int kEndOfInput = -1;

// The size of a terminal, in character cells.
struct TerminalSize {
  int columns = 0;
  int rows = 0;
  bool operator==(const TerminalSize&) const = default;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // --- Console, 80 by 25. Columns and rows count from 1. ---
  virtual void clear_screen() = 0;
  virtual void goto_xy(int column, int row) = 0;
  // Text at the cursor; "\n" moves to the start of the next row and a full
  // screen scrolls.
  virtual void write(std::string_view text) = 0;
  // One whole line, echoed as typed, without its line end. A longer line
  // than `keep` characters is consumed whole and cut to its first `keep`.
  // nullopt at the end of input. Keys typed before the read (during a
  // pause) are its first keys, shown as it takes them.
  virtual std::optional<std::string> read_line(std::size_t keep) = 0;
  // One key without echo; its first byte (0 to 255) or kEndOfInput. A key
  // that sends several bytes (an arrow, a UTF-8 character) is one key.
  virtual int read_key() = 0;

  // --- The terminal's size ---
  // The size of the terminal that the screen goes to; nullopt when the
  // screen goes to no terminal (or one that does not know its size).
  virtual std::optional<TerminalSize> terminal_size() = 0;
  // Waits until the terminal has another size than `now` (true) or the
  // player presses Enter (false; the line is consumed). False at once at
  // the end of input and when the keyboard is no terminal, whose input is
  // left for the questions it answers.
  virtual bool wait_for_resize_or_enter(TerminalSize now) = 0;

  // --- Command processor ---
  // Runs one command line through the shell: kCommandRan or
  // kCommandNotStarted.
  virtual int run_command(std::string_view command_line) = 0;
  // The same with `variables` ("NAME=value") in the command's environment,
  // each in place of any variable of that name the program has.
  virtual int run_command_with(std::string_view command_line,
                               std::span<const std::string> variables) = 0;
  // A variable of the program's own environment; nullopt when it is not set.
  virtual std::optional<std::string> environment_variable(std::string_view name) = 0;

  // --- Directory search in the current directory ---
  // The ordinary files whose names match `pattern` ("*.rac") without
  // regard to letter case, in the order the directory yields them.
  virtual std::vector<std::string> find_files(std::string_view pattern) = 0;

  // --- Text files in the current directory ---
  // nullptr when the file cannot be opened. Reading finds a file whatever
  // the letter case of its name; writing creates or truncates it.
  virtual std::unique_ptr<TextFile> open_read(std::string_view name) = 0;
  virtual std::unique_ptr<TextFile> open_write(std::string_view name) = 0;
  // Adds `text` at the end of the file (created when missing), whole or
  // not at all; false when it could not. A file whose last line has no
  // line end gets one first.
  virtual bool append_file(std::string_view name, std::string_view text) = 0;
  // The name under which an existing file is stored, whatever the letter
  // case of `name`; `name` itself when there is no such file. For naming
  // the file on a command line.
  virtual std::string stored_name(std::string_view name) = 0;
  // Removes every file of the current directory named `name` whatever its
  // letter case; true when none is left (also when there was none).
  virtual bool remove_file(std::string_view name) = 0;
  // Removes the entry named exactly `name`, in no other letter case and
  // without a search of the directory (files::remove_exactly): for a file
  // removed at every game, whose case twins are already known to be gone.
  virtual files::Removal remove_exact(std::string_view name) = 0;

  // --- The play folder ---
  // Takes the lock that a hub holds on the current directory while it
  // plays: kBusy when another process holds it, kUnavailable when no lock
  // can be had there (nothing may be played then either). It is held until
  // unlock_play_folder() or the end of the program, however that comes.
  virtual FolderLockResult lock_play_folder() = 0;
  virtual void unlock_play_folder() = 0;

  // --- Clock ---
  virtual std::int64_t calendar_seconds() = 0;
  // What is typed during a pause is kept, unseen, for the reads after it.
  virtual void pause_ms(int milliseconds) = 0;

  // --- End of the program: flushes and closes everything, never returns. ---
  [[noreturn]] void exit_program(int status);

 protected:
  // Ends the program; the real platform exits, the fake throws.
  virtual void end_program(int status) = 0;
};

// The platform that the hub's code uses. main() installs the real one,
// tests install a fake.
Platform& platform();
void set_platform(Platform* p);

// printf-style text at the cursor of the current platform.
void print(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace gearfray

#endif
