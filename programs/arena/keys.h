// The operator's keys during a match: q or Esc halt play, space pauses and
// goes on, + and - change the speed. Keys that send a sequence starting
// with Esc (the arrows, the function keys) are not a lone Esc and do
// nothing; keys are read from the bytes as every program of the game reads
// them (terminal/keys.h).
#ifndef GEARFRAY_PROGRAMS_ARENA_KEYS_H
#define GEARFRAY_PROGRAMS_ARENA_KEYS_H

#include <string_view>
#include <vector>

namespace gearfray::arena {

enum class Command { kHalt, kPause, kFaster, kSlower };

std::vector<Command> decode_keys(std::string_view bytes);

// Whether the bytes end in the middle of a key (an Escape, or a sequence or
// a UTF-8 character cut short): the terminal may send the rest in a later
// read, which the reader waits for (terminal::kEscapeSequenceMs) before it
// decodes, so that an arrow split over two reads is not taken for Escape.
bool ends_in_a_cut_key(std::string_view bytes);

}  // namespace gearfray::arena

#endif
