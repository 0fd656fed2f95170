#include "programs/arena/exchange.h"

#include "files/ordinary_file.h"

namespace gearfray::arena {
namespace {

// `name` in `folder`, or in the current folder when none is named.
std::string in_folder(const std::string& folder, const char* name) {
  return folder.empty() ? std::string(name) : folder + "/" + name;
}

}  // namespace

std::optional<MatchNumber> read_match_number(const std::string& folder) {
  // The numbers stand at the start: a longer file is read no further.
  std::optional<std::string> text = files::read_file(in_folder(folder, kMessageFile), files::kMaxTextRead);
  if (!text) return std::nullopt;
  return parse_match_number(*text);
}

bool write_scores(const std::vector<int>& scores, const std::string& folder) {
  return files::write_file(in_folder(folder, kScoreFile), score_text(scores));
}

bool write_stop_flag(bool halted, const std::string& folder) {
  return files::write_file(in_folder(folder, kMessageFile), files::stop_flag_text(halted));
}

bool write_whole_file(const char* name, const std::string& text) { return files::write_file(name, text); }

std::optional<std::string> read_small_file(const char* name) { return files::read_file(name, files::kMaxTextRead); }

}  // namespace gearfray::arena
