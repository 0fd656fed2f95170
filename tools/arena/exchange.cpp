#include "tools/arena/exchange.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <fstream>
#include <sstream>

namespace gearfray::arena {
namespace {

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One "%d" from `text` at `at`, which moves past it.
std::optional<int> scan_number(std::string_view text, std::size_t& at) {
  while (at < text.size() && is_blank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (at >= text.size() || !is_digit(text[at])) return std::nullopt;
  long long value = 0;
  for (; at < text.size() && is_digit(text[at]); ++at) {
    value = std::min<long long>(value * 10 + (text[at] - '0'), static_cast<long long>(INT_MAX) + 1);
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Writes `text` over the file's old contents and cuts what is left of
// them, instead of emptying the file first: emptying a file that is then
// written again costs ext4 a forced write-out when it is closed, some
// 0.3 ms a file and more on a busy disk, at every match.
bool write_file(const char* name, const std::string& text) {
  constexpr mode_t kNewFileMode = 0666;  // less the umask
  int fd = open(name, O_WRONLY | O_CREAT | O_CLOEXEC, kNewFileMode);
  if (fd < 0) return false;
  bool written = true;
  for (std::size_t done = 0; written && done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<std::size_t>(n);
  }
  // Only a regular file can be cut (EINVAL: something else, such as a pipe).
  if (written && ftruncate(fd, static_cast<off_t>(text.size())) != 0) written = errno == EINVAL;
  return close(fd) == 0 && written;
}

std::optional<std::string> read_whole_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

}  // namespace

std::optional<MatchNumber> parse_match_number(std::string_view text) {
  std::size_t at = 0;
  std::optional<int> number = scan_number(text, at);
  if (!number) return std::nullopt;
  std::optional<int> total = scan_number(text, at);
  if (!total) return std::nullopt;
  return MatchNumber{*number, *total};
}

std::optional<MatchNumber> read_match_number() {
  std::optional<std::string> text = read_whole_file(kMessageFile);
  if (!text) return std::nullopt;
  return parse_match_number(*text);
}

std::string score_text(const std::vector<int>& scores) {
  std::string text;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    if (i > 0) text += ' ';
    text += std::to_string(scores[i]);
  }
  return text + '\n';
}

bool write_scores(const std::vector<int>& scores) { return write_file(kScoreFile, score_text(scores)); }

bool write_stop_flag(bool halted) { return write_file(kMessageFile, halted ? "1\n" : "0\n"); }

bool write_whole_file(const char* name, const std::string& text) { return write_file(name, text); }

std::optional<std::string> read_small_file(const char* name) { return read_whole_file(name); }

}  // namespace gearfray::arena
