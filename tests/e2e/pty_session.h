// Runs a real program under a pseudo-terminal (80 by 25 unless told
// otherwise) and reads its screen through a terminal emulator, as a person
// at that terminal would.
#ifndef GEARFRAY_TESTS_E2E_PTY_SESSION_H
#define GEARFRAY_TESTS_E2E_PTY_SESSION_H

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct VTerm;

namespace gearfray::e2e {

// A user and group to run the program as (the test must be root for it).
struct RunAs {
  uid_t uid;
  gid_t gid;
};

struct PtySize {
  int columns = 80;
  int rows = 25;
};

struct TerminalModes {
  bool cursor_visible = true;
  bool alternate_screen = false;
};

class PtySession {
 public:
  // Starts `program` in `directory` with `environment` added to ours, as
  // `user` when one is given, on a terminal of `size`.
  PtySession(const std::string& program, const std::string& directory,
             const std::vector<std::string>& environment = {},
             std::optional<RunAs> user = std::nullopt, PtySize size = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Types bytes at the keyboard.
  void type(const std::string& keys);

  // Waits until `text` stands at (column, row), both from 1; false when it
  // does not within the timeout.
  bool wait_for(int column, int row, const std::string& text,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until `text` is anywhere on the screen.
  bool wait_for_anywhere(const std::string& text,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Waits until `text` is nowhere on the screen.
  bool wait_until_gone(const std::string& text,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Waits until `text` stands on the screen as the terminal wraps it: read
  // across the ends of the rows.
  bool wait_for_wrapped(const std::string& text,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Takes in what the program has written, waiting at most `wait` for
  // something: a program whose output is not read stops when the terminal
  // is full, so a test that waits for something else keeps calling this.
  void drain(std::chrono::milliseconds wait) { pump(wait); }

  std::string row(int row);  // every column of a row
  std::string screen();      // every row, trailing blanks dropped
  int cursor_column();
  int cursor_row();
  // The terminal's modes as the program left them: the cursor shown, the
  // alternate screen in use, and the cell at (column, row) in reverse video.
  bool cursor_visible() const { return modes_.cursor_visible; }
  bool alternate_screen() const { return modes_.alternate_screen; }
  bool reverse_at(int column, int row);

  // Gives the terminal another size, as a person dragging its window does:
  // the program gets SIGWINCH.
  void resize(PtySize size);

  void signal(int signal_number);
  // The program's process, which leads its own session and process group.
  pid_t pid() const { return child_; }
  // Waits for the program to end; its wait status, or -1 on a timeout.
  int wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // The terminal's settings now, and as they were before the program ran.
  termios settings() const;
  const termios& settings_before() const { return before_; }

 private:
  // Feeds the emulator whatever the program has written, waiting at most
  // `wait` for something to arrive.
  void pump(std::chrono::milliseconds wait);

  PtySize size_;
  int master_ = -1;
  int slave_ = -1;  // held open so the terminal outlives the program
  pid_t child_ = -1;
  int status_ = -1;
  termios before_{};
  VTerm* vt_ = nullptr;
  TerminalModes modes_;  // as the emulator reports them
};

}  // namespace gearfray::e2e

#endif
