#include "files/formatted.h"

#include <gtest/gtest.h>

namespace gearfray {
namespace {

TEST(Format, GivesThePatternsTextWholeHoweverLong) {
  EXPECT_EQ(format("%s %d of %zu: %.2f", "Match", 3, std::size_t{10}, 0.5), "Match 3 of 10: 0.50");
  EXPECT_EQ(format(""), "");
  // Longer than any buffer kept for a line of a screen or a page.
  const std::string long_name(5000, 'x');
  EXPECT_EQ(format("<td>%s</td>", long_name.c_str()), "<td>" + long_name + "</td>");
}

}  // namespace
}  // namespace gearfray
