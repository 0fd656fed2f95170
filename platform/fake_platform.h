// A fake of each seam for tests: a scripted keyboard on an 80 by 25 virtual
// screen and an exit that ends the code under test by throwing
// ProgramExit, recorded commands, the play folder's files with made-up
// refusals and lock, and a fake clock. FakeHub (fake_hub.h) holds one of
// each.
#ifndef GEARFRAY_PLATFORM_FAKE_PLATFORM_H
#define GEARFRAY_PLATFORM_FAKE_PLATFORM_H

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/command_runner.h"
#include "platform/console.h"
#include "platform/play_folder.h"
#include "platform/virtual_screen.h"
#include "tests/support/program_exit.h"
#include "tests/support/scratch.h"

namespace gearfray {

// A scripted keyboard and an 80 by 25 virtual screen; ending the program
// throws ProgramExit.
class FakeConsole : public Console {
 public:
  // --- The test's side ---
  // Queues a typed line (Enter is added) or raw keyboard bytes.
  void type_line(std::string_view line);
  void type(std::string_view bytes);
  bool keyboard_empty() const { return input_pos_ >= input_.size(); }

  VirtualScreen& screen() { return screen_; }
  // Everything written, in order, as one text (clears and cursor moves
  // leave no trace in it).
  const std::string& output() const { return output_; }
  // The screen as it stood just before each clear, oldest first.
  const std::vector<std::string>& cleared_screens() const { return cleared_screens_; }
  // The cursor (column, row) at every line or key read, oldest first.
  std::vector<std::pair<int, int>> read_positions;
  // Called at every key read, before the key is taken.
  std::function<void()> on_key;

  // The terminal's size (nullopt: no terminal), and the sizes it takes, one
  // at each wait for a resize; when none is left, the wait reads a line.
  std::optional<TerminalSize> size = TerminalSize{kScreenColumns, kScreenRows};
  std::vector<TerminalSize> resizes;
  int resize_waits = 0;  // waits for a resize or Enter so far

  // --- Console ---
  void clear_screen() override;
  void goto_xy(int column, int row) override;
  void write(std::string_view text) override;
  std::optional<std::string> read_line(std::size_t keep) override;
  int read_key() override;
  std::optional<TerminalSize> terminal_size() override { return size; }
  bool wait_for_resize_or_enter(TerminalSize now) override;

 protected:
  void end_program(int status) override;

 private:
  void erase();
  // The too small size at which the player chose to go on.
  std::optional<TerminalSize> gone_on_at_;

  std::string input_;
  std::size_t input_pos_ = 0;
  VirtualScreen screen_;
  std::string output_;
  std::vector<std::string> cleared_screens_;
};

// Recorded command lines and a made-up environment.
class FakeCommandRunner : public CommandRunner {
 public:
  // Every command line run, and what runs it: by default each returns
  // kCommandRan and does nothing.
  std::vector<std::string> lines;
  std::function<int(const std::string&)> on_command;
  // The variables each command line was given, beside `lines`.
  std::vector<std::vector<std::string>> line_variables;
  // The program's own environment.
  std::map<std::string, std::string> variables;

  int run_command(std::string_view command_line) override;
  int run_command_with(std::string_view command_line,
                       std::span<const std::string> variables) override;
  std::optional<std::string> environment_variable(std::string_view name) override;
};

// The files and the directory search are the real ones of the current
// directory, so a test runs in a temporary directory of its own (see
// ScratchDirectory); the lock is made up, and so are refusals.
class FakePlayFolder : public PlayFolder {
 public:
  // Names (compared without letter case) that fail to open or remove.
  std::set<std::string> refuse_read;
  std::set<std::string> refuse_write;
  std::set<std::string> refuse_remove;
  // Every removal asked for, in order: "any case NAME" (remove_file, which
  // searches the directory) or "exact NAME" (remove_exact).
  std::vector<std::string> removals;
  // Every file of lines opened for appending (open_appending), in order.
  // Its appends meet refuse_write as it stands at each one.
  std::vector<std::string> appending;

  // Another hub holds the play folder's lock; no lock can be had at all;
  // whether this one holds it.
  bool folder_busy = false;
  bool folder_unlockable = false;
  bool folder_locked = false;

  std::vector<std::string> find_files(std::string_view pattern) override;
  std::unique_ptr<TextFile> open_read(std::string_view name) override;
  std::unique_ptr<TextFile> open_write(std::string_view name) override;
  std::unique_ptr<AppendedFile> open_appending(std::string_view name) override;
  std::string stored_name(std::string_view name) override;
  bool remove_file(std::string_view name) override;
  files::Removal remove_exact(std::string_view name) override;
  FolderLockResult lock_play_folder() override;
  void unlock_play_folder() override { folder_locked = false; }
};

// A clock that stands still but for what a test sets, and pauses that are
// recorded, not slept.
class FakeClock : public Clock {
 public:
  std::int64_t seconds = 0;  // the calendar clock
  std::vector<int> pauses;   // every pause, in milliseconds, oldest first

  std::int64_t calendar_seconds() override { return seconds; }
  void pause_ms(int milliseconds) override { pauses.push_back(milliseconds); }
};

}  // namespace gearfray

#endif
