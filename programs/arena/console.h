// The operator's terminal as an arena program uses it, held through the
// one terminal owner of every program of the game (terminal/owner.h).
// While a Console
// lives, standard input (when it is a terminal) gives keys one at a time
// without echo and, for the match on the screen, the match has the
// alternate screen with the cursor hidden. Everything is put back when the
// Console goes, at exit, and on every signal that ends the program; the
// signals that ask the program to stop (interrupt, terminate, hang-up)
// only ask: stop_requested() turns true, and the program halts play and
// writes its files as if the operator had pressed q. Ctrl-Z puts the
// terminal back and stops; when continued, the program takes the terminal
// again and draws the whole screen.
#ifndef GEARFRAY_PROGRAMS_ARENA_CONSOLE_H
#define GEARFRAY_PROGRAMS_ARENA_CONSOLE_H

#include <optional>
#include <string>
#include <string_view>

#include "programs/arena/layout.h"

namespace gearfray::arena {

// Where the keys come from: the real terminal, or a script in tests.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // The bytes typed so far, waiting up to `wait_ms` milliseconds for the
  // first one (0: do not wait). The wait also paces the match on the screen.
  virtual std::string take_keys(int wait_ms) = 0;
  // True once the program was asked to stop by a signal.
  virtual bool stop_requested() = 0;
  // The size of the screen, nullopt when it is unknown.
  virtual std::optional<ScreenSize> screen_size() { return std::nullopt; }
  // True (once) when what the screen shows can no longer be relied on, as
  // after the program was stopped and continued: the next frame is sent
  // whole.
  virtual bool take_redraw_request() { return false; }
  // True when no key can come any more: the input is no terminal, or the
  // terminal went away. A replay then plays to its end and leaves.
  virtual bool keys_ended() { return false; }
};

class Console : public KeySource {
 public:
  explicit Console(bool full_screen);
  ~Console() override;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Standard input is a terminal, so keys can be read.
  bool has_keyboard() const;
  std::string take_keys(int wait_ms) override;
  bool stop_requested() override;
  bool take_redraw_request() override;
  bool keys_ended() override { return !has_keyboard(); }
  // The terminal's size. A change of size (SIGWINCH) ends a wait in
  // take_keys() early, so that the screen follows it at once.
  std::optional<ScreenSize> screen_size() override;
  // Writes to standard output, all of it.
  void write(std::string_view text);
  // Puts the terminal back now (the destructor does it too).
  void restore();

 private:
  bool full_screen_;
};

}  // namespace gearfray::arena

#endif
