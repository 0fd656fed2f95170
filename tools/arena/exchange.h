// The files an arena program shares with the hub, all in the current
// directory: "message.dat" (the match number and total in, the stop flag
// out), "score.dat" (the scores out) and each robot's compiled code.
#ifndef GEARFRAY_TOOLS_ARENA_EXCHANGE_H
#define GEARFRAY_TOOLS_ARENA_EXCHANGE_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gearfray::arena {

inline constexpr const char* kMessageFile = "message.dat";
inline constexpr const char* kScoreFile = "score.dat";
inline constexpr const char* kRobotExtension = ".rac";

// Which match (or round) of how many is being played.
struct MatchNumber {
  int number = 0;
  int total = 0;
};

// "%d %d" as the C library reads it: white space skipped, an optional sign
// and digits, twice; numbers beyond the int range saturate. nullopt unless
// both numbers are there.
std::optional<MatchNumber> parse_match_number(std::string_view text);

// The numbers in "message.dat"; nullopt when it is missing or unreadable.
std::optional<MatchNumber> read_match_number();

// "score.dat": the scores in command-line order, blanks between, a line end.
std::string score_text(const std::vector<int>& scores);
bool write_scores(const std::vector<int>& scores);
// "message.dat": "1" when the operator halted play, "0" to go on.
bool write_stop_flag(bool halted);

// The name, as it stands in the current directory, of the ordinary file
// NAME.rac in any letter case; nullopt when there is none. Only names in
// the current directory are ever matched, so a robot name cannot lead
// anywhere else.
std::optional<std::string> find_robot_file(std::string_view robot_name);

// The whole of a file, or nullopt when it cannot be read.
std::optional<std::string> read_whole_file(const std::string& name);

}  // namespace gearfray::arena

#endif
