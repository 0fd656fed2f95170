#include "programs/arena/exchange.h"

#include "files/ordinary_file.h"

namespace gearfray::arena {

std::optional<MatchNumber> read_match_number() {
  // The numbers stand at the start: a longer file is read no further.
  std::optional<std::string> text = files::read_file(kMessageFile, files::kMaxTextRead);
  if (!text) return std::nullopt;
  return parse_match_number(*text);
}

bool write_scores(const std::vector<int>& scores) { return files::write_file(kScoreFile, score_text(scores)); }

bool write_stop_flag(bool halted) { return files::write_file(kMessageFile, files::stop_flag_text(halted)); }

bool write_whole_file(const char* name, const std::string& text) { return files::write_file(name, text); }

std::optional<std::string> read_small_file(const char* name) { return files::read_file(name, files::kMaxTextRead); }

}  // namespace gearfray::arena
