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

// Beside the files, the hub tells an arena run two things in its
// environment, as it tells the seed. A tournament game's round and game
// ("GEARFRAY_GAME=1 3 2 4": round 1 of 3, game 2 of 4), which
// "message.dat" cannot say since every game of a round is told the same;
// and a match set's running totals before this match, one per robot in
// command-line order ("GEARFRAY_TOTALS=12 7 3"). An empty value says
// nothing.
inline constexpr char kGameVariable[] = "GEARFRAY_GAME";
inline constexpr char kTotalsVariable[] = "GEARFRAY_TOTALS";

struct GameNumber {
  int round = 0;
  int rounds = 0;
  int game = 0;
  int games = 0;
  bool operator==(const GameNumber&) const = default;
};
std::string game_number_text(const GameNumber& game);
// Four whole numbers, blanks between; nullopt for anything else.
std::optional<GameNumber> parse_game_number(std::string_view text);
// The numbers, blanks between, no line end.
std::string totals_text(const std::vector<int>& totals);
// Whole numbers separated by blanks and nothing else; nullopt otherwise
// (and for none at all).
std::optional<std::vector<int>> parse_totals(std::string_view text);

}  // namespace gearfray::files

#endif
