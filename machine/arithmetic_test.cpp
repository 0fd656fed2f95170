// Division and remainder by a known divisor through its reciprocal must
// give what the operators give, for every sign, the extremes and the
// divisors that have no reciprocal.
#include "machine/arithmetic.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace gearfray::robots {
namespace {

constexpr Cell kMin = std::numeric_limits<Cell>::min();
constexpr Cell kMax = std::numeric_limits<Cell>::max();

TEST(Arithmetic, DivisionByAReciprocalIsDivision) {
  std::vector<Cell> divisors = {0, 1, -1, 2, -2, 3, -3, 7, 10, 31, 64, -64, 97, 1000, 65537,
                                1000000, 1000003, 1 << 30, kMax, kMin, kMin + 1, -1000};
  std::vector<Cell> dividends = {0, 1, -1, 2, -2, 5, -5, 999, 1000, 1001, -999, -1000, -1001,
                                 65536, 65537, 65538, 1 << 30, kMax, kMax - 1, kMin, kMin + 1};
  // And a spread of others from a fixed generator.
  std::uint32_t state = 12345;
  for (int i = 0; i < 2000; ++i) {
    state = state * 1664525u + 1013904223u;
    (i % 4 == 0 ? divisors : dividends).push_back(static_cast<Cell>(state >> (i % 3 * 8)));
  }
  for (const Cell divisor : divisors) {
    const std::uint64_t reciprocal = reciprocal_of(divisor);
    for (const Cell a : dividends) {
      ASSERT_EQ(robot_div_by(a, divisor, reciprocal), robot_div(a, divisor)) << a << " / " << divisor;
      ASSERT_EQ(robot_mod_by(a, divisor, reciprocal), robot_mod(a, divisor)) << a << " % " << divisor;
    }
  }
#if defined(__SIZEOF_INT128__)
  EXPECT_EQ(reciprocal_of(0), 0u);
  EXPECT_EQ(reciprocal_of(-1), 0u);
  EXPECT_NE(reciprocal_of(65537), 0u) << "the fast path is never taken";
#endif
}

}  // namespace
}  // namespace gearfray::robots
