#include "platform/terminal.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>

#include "platform/command_processor.h"

namespace gearfray::terminal {

namespace {

termios saved_settings;
volatile sig_atomic_t have_terminal = 0;

// The mode the program has the terminal in, to take it back in after a
// stop; and whether it was stopped and continued since last asked.
enum Mode : sig_atomic_t { kNormal, kKeys };
volatile sig_atomic_t mode = kNormal;
volatile sig_atomic_t resumed = 0;

void set_mode(int wanted) {
  if (!have_terminal) return;
  termios settings = saved_settings;
  if (wanted == kKeys) {
    settings.c_lflag &= ~(ICANON | ECHO);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &settings);
}

// Ctrl-Z: the shell gets its terminal settings back while the program is
// stopped; on SIGCONT the program takes the terminal back in its own mode
// and notes that its screen is to be drawn again.
void stop_for_the_shell(int) {
  const int saved_errno = errno;
  if (have_terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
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
  set_mode(mode);
  resumed = 1;
  errno = saved_errno;
}

// Ends the command that runs (so no program of ours is left running),
// restores the terminal, then lets the signal do what it would have done,
// so the exit status still tells how the program ended. A command that
// does not end by the signal is killed after the terminal is restored, and
// this program with it when it leads the process group.
void restore_and_reraise(int signal_number) {
  bool ended = end_running_command(signal_number);
  if (have_terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
  if (!ended) kill_running_command();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void on_exit_restore() { restore(); }

}  // namespace

void save() {
  if (tcgetattr(STDIN_FILENO, &saved_settings) == 0) {
    have_terminal = 1;
    std::atexit(on_exit_restore);
  }
  struct sigaction action {};
  action.sa_handler = restore_and_reraise;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  // The signals that end the program from outside are handled with or
  // without a terminal, so a command that runs ends with the program; the
  // crash signals only where there is a terminal to put back.
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal_number, &action, nullptr);
  if (!have_terminal) return;
  for (int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    sigaction(signal_number, &action, nullptr);
  }
  // Without SA_RESTART: a wait for a key ends, so the screen is redrawn.
  struct sigaction stop {};
  stop.sa_handler = stop_for_the_shell;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
}

bool take_resumed() {
  if (!resumed) return false;
  resumed = 0;
  return true;
}

bool is_terminal() { return have_terminal != 0; }

void restore() {
  mode = kNormal;
  set_mode(kNormal);
}

void enter_key_mode() {
  mode = kKeys;
  set_mode(kKeys);
}

void mute() { enter_key_mode(); }

bool muted() {
  termios now{};
  return have_terminal && tcgetattr(STDIN_FILENO, &now) == 0 && (now.c_lflag & (ICANON | ECHO)) == 0;
}

LineKeys line_keys() {
  auto key = [](cc_t c) { return c == _POSIX_VDISABLE ? kNoKey : static_cast<int>(c); };
  LineKeys keys;
  keys.erase = key(saved_settings.c_cc[VERASE]);
  keys.kill = key(saved_settings.c_cc[VKILL]);
  keys.word_erase = saved_settings.c_lflag & IEXTEN ? key(saved_settings.c_cc[VWERASE]) : kNoKey;
  keys.end_of_input = key(saved_settings.c_cc[VEOF]);
  return keys;
}

}  // namespace gearfray::terminal
