// The debugger's terminal, held through the one terminal owner of every
// program of the game (terminal/owner.h): key presses one at a time without
// echo and the cursor hidden while it runs, and the settings it found put
// back on every way out, a signal included; Ctrl-Z hands the terminal to
// the shell until the program is continued, and then the screen is drawn
// again. Keys are read as every program of the game reads them
// (terminal/keys.h).
#ifndef GEARFRAY_PROGRAMS_DEBUG_TERMINAL_H
#define GEARFRAY_PROGRAMS_DEBUG_TERMINAL_H

#include <string>
#include <vector>

namespace gearfray::debug {

class Terminal {
 public:
  Terminal();  // saves the settings and switches to single keys
  ~Terminal();  // puts the settings back
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // The next key (terminal::Key), terminal::kKeyResize when the terminal
  // changed its size or the program was continued meanwhile, or
  // terminal::kKeyEnd at the end of input.
  int read_key();
  // Whether a key is waiting, after waiting at most `milliseconds`.
  bool key_waiting(int milliseconds);
  // Clears the screen and writes the rows from the top left corner.
  void draw(const std::vector<std::string>& rows);
  void clear();
  // After Ctrl-Z and SIGCONT, the rows last drawn again.
  void redraw_if_continued();

 private:
  std::vector<std::string> shown_;
  int put_back_ = -1;  // a byte read past a key, read again first
};

}  // namespace gearfray::debug

#endif
