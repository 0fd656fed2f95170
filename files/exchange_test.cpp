#include "files/exchange.h"

#include <gtest/gtest.h>

namespace gearfray::files {
namespace {

// What the hub writes, the arena reads: "%d %d" of the match number and
// total comes back as the same two numbers, whatever their signs and sizes.
TEST(ExchangeText, TheMatchNumberReadsBackAsWritten) {
  EXPECT_EQ(match_number_text(3, 10), "3 10");
  for (auto [number, total] : {std::pair{3, 10}, {1, 1}, {-32768, 32767}, {0, -5}}) {
    std::optional<MatchNumber> read = parse_match_number(match_number_text(number, total));
    ASSERT_TRUE(read) << number << ' ' << total;
    EXPECT_EQ(read->number, number);
    EXPECT_EQ(read->total, total);
  }
}

// The tournament's game and the match set's totals, as the hub puts them in
// the arena's environment, read back; anything else is read as nothing, so
// a stray variable cannot head a match wrongly.
TEST(ExchangeText, TheGameAndTheTotalsReadBackAsWrittenAndNothingElseReads) {
  const GameNumber game{1, 3, 2, 4};
  EXPECT_EQ(game_number_text(game), "1 3 2 4");
  EXPECT_EQ(parse_game_number(game_number_text(game)), game);
  EXPECT_EQ(totals_text({12, 0, -3}), "12 0 -3");
  EXPECT_EQ(parse_totals("12 0 -3"), (std::vector<int>{12, 0, -3}));
  EXPECT_EQ(parse_totals(" 7  8 "), (std::vector<int>{7, 8}));
  for (const char* junk : {"", "   ", "1 3 2", "1 3 2 4 5", "1 3 x 4", "1,3,2,4", "1 3 2 4x",
                           "99999999999 3 2 4"}) {
    EXPECT_FALSE(parse_game_number(junk)) << junk;
  }
  for (const char* junk : {"", " ", "1 two", "1\t2", "5-"}) EXPECT_FALSE(parse_totals(junk)) << junk;
}

}  // namespace
}  // namespace gearfray::files
