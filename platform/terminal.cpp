#include "platform/terminal.h"

#include <termios.h>
#include <unistd.h>

#include "platform/command_processor.h"
#include "platform/folder_lock.h"
#include "terminal/owner.h"

namespace gearfray::terminal {

namespace {

// A signal that ends the hub while a command runs ends the command first,
// so no program of ours is left running; a command that does not end by
// the signal is killed once the terminal is back, and the hub with it
// when it leads the process group.
// The lock file goes too: the lock itself goes with the process.
bool end_command(int signal_number) {
  const bool ended = end_running_command(signal_number);
  remove_held_folder_lock_file();
  return ended;
}

}  // namespace

void save() {
  Ownership hub;
  hub.end_children = end_command;
  hub.kill_children = kill_running_command;
  own(hub);
}

void restore() { give_back(); }

void enter_key_mode() { take(); }

void mute() { take(); }

bool muted() {
  termios now{};
  return is_terminal() && tcgetattr(STDIN_FILENO, &now) == 0 && (now.c_lflag & (ICANON | ECHO)) == 0;
}

LineKeys line_keys() {
  const termios& saved = saved_settings();
  auto key = [](cc_t c) { return c == _POSIX_VDISABLE ? kNoKey : static_cast<int>(c); };
  LineKeys keys;
  keys.erase = key(saved.c_cc[VERASE]);
  keys.kill = key(saved.c_cc[VKILL]);
  keys.word_erase = saved.c_lflag & IEXTEN ? key(saved.c_cc[VWERASE]) : kNoKey;
  keys.end_of_input = key(saved.c_cc[VEOF]);
  return keys;
}

}  // namespace gearfray::terminal
