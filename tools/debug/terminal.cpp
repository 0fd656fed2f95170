#include "tools/debug/terminal.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gearfray::debug {
namespace {

constexpr char kShowCursor[] = "\x1b[?25h";
constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kClearScreen[] = "\x1b[H\x1b[2J";

// Shared with the signal handler, which may use only what is safe there.
termios saved_settings;
volatile sig_atomic_t settings_saved = 0;

constexpr int kRestoringSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT,
                                     SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void write_all(const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(STDOUT_FILENO, text, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    size -= static_cast<std::size_t>(written);
  }
}

void restore_settings() {
  if (settings_saved) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_settings);
  write_all(kShowCursor, sizeof kShowCursor - 1);
}

extern "C" void restore_and_reraise(int signal_number) {
  restore_settings();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// Ctrl-Z: the shell's settings and cursor back, then stop; on SIGCONT the
// single keys and the hidden cursor again, and the screen to draw again.
termios key_settings;
volatile sig_atomic_t redraw_wanted = 0;

extern "C" void stop_for_the_shell(int) {
  const int saved_errno = errno;
  restore_settings();
  // The default action stops; this handler comes back as it was (signal()
  // would add SA_RESTART, and a wait for a key must end at the next stop).
  struct sigaction stop_now {}, own {};
  stop_now.sa_handler = SIG_DFL;
  sigemptyset(&stop_now.sa_mask);
  sigaction(SIGTSTP, &stop_now, &own);
  sigset_t stop, before;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, &before);  // stops here until SIGCONT
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &own, nullptr);
  if (settings_saved) tcsetattr(STDIN_FILENO, TCSAFLUSH, &key_settings);
  write_all(kHideCursor, sizeof kHideCursor - 1);
  redraw_wanted = 1;
  errno = saved_errno;
}

}  // namespace

Terminal::Terminal() {
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_settings) == 0) {
    settings_saved = 1;
    for (int signal_number : kRestoringSignals) {
      struct sigaction action {};
      action.sa_handler = restore_and_reraise;
      sigemptyset(&action.sa_mask);
      sigaction(signal_number, &action, nullptr);
    }
    termios keys = saved_settings;
    keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    key_settings = keys;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &keys);
    struct sigaction stop {};
    stop.sa_handler = stop_for_the_shell;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, nullptr);
  }
  write_all(kHideCursor, sizeof kHideCursor - 1);
}

void Terminal::redraw_if_continued() {
  if (!redraw_wanted) return;
  redraw_wanted = 0;
  draw(shown_);
}

Terminal::~Terminal() {
  restore_settings();
  settings_saved = 0;
}

int Terminal::read_key() {
  unsigned char key = 0;
  for (;;) {
    redraw_if_continued();
    const ssize_t got = ::read(STDIN_FILENO, &key, 1);
    if (got == 1) return key;
    if (got < 0 && errno == EINTR) continue;
    return -1;
  }
}

bool Terminal::key_waiting(int milliseconds) {
  redraw_if_continued();
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return ::poll(&input, 1, milliseconds) > 0;
}

void Terminal::draw(const std::vector<std::string>& rows) {
  if (&rows != &shown_) shown_ = rows;
  std::string screen = kClearScreen;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    screen += rows[i];
    if (i + 1 < rows.size()) screen += "\r\n";
  }
  write_all(screen.data(), screen.size());
}

void Terminal::clear() { write_all(kClearScreen, sizeof kClearScreen - 1); }

}  // namespace gearfray::debug
