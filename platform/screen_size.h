// A terminal too small for the hub's screen: the player is told the size
// that is needed and may enlarge the terminal or go on as it is.
#ifndef GEARFRAY_PLATFORM_SCREEN_SIZE_H
#define GEARFRAY_PLATFORM_SCREEN_SIZE_H

#include <functional>
#include <optional>
#include <string>

#include "platform/console.h"

namespace gearfray {

// The rows that the hub writes on: of the 80 by 25 screen it leaves the
// last row empty (the title's last line stands on row 24, the menu's
// prompt on row 21), so the common 80 by 24 terminal shows all of it.
inline constexpr int kRowsShown = 24;

// True when a terminal of `size` shows the whole screen.
bool large_enough(TerminalSize size);

// What the player is told about a terminal of `size`.
std::string too_small_message(TerminalSize size);

// Called by a console's clear_screen before it clears: while the terminal
// is smaller than the screen, clears it with `erase`, tells the player and
// waits until the terminal has changed its size or the player presses
// Enter. Enter (or the end of input) goes on with the terminal as it is,
// and `gone_on_at` keeps that size: the player is asked again only once
// the terminal has another size that is still too small (or has been large
// enough in between). A terminal of
// the screen's size or more, or none, costs one size query.
void make_room(Console& p, std::optional<TerminalSize>& gone_on_at,
               const std::function<void()>& erase);

}  // namespace gearfray

#endif
