/*
 * Runs a program on the slave side of a pseudo-terminal and feeds all it writes through libvterm,
 * so tests can read the screen as rows, cells, cursor position and mode flags. The constructor
 * forks the child as a session leader with the pty as its controlling terminal and its standard
 * input, output and error, while the parent keeps the master side non-blocking. Output is taken in
 * only by pump, which type, every wait_* loop, resize and wait_exit call, so screen queries show
 * what the last pump delivered. wait_exit reaps the child once and keeps its status, and the
 * destructor kills a child that was never reaped.
 */
#include "tests/e2e/pty_session.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdlib>
#include <stdexcept>

namespace gearfray::e2e {

namespace {
using Clock = std::chrono::steady_clock;

// libvterm reports mode changes through this callback; `user` is the modes_ member handed over
// with the callback table, and returning 1 tells libvterm the property was taken.
int on_terminal_property(VTermProp property, VTermValue* value, void* user) {
  TerminalModes* modes = static_cast<TerminalModes*>(user);
  if (property == VTERM_PROP_CURSORVISIBLE) modes->cursor_visible = value->boolean != 0;
  if (property == VTERM_PROP_ALTSCREEN) modes->alternate_screen = value->boolean != 0;
  return 1;
}

// One shared table with only settermprop set; the value-initialized other callbacks stay null, so
// libvterm skips them.
const VTermScreenCallbacks kScreenCallbacks = [] {
  VTermScreenCallbacks callbacks{};
  callbacks.settermprop = on_terminal_property;
  return callbacks;
}();
}  // namespace

PtySession::PtySession(const std::string& program, const std::string& directory,
                       const std::vector<std::string>& environment, std::optional<RunAs> user,
                       PtySize size)
    : size_(size) {
  winsize window{};
  window.ws_row = static_cast<unsigned short>(size.rows);
  window.ws_col = static_cast<unsigned short>(size.columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &window) != 0) throw std::runtime_error("openpty");
  // before_ holds the slave's settings as opened, before the child can change them, so they can
  // later be compared with what the program leaves behind.
  tcgetattr(slave_, &before_);

  child_ = fork();
  if (child_ < 0) throw std::runtime_error("fork");
  if (child_ == 0) {
    // setsid leaves the child without a controlling terminal, so TIOCSCTTY can make the slave its
    // controlling terminal; keyboard signals and job control then reach the program.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    close(master_);
    // The slave is closed only when it is not one of 0, 1 or 2, which would close a descriptor
    // just duplicated.
    if (slave_ > 2) close(slave_);
    // Groups and group id are changed before the user id, because an unprivileged process can no
    // longer change them after setuid.
    if (user && (setgroups(0, nullptr) != 0 || setgid(user->gid) != 0 || setuid(user->uid) != 0)) {
      // The exit codes 125, 126 and 127 tell apart a failed user change, a failed chdir and a
      // failed exec in the wait status.
      _exit(125);
    }
    if (chdir(directory.c_str()) != 0) _exit(126);
    for (const auto& variable : environment) putenv(const_cast<char*>(variable.c_str()));
    // Set after the caller's variables, so it replaces any TERM among them.
    setenv("TERM", "xterm", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Non-blocking, so pump's read loop ends on EAGAIN once the output is drained instead of
  // hanging.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  vt_ = vterm_new(size.rows, size.columns);
  vterm_set_utf8(vt_, 1);
  VTermScreen* screen = vterm_obtain_screen(vt_);
  // As a terminal does: a program's alternate screen hides the main one.
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_set_callbacks(screen, &kScreenCallbacks, &modes_);
  vterm_screen_reset(screen, 1);
}

// Takes 1-based column and row as the other queries do; libvterm positions are 0-based.
bool PtySession::reverse_at(int column, int row) {
  VTermScreenCell cell;
  vterm_screen_get_cell(vterm_obtain_screen(vt_), VTermPos{row - 1, column - 1}, &cell);
  return cell.attrs.reverse != 0;
}

PtySession::~PtySession() {
  // status_ stays -1 until wait_exit reaps the child, so only an unreaped child is killed and
  // waited for, leaving no process behind.
  if (child_ > 0 && status_ == -1) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (vt_ != nullptr) vterm_free(vt_);
  close(master_);
  close(slave_);
}

void PtySession::type(const std::string& keys) {
  std::size_t sent = 0;
  while (sent < keys.size()) {
    // A write can be partial or fail with EAGAIN when the pty's input is full; pumping meanwhile
    // drains the child's output so it can go on reading.
    ssize_t n = ::write(master_, keys.data() + sent, keys.size() - sent);
    if (n > 0) sent += static_cast<std::size_t>(n);
    else pump(std::chrono::milliseconds(10));
  }
}

void PtySession::pump(std::chrono::milliseconds wait) {
  pollfd ready{master_, POLLIN, 0};
  // Waits up to `wait` for output; on timeout or error nothing is read.
  if (poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return;
  char buffer[4096];
  ssize_t n;
  // Reads until read returns 0 or fails, such as with EAGAIN when drained or an error once the
  // child's side is closed.
  while ((n = ::read(master_, buffer, sizeof buffer)) > 0) {
    vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
  }
}

std::string PtySession::row(int row) {
  std::string text;
  VTermScreen* screen = vterm_obtain_screen(vt_);
  for (int column = 0; column < size_.columns; ++column) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, VTermPos{row - 1, column}, &cell);
    uint32_t c = cell.chars[0];
    // Empty cells count as blanks and any code point of 128 or more as '?', so "é" reads as "?";
    // only the first character of a cell is kept.
    text += (c == 0) ? ' ' : (c < 128 ? static_cast<char>(c) : '?');
  }
  return text;
}

std::string PtySession::screen() {
  std::string all;
  for (int r = 1; r <= size_.rows; ++r) {
    std::string line = row(r);
    // An all-blank row gives npos, and npos + 1 wraps to 0, so the whole row is erased and the
    // line is empty.
    line.erase(line.find_last_not_of(' ') + 1);
    all += line + "\n";
  }
  return all;
}

int PtySession::cursor_column() {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

int PtySession::cursor_row() {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

bool PtySession::wait_for(int column, int row_number, const std::string& text,
                          std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (true) {
    // Compares only text.size() characters from the column; the screen is checked before the first
    // pump, so text already shown returns at once.
    if (row(row_number).compare(column - 1, text.size(), text) == 0) return true;
    if (Clock::now() >= deadline) return false;
    pump(std::chrono::milliseconds(20));
  }
}

bool PtySession::wait_for_anywhere(const std::string& text, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (true) {
    if (screen().find(text) != std::string::npos) return true;
    if (Clock::now() >= deadline) return false;
    pump(std::chrono::milliseconds(20));
  }
}

bool PtySession::wait_until_gone(const std::string& text, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (true) {
    if (screen().find(text) == std::string::npos) return true;
    if (Clock::now() >= deadline) return false;
    pump(std::chrono::milliseconds(20));
  }
}

void PtySession::resize(PtySize size) {
  // Output already written is interpreted at the old size before libvterm is resized; TIOCSWINSZ
  // on the master then tells the kernel the new size for the program.
  pump(std::chrono::milliseconds(0));
  size_ = size;
  vterm_set_size(vt_, size.rows, size.columns);
  winsize window{};
  window.ws_row = static_cast<unsigned short>(size.rows);
  window.ws_col = static_cast<unsigned short>(size.columns);
  ioctl(master_, TIOCSWINSZ, &window);
}

bool PtySession::wait_for_wrapped(const std::string& text, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (true) {
    std::string all;
    // Rows are joined without line ends, so text wrapped over a row end matches: at 80 columns,
    // "ab" closing row 1 and "c" opening row 2 give "abc".
    for (int r = 1; r <= size_.rows; ++r) all += row(r);
    if (all.find(text) != std::string::npos) return true;
    if (Clock::now() >= deadline) return false;
    pump(std::chrono::milliseconds(20));
  }
}

// Sent to the child's process id only.
void PtySession::signal(int signal_number) { kill(child_, signal_number); }

int PtySession::wait_exit(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (status_ == -1) {
    int status = 0;
    if (waitpid(child_, &status, WNOHANG) == child_) {
      status_ = status;
      break;
    }
    // On timeout -1 is returned and nothing recorded, so a later call can still reap the child.
    if (Clock::now() >= deadline) return -1;
    pump(std::chrono::milliseconds(20));
  }
  // After reaping, output still in the pty is taken in, so the screen shows what the program wrote
  // last.
  pump(std::chrono::milliseconds(50));
  return status_;
}

termios PtySession::settings() const {
  termios now{};
  // Reads the slave's current settings, which the program changes through its own descriptors on
  // the same terminal.
  tcgetattr(slave_, &now);
  return now;
}

}  // namespace gearfray::e2e
