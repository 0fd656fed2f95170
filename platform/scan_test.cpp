/*
 * Checks the decimal conversion against the leading-number rules of "%d" and the clamping of large
 * values to the int and 16-bit limits.
 */
#include "platform/scan.h"

#include <gtest/gtest.h>

#include <climits>

namespace gearfray {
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
  // A failing case prints its text in quotes, so whitespace-only or empty inputs can be told
  // apart.
  for (const auto& c : cases) EXPECT_EQ(scan_decimal(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ScanDecimal, HugeNumbersSaturateInsteadOfWrapping) {
  EXPECT_EQ(scan_decimal("65543"), 65543);  // must not become 7 in 16 bits
  EXPECT_EQ(scan_decimal("99999999999999999999999"), INT_MAX);
  EXPECT_EQ(scan_decimal("-99999999999999999999999"), INT_MIN);
  // One past INT_MAX is the smallest number that clamps, while its negative on the next line is
  // INT_MIN itself and needs no clamping.
  EXPECT_EQ(scan_decimal("2147483648"), INT_MAX);
  EXPECT_EQ(scan_decimal("-2147483648"), INT_MIN);
}

TEST(Saturate16, CutsToTheSigned16BitRange) {
  EXPECT_EQ(saturate16(40000), 32767);
  EXPECT_EQ(saturate16(-40000), -32768);
  EXPECT_EQ(saturate16(-5), -5);
}

}  // namespace
}  // namespace gearfray
