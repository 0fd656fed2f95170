// The debugger's window: the terminal's size, followed as it changes
// (SIGWINCH), and the bytes typed, read with a time limit.
#ifndef GEARFRAY_PROGRAMS_DEBUG_WINDOW_H
#define GEARFRAY_PROGRAMS_DEBUG_WINDOW_H

namespace gearfray::debug {

struct WindowSize {
  int columns = 0;
  int rows = 0;
};

// The terminal's size, or 0 by 0 when it does not say.
WindowSize window_size();

// From now on a change of the terminal's size interrupts a wait for input.
void follow_resizes();

// The next byte typed, waiting at most `milliseconds` (-1: as long as it
// takes): -1 at the end of input or when none came in time,
// terminal::kKeyResize when the terminal changed its size meanwhile.
int read_input_byte(int milliseconds);

}  // namespace gearfray::debug

#endif
