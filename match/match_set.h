// The match set (option 4 of the main menu): a sub-menu on which the player
// chooses two to five compiled robots, the number of matches and fast mode,
// then the matches, one arena run each, and the ranking by total. The
// command itself is set(), declared in match/commands.h; this header holds
// what its parts share with the tests.
#ifndef GEARFRAY_MATCH_MATCH_SET_H
#define GEARFRAY_MATCH_MATCH_SET_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace gearfray {

// The most robots in play, and the fewest that the done command accepts.
inline constexpr int kMaxSetRobots = 5;
inline constexpr int kMinSetRobots = 2;

// The characters kept of a typed option line. A longer line is consumed
// whole and only its first 9 characters count.
inline constexpr std::size_t kOptionLineKeep = 9;

// Printed when the command processor cannot be started for a match.
inline constexpr char kMatchRunFailure[] = "Could not run arena.exe or fast.exe\n";

// The count of the "n" command: the two characters after which it stands
// (the letter and whatever follows it) are skipped, then a decimal number
// is read; 0 when there is none. A count beyond the 16-bit range becomes
// the nearest limit rather than wrapping into a different count.
std::int16_t match_count(std::string_view line);

// The slot that the "r" command names: its third character as one digit,
// or -1 when the line has no third character or that is no digit.
int removal_slot(std::string_view line);

// Highest total first, by exchanges of neighbours, each name moving with
// its total; equal totals keep their order.
void rank_by_total(std::span<std::string> names, std::span<std::int16_t> totals);

}  // namespace gearfray

#endif
