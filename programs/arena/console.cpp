#include "programs/arena/console.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <string>

#include "files/descriptor.h"
#include "terminal/keys.h"
#include "terminal/owner.h"
#include "programs/arena/keys.h"

namespace gearfray::arena {
namespace {

// The alternate screen with the cursor hidden, and back.
constexpr char kEnterScreen[] = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J\x1b[H";
constexpr char kLeaveScreen[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

// The keyboard stops counting when the terminal goes away.
bool keyboard_gone = false;

// A change of the terminal's size only needs to end the wait in poll().
void on_resize(int) {}

void install(void (*handler)(int), std::initializer_list<int> signals) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int signal_number : signals) sigaction(signal_number, &action, nullptr);
}

}  // namespace

Console::Console(bool full_screen) : full_screen_(full_screen) {
  signal(SIGPIPE, SIG_IGN);
  terminal::Ownership arena;
  if (full_screen) {
    arena.take_text = kEnterScreen;
    arena.give_back_text = kLeaveScreen;
  }
  // Interrupt, terminate and hang-up halt play, so that the scores and the
  // stop flag are still written; a second one ends the program.
  arena.ask_to_stop = true;
  terminal::own(arena);
  // On the screen a change of the terminal's size ends the wait for keys.
  if (full_screen) install(on_resize, {SIGWINCH});
  terminal::take();
}

bool Console::take_redraw_request() { return terminal::take_resumed() && full_screen_; }

Console::~Console() { restore(); }

void Console::restore() { terminal::give_back(); }

bool Console::has_keyboard() const { return terminal::is_terminal() && terminal::taken() && !keyboard_gone; }

bool Console::stop_requested() { return terminal::stop_requested(); }

std::string Console::take_keys(int wait_ms) {
  if (!has_keyboard()) {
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
    keyboard_gone = true;
    return take_keys(wait_ms);
  }
  char buffer[256];
  ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (n <= 0) return {};
  std::string keys(buffer, static_cast<std::size_t>(n));
  // A key that the terminal sent in two reads is read whole before it is
  // decoded; an Escape that nothing follows in time is the Escape key.
  for (int more = 0; more < 8 && ends_in_a_cut_key(keys); ++more) {
    pollfd rest{STDIN_FILENO, POLLIN, 0};
    if (poll(&rest, 1, terminal::kEscapeSequenceMs) <= 0 || (rest.revents & POLLIN) == 0) break;
    n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    keys.append(buffer, static_cast<std::size_t>(n));
  }
  return keys;
}

std::optional<ScreenSize> Console::screen_size() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return std::nullopt;
  }
  return ScreenSize{size.ws_col, size.ws_row};
}

void Console::write(std::string_view text) { files::write_all(STDOUT_FILENO, text); }

}  // namespace gearfray::arena
