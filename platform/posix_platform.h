// The real platform: a VT100-style terminal on standard input and output
// (or a pipe or file, for scripted sessions), /bin/sh as the command
// processor, the file system of the current directory and the system clock.
// One object serves every seam, as they share the terminal: a command gets
// the screen drawn so far and the terminal in its normal mode, a pause mutes
// the keyboard (and is told to whatever keeps time by it), and the end of
// the program lets the folder's lock go.
#ifndef GEARFRAY_PLATFORM_POSIX_PLATFORM_H
#define GEARFRAY_PLATFORM_POSIX_PLATFORM_H

#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/command_runner.h"
#include "platform/console.h"
#include "platform/folder_lock.h"
#include "platform/play_folder.h"

namespace gearfray {

class PosixPlatform final : public Console,
                            public CommandRunner,
                            public PlayFolder,
                            public Clock {
 public:
  // Saves the terminal. nullptr and a reason in `error` when the platform
  // cannot be had (nothing stops it today).
  static std::unique_ptr<PosixPlatform> create(std::string& error);
  ~PosixPlatform() override;

  void clear_screen() override;
  void goto_xy(int column, int row) override;
  void write(std::string_view text) override;
  std::optional<std::string> read_line(std::size_t keep) override;
  int read_key() override;
  std::optional<TerminalSize> terminal_size() override;
  bool wait_for_resize_or_enter(TerminalSize now) override;
  int run_command(std::string_view command_line) override;
  int run_command_with(std::string_view command_line,
                       std::span<const std::string> variables) override;
  std::optional<std::string> environment_variable(std::string_view name) override;
  std::vector<std::string> find_files(std::string_view pattern) override;
  std::unique_ptr<TextFile> open_read(std::string_view name) override;
  std::unique_ptr<TextFile> open_write(std::string_view name) override;
  std::unique_ptr<AppendedFile> open_appending(std::string_view name) override;
  std::string stored_name(std::string_view name) override;
  bool remove_file(std::string_view name) override;
  files::Removal remove_exact(std::string_view name) override;
  FolderLockResult lock_play_folder() override { return folder_lock_.acquire(); }
  void unlock_play_folder() override { folder_lock_.release(); }
  std::int64_t calendar_seconds() override;
  void pause_ms(int milliseconds) override;

  // Told of every pause once it is over, however short: whatever keeps its
  // time by the program's pauses (the sound device's clock) follows it.
  void after_each_pause(std::function<void(int)> listener) { after_pause_ = std::move(listener); }

  // Writes out the buffered screen output.
  void flush();

 protected:
  void end_program(int status) override;

 private:
  PosixPlatform() = default;
  // The next byte of standard input, or kEndOfInput; with a timeout in
  // milliseconds (negative: wait as long as it takes), kEndOfInput also
  // when nothing arrives in time.
  int next_byte(int timeout_ms = -1);
  // Clears the terminal, whatever its size.
  void erase();
  // Keeps what goes to the screen after its last clear, for a redraw.
  void note_shown(std::string_view text);

  // --- Keys typed ahead (see read_line) ---
  // Whether keys wait that were typed unseen (during a pause, or read
  // ahead with a key), with those waiting in the terminal taken into
  // input_; the terminal is left in its normal mode when none wait.
  bool take_kept_keys();
  // Adds to input_ what standard input holds now, without waiting; at most
  // one read when `once`.
  void take_waiting_input(bool once = false);
  // The line, edited here so that kept keys show as they are taken; nullopt
  // at the end of input before any of it.
  std::optional<std::string> edited_line();

  // The too small size at which the player chose to go on.
  std::optional<TerminalSize> gone_on_at_;

  std::string output_;
  std::string shown_;  // the output since the last clear
  std::string input_;
  std::size_t input_pos_ = 0;
  bool input_ended_ = false;
  std::function<void(int)> after_pause_;
  FolderLock folder_lock_;
};

}  // namespace gearfray

#endif
