// The debugger's terminal: key presses one at a time without echo while it
// runs, and the settings it found put back on every way out, a signal
// included; Ctrl-Z hands the terminal to the shell until the program is
// continued, and then the screen is drawn again.
#ifndef GEARFRAY_TOOLS_DEBUG_TERMINAL_H
#define GEARFRAY_TOOLS_DEBUG_TERMINAL_H

#include <string>
#include <vector>

namespace gearfray::debug {

class Terminal {
 public:
  Terminal();  // saves the settings and switches to single keys
  ~Terminal();  // puts the settings back
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // The next key, or -1 at the end of input.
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
};

}  // namespace gearfray::debug

#endif
