#include "terminal/owner.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "files/descriptor.h"

namespace gearfray::terminal {
namespace {

// Shared with the signal handlers, which use only what is safe there.
Ownership held;
termios found_settings;
termios key_settings;
volatile sig_atomic_t have_terminal = 0;
volatile sig_atomic_t keys_taken = 0;
volatile sig_atomic_t text_written = 0;
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t stop_signals = 0;
// Continued while not in the foreground (bg, or the shell had not given
// the terminal yet): what the program held is taken once it is there.
volatile sig_atomic_t take_pending = 0;
volatile sig_atomic_t pending_keys = 0;
volatile sig_atomic_t pending_text = 0;

constexpr int kAskingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// While it lives, SIGTTOU is held back: a program that is not in the
// foreground (the shell took the terminal back while this one was still
// giving it back) sets the terminal or writes to it without being stopped
// in the middle, which would leave it stopped again after fg.
class TtouHeld {
 public:
  TtouHeld() {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before_);
  }
  ~TtouHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  TtouHeld(const TtouHeld&) = delete;
  TtouHeld& operator=(const TtouHeld&) = delete;

 private:
  sigset_t before_;
};

// Whether this program's process group has the terminal: also when it has
// none, or the terminal is not its controlling terminal (no job control
// can stop it then).
bool in_foreground() {
  if (!have_terminal) return true;
  const pid_t foreground = tcgetpgrp(STDIN_FILENO);
  return foreground < 0 || foreground == getpgrp();
}

// Text for the terminal, written whole with SIGTTOU held back.
void write_terminal(const char* text) {
  TtouHeld held_back;
  files::write_all(STDOUT_FILENO, text);
}

void apply(const termios& settings) {
  if (!have_terminal) return;
  TtouHeld held_back;
  tcsetattr(STDIN_FILENO, held.drop_unread ? TCSAFLUSH : TCSANOW, &settings);
}

// Async-signal-safe, as are the ones below. Only a program in the
// foreground takes the terminal; one that is not takes it when it is
// continued there.
void take_now() {
  keys_taken = 1;
  if (!in_foreground()) {
    take_pending = 1;
    pending_keys = 1;
    pending_text = *held.take_text != '\0';
    return;
  }
  apply(key_settings);
  if (!text_written && *held.take_text != '\0') {
    write_terminal(held.take_text);
    text_written = 1;
  }
}

void give_back_now() {
  keys_taken = 0;
  take_pending = 0;
  apply(found_settings);
  if (text_written) {
    text_written = 0;
    write_terminal(held.give_back_text);
  }
}

// Ends whatever the program started, puts the terminal back, then lets the
// signal do what it would have done, so the exit status still tells how the
// program ended. What does not end by the signal is killed once the
// terminal is back.
void give_back_and_reraise(int signal_number) {
  const bool ended = held.end_children == nullptr || held.end_children(signal_number);
  give_back_now();
  if (!ended && held.kill_children != nullptr) held.kill_children();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// The first request to stop is noted; a second one ends the program.
void note_stop_request(int signal_number) {
  if (stop_signals == 0) {
    stop_signals = 1;
    return;
  }
  give_back_and_reraise(signal_number);
}

// The terminal as the program held it before a stop.
void take_back(bool keys, bool text) {
  apply(keys ? key_settings : found_settings);
  if (text) {
    write_terminal(held.take_text);
    text_written = 1;
  }
}

// Ctrl-Z: the shell gets the terminal as it was found while the program is
// stopped; on SIGCONT the program takes it back as it held it, and notes
// that its screen is to be drawn again.
void stop_for_the_shell(int) {
  const int saved_errno = errno;
  const bool had_keys = keys_taken != 0;
  const bool had_text = text_written != 0;
  if (in_foreground()) {
    give_back_now();
  } else {
    // The shell has taken the terminal back already (it saw another
    // process of the job stop first) and may have written on it: its
    // settings go back, but the screen is left as it stands, so that what
    // the shell wrote stays in sight; it is given back if the program ends.
    keys_taken = 0;
    take_pending = 0;
    apply(found_settings);
  }
  // The default action stops; this handler comes back as it was (signal()
  // would add SA_RESTART, and a wait for a key must end at the next stop).
  struct sigaction stop_now {}, own_handler {};
  stop_now.sa_handler = SIG_DFL;
  sigemptyset(&stop_now.sa_mask);
  sigaction(SIGTSTP, &stop_now, &own_handler);
  sigset_t stop, before;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, &before);  // stops here until SIGCONT
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &own_handler, nullptr);
  keys_taken = had_keys;
  if (!in_foreground()) {
    // Continued in the background: the terminal is the shell's until fg.
    take_pending = 1;
    pending_keys = had_keys;
    pending_text = had_text;
  } else {
    take_back(had_keys, had_text);
  }
  resumed = 1;
  errno = saved_errno;
}

// SIGCONT: a program continued in the foreground after it was continued
// (or stopped, by SIGTTIN) away from it takes what it held.
void continued(int) {
  if (!take_pending || !in_foreground()) return;
  const int saved_errno = errno;
  take_pending = 0;
  take_back(pending_keys != 0, pending_text != 0);
  resumed = 1;
  errno = saved_errno;
}

void install(void (*handler)(int), int signal_number, int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, nullptr);
}

void give_back_at_exit() { give_back_now(); }

}  // namespace

void own(const Ownership& ownership) {
  static bool exit_hook = false;
  held = ownership;
  if (held.take_text == nullptr) held.take_text = "";
  if (held.give_back_text == nullptr) held.give_back_text = "";
  have_terminal = 0;
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &found_settings) == 0) {
    key_settings = found_settings;
    key_settings.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    key_settings.c_cc[VMIN] = 1;
    key_settings.c_cc[VTIME] = 0;
    have_terminal = 1;
  }
  if (!exit_hook) exit_hook = std::atexit(give_back_at_exit) == 0;

  // The signals that end the program from outside are handled whether or
  // not there is anything to put back, so that what the program started
  // ends with it; the crash signals and Ctrl-Z only where there is.
  for (int signal_number : kAskingSignals) {
    if (held.ask_to_stop) {
      install(note_stop_request, signal_number, 0);
    } else {
      install(give_back_and_reraise, signal_number, SA_RESETHAND);
    }
  }
  install(give_back_and_reraise, SIGQUIT, SA_RESETHAND);
  if (!have_terminal && *held.take_text == '\0') return;
  for (int signal_number : kCrashSignals) install(give_back_and_reraise, signal_number, SA_RESETHAND);
  // Without SA_RESTART: a wait for a key ends, so the screen is redrawn.
  install(stop_for_the_shell, SIGTSTP, 0);
  // A stop that comes while the terminal is being taken back waits for it.
  struct sigaction on_continue {};
  on_continue.sa_handler = continued;
  sigemptyset(&on_continue.sa_mask);
  sigaddset(&on_continue.sa_mask, SIGTSTP);
  on_continue.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &on_continue, nullptr);
}

bool is_terminal() { return have_terminal != 0; }

const termios& saved_settings() { return found_settings; }

void take() { take_now(); }

void give_back() { give_back_now(); }

bool taken() { return keys_taken != 0; }

bool take_resumed() {
  if (!resumed) return false;
  resumed = 0;
  return true;
}

bool stop_requested() { return stop_signals != 0; }

}  // namespace gearfray::terminal
