#include "files/exchange.h"

#include "files/decimal.h"

namespace gearfray::files {

std::string match_number_text(int number, int total) {
  return std::to_string(number) + ' ' + std::to_string(total);
}

std::optional<MatchNumber> parse_match_number(std::string_view text) {
  std::size_t at = 0;
  std::optional<int> number = scan_decimal(text, at);
  if (!number) return std::nullopt;
  std::optional<int> total = scan_decimal(text, at);
  if (!total) return std::nullopt;
  return MatchNumber{*number, *total};
}

std::string stop_flag_text(bool halted) { return halted ? "1\n" : "0\n"; }

std::string score_text(const std::vector<int>& scores) {
  std::string text;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    if (i > 0) text += ' ';
    text += std::to_string(scores[i]);
  }
  return text + '\n';
}

}  // namespace gearfray::files
