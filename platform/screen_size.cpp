/*
 * Checks whether the terminal can hold the hub's screen and, if not, tells the player, looping in
 * make_room until a size fits, no size is known, or the player goes on as it is.
 */
#include "platform/screen_size.h"

#include "platform/virtual_screen.h"

namespace gearfray {

bool large_enough(TerminalSize size) {
  return size.columns >= kScreenColumns && size.rows >= kRowsShown;
}

std::string too_small_message(TerminalSize size) {
  return "Gearfray needs a terminal of at least " + std::to_string(kScreenColumns) +
         " columns by " + std::to_string(kRowsShown) + " lines (this one is " +
         std::to_string(size.columns) + " by " + std::to_string(size.rows) +
         "). Enlarge it, or press Enter to go on.";
}

void make_room(Console& p, std::optional<TerminalSize>& gone_on_at,
               const std::function<void()>& erase) {
  while (true) {
    const std::optional<TerminalSize> size = p.terminal_size();
    if (!size || large_enough(*size)) {
      gone_on_at.reset();
      return;
    }
    // The player already chose to go on at this very size, so the notice is not shown again.
    if (size == gone_on_at) return;
    erase();
    p.write(too_small_message(*size));
    if (!p.wait_for_resize_or_enter(*size)) {
      gone_on_at = size;
      return;
    }
  }
}

}  // namespace gearfray
