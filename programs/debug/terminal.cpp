#include "programs/debug/terminal.h"

#include <poll.h>
#include <unistd.h>

#include "files/descriptor.h"
#include "terminal/keys.h"
#include "terminal/owner.h"
#include "programs/debug/window.h"

namespace gearfray::debug {
namespace {

constexpr char kShowCursor[] = "\x1b[?25h";
constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kClearScreen[] = "\x1b[H\x1b[2J";

}  // namespace

Terminal::Terminal() {
  terminal::Ownership debugger;
  debugger.take_text = kHideCursor;
  debugger.give_back_text = kShowCursor;
  // Keys typed before the debugger started, or left when it ends, are
  // meant for nobody.
  debugger.drop_unread = true;
  terminal::own(debugger);
  terminal::take();
}

Terminal::~Terminal() { terminal::give_back(); }

void Terminal::redraw_if_continued() {
  if (terminal::take_resumed()) draw(shown_);
}

// A stop and continue (Ctrl-Z, fg) while the screen was being drawn is
// caught up with before the next wait: the screen last drawn is drawn
// again. One during the wait ends it as a resize does.
int Terminal::read_key() {
  return terminal::read_key(
      [this](int milliseconds) {
        if (put_back_ >= 0) {
          const int byte = put_back_;
          put_back_ = -1;
          return byte;
        }
        redraw_if_continued();
        return read_input_byte(milliseconds);
      },
      [this](int byte) { put_back_ = byte; });
}

bool Terminal::key_waiting(int milliseconds) {
  if (put_back_ >= 0) return true;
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
  files::write_all(STDOUT_FILENO, screen);
}

void Terminal::clear() { files::write_all(STDOUT_FILENO, kClearScreen); }

}  // namespace gearfray::debug
