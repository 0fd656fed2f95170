// The player's terminal as the hub holds it, through the one terminal owner
// of every program of the game (terminal/owner.h): its settings are saved
// once and put back on every way out of the program (a normal exit, end of
// input, an error exit, SIGINT, SIGTERM, SIGHUP, SIGQUIT and the crash
// signals), so nothing ever leaves it without echo.
#ifndef GEARFRAY_PLATFORM_TERMINAL_H
#define GEARFRAY_PLATFORM_TERMINAL_H

#include "platform/line_editor.h"
#include "terminal/owner.h"

namespace gearfray::terminal {

// Saves the settings of standard input when it is a terminal and installs
// the handlers that restore them; SIGINT, SIGTERM, SIGHUP and SIGQUIT also
// end a command that runs (see end_running_command) before the program
// ends by the signal, terminal or not. Called again (with another
// standard input, as tests do), it saves that terminal instead.
void save();
// is_terminal(): whether save() found a terminal (terminal/owner.h).

// Puts the saved settings back (a no-op when there is no terminal).
void restore();

// One key at a time, no echo; left again by restore().
void enter_key_mode();

// --- Keys typed ahead ---
// The keyboard muted while the program pauses: typing shows nothing and
// each byte waits, as typed, for the next read (no line editing meanwhile).
// Left by restore() or enter_key_mode().
void mute();
// Whether the keyboard is muted or in key mode, so that whatever waits in
// it was typed unseen.
bool muted();
// The terminal's own editing keys, for editing a line of such keys.
LineKeys line_keys();

// Ctrl-Z (SIGTSTP, handled once save() found a terminal) gives the shell
// its settings back and stops the program; when it is continued, the mode
// it was in is set again and take_resumed() (terminal/owner.h) turns true,
// once, so that whatever waits for the keyboard draws the screen again.

}  // namespace gearfray::terminal

#endif
