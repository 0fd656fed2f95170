/*
 * Tests the "%d" reader: which leading texts give a number, how values beyond int saturate, and
 * where the cursor is left after each read.
 */
#include "files/decimal.h"

#include <gtest/gtest.h>

#include <climits>

namespace gearfray::files {
namespace {

TEST(ScanDecimal, ReadsTheLeadingNumberAsPercentD) {
  struct Case {
    const char* text;
    std::optional<int> expected;
  } cases[] = {
      {"4", 4},          {"  4", 4},      {"\t-12x", -12}, {"+7", 7},     {"3abc", 3},
      {"3 4", 3},        {"007", 7},      {"", std::nullopt}, {"   ", std::nullopt},
      {"abc", std::nullopt}, {"-", std::nullopt}, {"+ 3", std::nullopt}, {"- 1", std::nullopt},
      {"x7", std::nullopt}, {"-0", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(scan_decimal(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ScanDecimal, HugeNumbersSaturateInsteadOfWrapping) {
  // 65543 is 65536 + 7, so wrapping into 16 bits would give 7.
  EXPECT_EQ(scan_decimal("65543"), 65543);  // must not become 7 in 16 bits
  EXPECT_EQ(scan_decimal("99999999999999999999999"), INT_MAX);
  EXPECT_EQ(scan_decimal("-99999999999999999999999"), INT_MIN);
  // 2147483648 is one past INT_MAX and clamps. Its negation is exactly INT_MIN and is kept as
  // read.
  EXPECT_EQ(scan_decimal("2147483648"), INT_MAX);
  EXPECT_EQ(scan_decimal("-2147483648"), INT_MIN);
}

// Where the next number is read from: just past what "%d" consumed, a
// sign without digits included, as the C library leaves a stream.
TEST(ScanDecimal, StopsWhereTheConversionStops) {
  struct Case {
    const char* text;
    std::optional<int> expected;
    std::size_t at;
  } cases[] = {
      {" 12 34", 12, 3}, {"-7x", -7, 2}, {"+x", std::nullopt, 1}, {"  ", std::nullopt, 2},
      {"x", std::nullopt, 0}, {"99999999999 1", INT_MAX, 11},
  };
  // For "+x" the sign stays consumed and only the x is put back, so at ends at 1. For "  " the end
  // is reached with nothing to put back, so at ends at 2.
  for (const auto& c : cases) {
    std::size_t at = 0;
    EXPECT_EQ(scan_decimal(c.text, at), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(at, c.at) << '"' << c.text << '"';
  }
}

TEST(Saturate16, CutsToTheSigned16BitRange) {
  EXPECT_EQ(saturate16(40000), 32767);
  EXPECT_EQ(saturate16(-40000), -32768);
  EXPECT_EQ(saturate16(-5), -5);
}

}  // namespace
}  // namespace gearfray::files
