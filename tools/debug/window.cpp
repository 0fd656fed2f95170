/*
 * Reports the terminal's size and turns a window resize into a key. follow_resizes installs a
 * handler that only sets a flag, and read_input_byte checks that flag before each wait for input,
 * returning kKeyResize once for each resize it sees.
 */
#include "tools/debug/window.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "tools/debug/keys.h"

namespace gearfray::debug {
namespace {

volatile sig_atomic_t resized = 0;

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
}

int read_input_byte(int milliseconds) {
  for (;;) {
    if (resized) {
      resized = 0;
      return kKeyResize;
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&input, 1, milliseconds);
    // A resize signal interrupts poll; looping back checks the flag before waiting again.
    if (ready < 0 && errno == EINTR) continue;
    // A timeout (0) or any other poll failure reads as no key.
    if (ready <= 0) return -1;
    unsigned char byte = 0;
    const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && errno == EINTR) continue;
    return -1;
  }
}

}  // namespace gearfray::debug
