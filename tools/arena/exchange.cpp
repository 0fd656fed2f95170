/*
 * Reads and writes the small text files shared with the hub. The match number pair is parsed by
 * hand the way scanf reads "%d %d", from a bounded read, so long or odd input never overflows.
 * Scores, the stop flag and other files are written whole through the files library.
 */
#include "tools/arena/exchange.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "files/ordinary_file.h"

namespace gearfray::arena {
namespace {

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One "%d" from `text` at `at`, which moves past it.
std::optional<int> scan_number(std::string_view text, std::size_t& at) {
  while (at < text.size() && is_blank(text[at])) ++at;
  bool negative = false;
  // A sign must be followed directly by a digit, so "- 5" gives nullopt.
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (at >= text.size() || !is_digit(text[at])) return std::nullopt;
  long long value = 0;
  for (; at < text.size() && is_digit(text[at]); ++at) {
    // The running value is capped at INT_MAX+1 so a long run of digits cannot overflow. That cap
    // leaves exactly INT_MIN after negation: "-2147483648" gives INT_MIN, while "99999999999" is
    // clamped to INT_MAX.
    value = std::min<long long>(value * 10 + (text[at] - '0'), static_cast<long long>(INT_MAX) + 1);
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace

std::optional<MatchNumber> parse_match_number(std::string_view text) {
  std::size_t at = 0;
  std::optional<int> number = scan_number(text, at);
  if (!number) return std::nullopt;
  // The second number is scanned from where the first stopped, and anything after it is ignored.
  // "3 10 extra" gives {3, 10}; "3" alone, or "3x 10", gives nullopt.
  std::optional<int> total = scan_number(text, at);
  if (!total) return std::nullopt;
  return MatchNumber{*number, *total};
}

std::optional<MatchNumber> read_match_number() {
  // The numbers stand at the start: a longer file is read no further.
  std::optional<std::string> text = files::read_file(kMessageFile, files::kMaxTextRead);
  if (!text) return std::nullopt;
  return parse_match_number(*text);
}

std::string score_text(const std::vector<int>& scores) {
  std::string text;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    if (i > 0) text += ' ';
    text += std::to_string(scores[i]);
  }
  // Even an empty score list gives "\n".
  return text + '\n';
}

bool write_scores(const std::vector<int>& scores) { return files::write_file(kScoreFile, score_text(scores)); }

bool write_stop_flag(bool halted) { return files::write_file(kMessageFile, halted ? "1\n" : "0\n"); }

bool write_whole_file(const char* name, const std::string& text) { return files::write_file(name, text); }

std::optional<std::string> read_small_file(const char* name) { return files::read_file(name, files::kMaxTextRead); }

}  // namespace gearfray::arena
