#include "tools/arena/console.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <string>

namespace gearfray::arena {
namespace {

// The alternate screen with the cursor hidden, and back.
constexpr char kEnterScreen[] = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J\x1b[H";
constexpr char kLeaveScreen[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

// What the signal handlers need, kept where they can reach it safely.
termios saved_settings;
volatile sig_atomic_t keyboard_taken = 0;
volatile sig_atomic_t screen_taken = 0;
volatile sig_atomic_t stop_signals = 0;

void write_all(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

// Async-signal-safe: only tcsetattr and write.
void put_back() {
  if (screen_taken) {
    write_all(STDOUT_FILENO, kLeaveScreen, sizeof kLeaveScreen - 1);
    screen_taken = 0;
  }
  if (keyboard_taken) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
    keyboard_taken = 0;
  }
}

void on_fatal_signal(int signal_number) {
  put_back();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// The first request to stop is noted; a second one ends the program.
void on_stop_signal(int signal_number) {
  if (stop_signals == 0) {
    stop_signals = 1;
    return;
  }
  on_fatal_signal(signal_number);
}

void put_back_at_exit() { put_back(); }

// Ctrl-Z: the terminal goes back to the shell as it was found and the
// program stops; on SIGCONT it takes the keyboard and the screen again, and
// the screen is to be drawn whole (redraw_wanted).
termios key_settings;
volatile sig_atomic_t redraw_wanted = 0;

void stop_for_the_shell(int) {
  const int saved_errno = errno;
  const bool had_keyboard = keyboard_taken != 0;
  const bool had_screen = screen_taken != 0;
  put_back();
  // The default action stops; this handler comes back as it was (signal()
  // would add SA_RESTART, and a wait for a key must end at the next stop).
  struct sigaction stop_now {}, own {};
  stop_now.sa_handler = SIG_DFL;
  sigemptyset(&stop_now.sa_mask);
  sigaction(SIGTSTP, &stop_now, &own);
  sigset_t stop, before;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, &before);  // stops here until SIGCONT
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &own, nullptr);
  if (had_keyboard) {
    tcsetattr(STDIN_FILENO, TCSANOW, &key_settings);
    keyboard_taken = 1;
  }
  if (had_screen) {
    write_all(STDOUT_FILENO, kEnterScreen, sizeof kEnterScreen - 1);
    screen_taken = 1;
    redraw_wanted = 1;
  }
  errno = saved_errno;
}

// A change of the terminal's size only needs to end the wait in poll().
void on_resize(int) {}

void install(void (*handler)(int), std::initializer_list<int> signals) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int signal_number : signals) sigaction(signal_number, &action, nullptr);
}

}  // namespace

Console::Console(bool full_screen) {
  signal(SIGPIPE, SIG_IGN);
  install(on_stop_signal, {SIGINT, SIGTERM, SIGHUP});
  install(on_fatal_signal, {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT});
  // On the screen a change of the terminal's size ends the wait for keys.
  if (full_screen) install(on_resize, {SIGWINCH});
  std::atexit(put_back_at_exit);
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_settings) == 0) {
    termios keys = saved_settings;
    keys.c_lflag &= ~(ICANON | ECHO);
    keys.c_cc[VMIN] = 0;
    keys.c_cc[VTIME] = 0;
    key_settings = keys;
    keyboard_taken = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &keys);
  }
  if (full_screen) {
    screen_taken = 1;
    write_all(STDOUT_FILENO, kEnterScreen, sizeof kEnterScreen - 1);
  }
  install(stop_for_the_shell, {SIGTSTP});
}

bool Console::take_redraw_request() {
  if (!redraw_wanted) return false;
  redraw_wanted = 0;
  return true;
}

Console::~Console() { restore(); }

void Console::restore() { put_back(); }

bool Console::has_keyboard() const { return keyboard_taken != 0; }

bool Console::stop_requested() { return stop_signals != 0; }

std::string Console::take_keys(int wait_ms) {
  if (!keyboard_taken) {
    if (wait_ms > 0) {
      timespec pause{wait_ms / 1000, (wait_ms % 1000) * 1000000L};
      nanosleep(&pause, nullptr);
    }
    return {};
  }
  pollfd ready{STDIN_FILENO, POLLIN, 0};
  if (poll(&ready, 1, wait_ms) <= 0) return {};
  if ((ready.revents & POLLIN) == 0) {
    // The terminal is gone: nothing more will come, but keep the pace.
    keyboard_taken = 0;
    return take_keys(wait_ms);
  }
  char buffer[256];
  ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::optional<ScreenSize> Console::screen_size() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return std::nullopt;
  }
  return ScreenSize{size.ws_col, size.ws_row};
}

void Console::write(std::string_view text) { write_all(STDOUT_FILENO, text.data(), text.size()); }

}  // namespace gearfray::arena
