// The two files through which the hub and an arena program talk, in the
// play folder: "message.dat" (the hub writes the match number and the
// total, the arena writes back the stop flag) and "score.dat" (the arena
// writes one score per robot, in command-line order). Here is what they
// hold, as bytes: each program opens them through its own seam, writes
// them over their old contents and then cuts the rest (write_file,
// TextFile), and reads at most kMaxTextRead bytes of them.
#ifndef GEARFRAY_FILES_EXCHANGE_H
#define GEARFRAY_FILES_EXCHANGE_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gearfray::files {

inline constexpr char kMessageFile[] = "message.dat";
inline constexpr char kScoreFile[] = "score.dat";

// Which match (or round) of how many is being played.
struct MatchNumber {
  int number = 0;
  int total = 0;
};

// "message.dat" as the hub writes it before a run: "%d %d", no line end.
std::string match_number_text(int number, int total);

// "%d %d" as the C library reads it: white space skipped, an optional sign
// and digits, twice; numbers beyond the int range saturate. nullopt unless
// both numbers are there.
std::optional<MatchNumber> parse_match_number(std::string_view text);

// "message.dat" as an arena leaves it: "1" and a line end when the
// operator halted play, "0" to go on. The hub reads it as one "%d".
std::string stop_flag_text(bool halted);

// "score.dat": the scores as "%d", blanks between, a line end. The hub
// reads one "%d" per robot.
std::string score_text(const std::vector<int>& scores);

}  // namespace gearfray::files

#endif
