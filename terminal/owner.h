// The player's terminal, as the one program that holds it at a time (the
// hub, or the companion program it runs) holds it. Its settings are saved
// once and put back on every way out of the program: a normal exit, an
// error exit, SIGINT, SIGTERM, SIGHUP, SIGQUIT and the crash signals, so
// nothing ever leaves it without echo or without a cursor. Ctrl-Z
// (SIGTSTP) gives the shell the terminal as it was found and stops the
// program; when it is continued (fg), the program takes the terminal back
// as it held it and take_resumed() turns true, once, so that it draws its
// screen again.
#ifndef GEARFRAY_TERMINAL_OWNER_H
#define GEARFRAY_TERMINAL_OWNER_H

#include <termios.h>

namespace gearfray::terminal {

// What a program does with the terminal beyond its settings.
struct Ownership {
  // Written to standard output as the program takes the terminal (the
  // alternate screen, the cursor hidden) and as it gives it back; the
  // second is written only when the first was.
  const char* take_text = "";
  const char* give_back_text = "";
  // Input typed and not read yet is dropped as the keys are taken and as
  // they are given back, so nothing typed before reaches the program and
  // nothing left over reaches the shell.
  bool drop_unread = false;
  // SIGINT, SIGTERM and SIGHUP only ask the program to stop
  // (stop_requested() turns true); a second one ends it.
  bool ask_to_stop = false;
  // For the program that runs other programs: called by the handler of a
  // signal that ends this one, before the terminal is put back, so that
  // what it started ends too; true when nothing it started runs any more.
  // When it says false, `kill_children` is called once the terminal is
  // back. Both must be async-signal-safe.
  bool (*end_children)(int signal_number) = nullptr;
  void (*kill_children)() = nullptr;
};

// Saves the settings of standard input when it is a terminal and installs
// the handlers that put them back. Called again (with another standard
// input, as tests do), it saves that terminal's settings instead.
void own(const Ownership& ownership);
// Whether own() found a terminal on standard input.
bool is_terminal();
// The settings own() saved (meaningful only on a terminal).
const termios& saved_settings();

// Takes the terminal: keys one at a time without echo (on a terminal), and
// the take text.
void take();
// Gives it back as it was found: the saved settings (on a terminal, also
// when it was not taken, whatever a program run meanwhile did to them),
// and the give-back text when the take text was written.
void give_back();
// Whether the program holds the terminal (between take() and give_back()).
bool taken();

// True, once, after the program was stopped and continued.
bool take_resumed();
// True once a signal asked the program to stop (Ownership::ask_to_stop).
bool stop_requested();

}  // namespace gearfray::terminal

#endif
