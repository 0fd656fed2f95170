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

}  // namespace
}  // namespace gearfray::files
