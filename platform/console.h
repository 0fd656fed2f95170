// The player's console: the 80 by 25 text screen, the keyboard and the end
// of the program. A hub command that shows or asks anything is handed one.
#ifndef GEARFRAY_PLATFORM_CONSOLE_H
#define GEARFRAY_PLATFORM_CONSOLE_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace gearfray {

// A key read by read_key(): its first byte, or kEndOfInput.
inline constexpr int kEndOfInput = -1;

// The size of a terminal, in character cells.
struct TerminalSize {
  int columns = 0;
  int rows = 0;
  bool operator==(const TerminalSize&) const = default;
};

class Console {
 public:
  virtual ~Console() = default;

  // --- The screen, 80 by 25. Columns and rows count from 1. ---
  virtual void clear_screen() = 0;
  virtual void goto_xy(int column, int row) = 0;
  // Text at the cursor; "\n" moves to the start of the next row and a full
  // screen scrolls.
  virtual void write(std::string_view text) = 0;
  // printf-style text at the cursor.
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // --- The keyboard ---
  // One whole line, echoed as typed, without its line end. A longer line
  // than `keep` characters is consumed whole and cut to its first `keep`.
  // nullopt at the end of input. Keys typed before the read (during a
  // pause) are its first keys, shown as it takes them.
  virtual std::optional<std::string> read_line(std::size_t keep) = 0;
  // One key without echo; its first byte (0 to 255) or kEndOfInput. A key
  // that sends several bytes (an arrow, a UTF-8 character) is one key.
  virtual int read_key() = 0;

  // --- The terminal's size ---
  // The size of the terminal that the screen goes to; nullopt when the
  // screen goes to no terminal (or one that does not know its size).
  virtual std::optional<TerminalSize> terminal_size() = 0;
  // Waits until the terminal has another size than `now` (true) or the
  // player presses Enter (false; the line is consumed). False at once at
  // the end of input and when the keyboard is no terminal, whose input is
  // left for the questions it answers.
  virtual bool wait_for_resize_or_enter(TerminalSize now) = 0;

  // --- The end of the program: flushes and closes everything (the
  // terminal, the sound, the play folder's lock), never returns. ---
  [[noreturn]] void exit_program(int status);

 protected:
  // Ends the program; the real console exits, the fake throws.
  virtual void end_program(int status) = 0;
};

}  // namespace gearfray

#endif
