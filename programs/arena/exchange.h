// The files an arena program shares with the hub, in the current
// directory: "message.dat" (the match number and total in, the stop flag
// out) and "score.dat" (the scores out).
#ifndef GEARFRAY_PROGRAMS_ARENA_EXCHANGE_H
#define GEARFRAY_PROGRAMS_ARENA_EXCHANGE_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/exchange.h"

namespace gearfray::arena {

// The names and what the files hold are the hub's too (files/exchange.h).
using files::kMessageFile;
using files::kScoreFile;
using files::MatchNumber;
using files::parse_match_number;
using files::score_text;

// The numbers in "message.dat" (of which at most files::kMaxTextRead
// bytes are read); nullopt when it is missing, unreadable or no ordinary
// file.
// `folder` names the folder of the files when it is not the current one.
std::optional<MatchNumber> read_match_number(const std::string& folder = {});

// "score.dat": the scores in command-line order (score_text). Each file
// is written whole, never through a symbolic link, and only when it is an
// ordinary file; false when that fails, and a file that
// could not be written whole is removed, so that the hub finds no scores
// rather than part of them or none in an empty file.
bool write_scores(const std::vector<int>& scores, const std::string& folder = {});
// "message.dat": the stop flag (files::stop_flag_text).
bool write_stop_flag(bool halted, const std::string& folder = {});

// The arena's other files, written over in place as the two above are, and
// read whole (nullopt when missing or unreadable).
bool write_whole_file(const char* name, const std::string& text);
std::optional<std::string> read_small_file(const char* name);

}  // namespace gearfray::arena

#endif
