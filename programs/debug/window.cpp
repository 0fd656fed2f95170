#include "programs/debug/window.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "terminal/keys.h"

namespace gearfray::debug {
namespace {

volatile sig_atomic_t resized = 0;
// The signal mask to wait for input under: SIGWINCH is blocked at all
// other times, so that a resize cannot come between the look at `resized`
// and the wait, and be missed until the next key.
sigset_t waiting_mask;
bool following = false;

extern "C" void note_resize(int) { resized = 1; }

}  // namespace

WindowSize window_size() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_col, size.ws_row};
}

void follow_resizes() {
  struct sigaction action {};
  action.sa_handler = note_resize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait for a key ends, and the screen is drawn again
  sigaction(SIGWINCH, &action, nullptr);
  sigset_t winch;
  sigemptyset(&winch);
  sigaddset(&winch, SIGWINCH);
  if (sigprocmask(SIG_BLOCK, &winch, &waiting_mask) != 0) return;
  sigdelset(&waiting_mask, SIGWINCH);
  following = true;
}

int read_input_byte(int milliseconds) {
  for (;;) {
    if (resized) {
      resized = 0;
      return terminal::kKeyResize;
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    timespec limit{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    const int ready =
        ::ppoll(&input, 1, milliseconds < 0 ? nullptr : &limit, following ? &waiting_mask : nullptr);
    // A signal (a stop and continue, Ctrl-Z then fg) asks for the screen
    // to be drawn again, as a resize does.
    if (ready < 0 && errno == EINTR) return terminal::kKeyResize;
    if (ready <= 0) return -1;
    unsigned char byte = 0;
    const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && errno == EINTR) continue;
    return -1;
  }
}

}  // namespace gearfray::debug
