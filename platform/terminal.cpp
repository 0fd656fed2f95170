#include "platform/terminal.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>

namespace gearfray::terminal {

namespace {

termios saved_settings;
volatile sig_atomic_t have_terminal = 0;

// Restores the terminal, then lets the signal do what it would have done,
// so the exit status still tells how the program ended.
void restore_and_reraise(int signal_number) {
  if (have_terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void on_exit_restore() { restore(); }

}  // namespace

void save() {
  if (tcgetattr(STDIN_FILENO, &saved_settings) != 0) return;
  have_terminal = 1;
  std::atexit(on_exit_restore);
  struct sigaction action {};
  action.sa_handler = restore_and_reraise;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE,
                            SIGILL, SIGABRT}) {
    sigaction(signal_number, &action, nullptr);
  }
}

bool is_terminal() { return have_terminal != 0; }

void restore() {
  if (have_terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
}

void enter_key_mode() {
  if (!have_terminal) return;
  termios raw = saved_settings;
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

void mute() {
  if (!have_terminal) return;
  termios quiet = saved_settings;
  quiet.c_lflag &= ~ECHO;
  tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
}

void discard_typed_ahead() {
  if (have_terminal) tcflush(STDIN_FILENO, TCIFLUSH);
}

}  // namespace gearfray::terminal
