/*
 * Compares a pty session's current terminal settings with those saved before the program ran, and
 * waits for the program to take its terminal out of canonical line mode.
 */
#include "tests/support/terminal_checks.h"

#include <termios.h>

#include <sstream>

namespace gearfray::e2e {

testing::AssertionResult terminal_restored(const PtySession& session) {
  const termios now = session.settings();
  const termios& before = session.settings_before();
  std::ostringstream changed;
  auto compare = [&](const char* name, unsigned long now_value, unsigned long before_value) {
    if (now_value == before_value) return;
    // Differences are joined with commas; the stream's write position shows whether one was
    // written already.
    if (changed.tellp() > 0) changed << ", ";
    // Values are shown in hex, then the stream is set back to decimal for the text that follows.
    changed << name << " is 0x" << std::hex << now_value << ", was 0x" << before_value << std::dec;
  };
  // Only the local, input and output mode flags and the two read settings are compared; the
  // control flags and other control characters are not.
  compare("c_lflag", now.c_lflag, before.c_lflag);
  compare("c_iflag", now.c_iflag, before.c_iflag);
  compare("c_oflag", now.c_oflag, before.c_oflag);
  compare("VMIN", now.c_cc[VMIN], before.c_cc[VMIN]);
  compare("VTIME", now.c_cc[VTIME], before.c_cc[VTIME]);
  if (changed.tellp() == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the terminal was not restored: " << changed.str();
}

bool wait_for_key_mode(PtySession& session, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // The check comes before the drain, so a terminal that has already switched returns at once. A
    // zero timeout returns false without checking at all.
    if ((session.settings().c_lflag & ICANON) == 0) return true;
    session.drain(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace gearfray::e2e
