/*
 * Turns the exchange values into text and back. The match number is read leniently, as "%d" would
 * read it. The game number and the totals go through whole_numbers, which accepts only blanks and
 * plain whole numbers. totals_text reuses score_text without its line end.
 */
#include "files/exchange.h"

#include <charconv>

#include "files/decimal.h"

namespace gearfray::files {

std::string match_number_text(int number, int total) {
  return std::to_string(number) + ' ' + std::to_string(total);
}

std::optional<MatchNumber> parse_match_number(std::string_view text) {
  std::size_t at = 0;
  std::optional<int> number = scan_decimal(text, at);
  if (!number) return std::nullopt;
  // The second read starts where the first stopped, so "3 10" gives 3 and 10. Anything after the
  // second number is ignored.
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

namespace {

// Whole numbers separated by single or repeated blanks, nothing else.
std::optional<std::vector<int>> whole_numbers(std::string_view text) {
  std::vector<int> numbers;
  std::size_t at = 0;
  while (true) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == text.size()) break;
    int value = 0;
    auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    // from_chars takes a leading "-" but not "+", and reports out of range for a value beyond int,
    // such as 99999999999. A number must end at a blank or at the end, so "5-", "1\t2" and "1,3"
    // fail.
    if (error != std::errc() || (end != text.data() + text.size() && *end != ' ')) return std::nullopt;
    numbers.push_back(value);
    at = static_cast<std::size_t>(end - text.data());
  }
  if (numbers.empty()) return std::nullopt;
  return numbers;
}

}  // namespace

std::string game_number_text(const GameNumber& game) {
  return totals_text({game.round, game.rounds, game.game, game.games});
}

std::optional<GameNumber> parse_game_number(std::string_view text) {
  std::optional<std::vector<int>> numbers = whole_numbers(text);
  if (!numbers || numbers->size() != 4) return std::nullopt;
  return GameNumber{(*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]};
}

std::string totals_text(const std::vector<int>& totals) {
  std::string text = score_text(totals);
  // score_text always ends in a line end, so the pop is safe even for no totals, which give "".
  text.pop_back();
  return text;
}

std::optional<std::vector<int>> parse_totals(std::string_view text) { return whole_numbers(text); }

}  // namespace gearfray::files
