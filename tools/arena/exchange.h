// The files an arena program shares with the hub, in the current
// directory: "message.dat" (the match number and total in, the stop flag
// out) and "score.dat" (the scores out).
#ifndef GEARFRAY_TOOLS_ARENA_EXCHANGE_H
#define GEARFRAY_TOOLS_ARENA_EXCHANGE_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gearfray::arena {

inline constexpr const char* kMessageFile = "message.dat";
inline constexpr const char* kScoreFile = "score.dat";

// Which match (or round) of how many is being played.
struct MatchNumber {
  int number = 0;
  int total = 0;
};

// "%d %d" as the C library reads it: white space skipped, an optional sign
// and digits, twice; numbers beyond the int range saturate. nullopt unless
// both numbers are there.
std::optional<MatchNumber> parse_match_number(std::string_view text);

// The numbers in "message.dat" (of which at most files::kMaxTextRead
// bytes are read); nullopt when it is missing, unreadable or no ordinary
// file.
std::optional<MatchNumber> read_match_number();

// "score.dat": the scores in command-line order, blanks between, a line end.
// Each file is written whole, never through a symbolic link, and only
// when it is an ordinary file; false when that fails, and a file that
// could not be written whole is removed, so that the hub finds no scores
// rather than part of them or none in an empty file.
std::string score_text(const std::vector<int>& scores);
bool write_scores(const std::vector<int>& scores);
// "message.dat": "1" when the operator halted play, "0" to go on.
bool write_stop_flag(bool halted);

// The arena's other files, written over in place as the two above are, and
// read whole (nullopt when missing or unreadable).
bool write_whole_file(const char* name, const std::string& text);
std::optional<std::string> read_small_file(const char* name);

}  // namespace gearfray::arena

#endif
