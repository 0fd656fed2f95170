// How the binary operators group, checked against the same expression with
// brackets written out, both as the machine works it out (operands in
// variables) and as the compiler folds it (operands written as numbers).
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "machine/machine.h"
#include "machine/recording_world.h"
#include "lang/test_support.h"

namespace gearfray::robots {
namespace {

using testing::build;
using testing::compile_text;
using testing::global_cell;

// The operators as the player's guide ranks them, loosest first; the
// operators of one level group from the left, except the comparisons,
// which do not chain.
const std::vector<std::vector<std::string>> kLevels = {
    {"or"},
    {"and"},
    {"==", "!=", "<", "<=", ">", ">="},
    {"|"},
    {"^"},
    {"&"},
    {"<<", ">>"},
    {"+", "-"},
    {"*", "/", "%"},
};
constexpr std::size_t kComparisons = 2;

struct Operands {
  Cell a, b, c;
};
// Chosen so that every pair of operators groups to a different value at
// least once (checked below, so that no pair goes untested).
const Operands kOperands[] = {{7, 3, 2}, {-5, 6, 1}, {1, 0, 4}, {1, 5, 0}, {0, 1, 1},
                              {12, 10, 3}, {6, 6, 9}, {-20, 3, 5}, {2, 3, 2}, {1, 3, 2},
                              {2, 4, 2}, {5, 3, 2}, {2, 3, 6}, {3, 1, -1}};

struct Grouping {
  std::string plain, right, wrong;  // as written, its grouping, the other grouping
};

// The value of `expression` for `operands`: worked out by the machine, or
// folded by the compiler; in both cases it must compile and run.
Cell value_of(const std::string& expression, const Operands& o, bool folded) {
  std::string source = "var result;\n";
  std::string text = expression;
  if (folded) {
    for (const auto& [name, value] : {std::pair{'a', o.a}, {'b', o.b}, {'c', o.c}}) {
      for (std::size_t at = 0; at < text.size(); ++at) {
        const bool alone = (at == 0 || !std::isalpha(static_cast<unsigned char>(text[at - 1]))) &&
                           (at + 1 == text.size() ||
                            !std::isalpha(static_cast<unsigned char>(text[at + 1])));
        if (text[at] == name && alone) text.replace(at, 1, "(" + std::to_string(value) + ")");
      }
    }
  } else {
    source += "var a = " + std::to_string(o.a) + ", b = " + std::to_string(o.b) +
              ", c = " + std::to_string(o.c) + ";\n";
  }
  source += "func main() { result = " + text + "; }\n";
  const auto program = build(source);
  if (!program) return -12345;
  Robot robot(program, 1, testing::dispatch_under_test());
  RecordingWorld world;
  EXPECT_EQ(robot.run(world, 100000).state, RobotState::kHalted) << source;
  return robot.global(global_cell(*program, "result"));
}

void expect_grouping(const Grouping& g) {
  bool told_apart = false;
  for (const Operands& o : kOperands) {
    for (bool folded : {false, true}) {
      const Cell value = value_of(g.plain, o, folded);
      EXPECT_EQ(value, value_of(g.right, o, folded))
          << g.plain << " should be " << g.right << " with a=" << o.a << " b=" << o.b
          << " c=" << o.c << (folded ? " (folded)" : "");
      told_apart = told_apart || value_of(g.wrong, o, folded) != value;
    }
  }
  EXPECT_TRUE(told_apart) << "no operands tell " << g.right << " from " << g.wrong;
}

TEST(BinaryOperators, ATighterLevelGroupsFirstOnEitherSide) {
  for (std::size_t loose = 0; loose < kLevels.size(); ++loose) {
    for (std::size_t tight = loose + 1; tight < kLevels.size(); ++tight) {
      for (const std::string& l : kLevels[loose]) {
        for (const std::string& t : kLevels[tight]) {
          expect_grouping({"a " + l + " b " + t + " c", "a " + l + " (b " + t + " c)",
                           "(a " + l + " b) " + t + " c"});
          expect_grouping({"a " + t + " b " + l + " c", "(a " + t + " b) " + l + " c",
                           "a " + t + " (b " + l + " c)"});
        }
      }
    }
  }
}

TEST(BinaryOperators, OneLevelGroupsFromTheLeft) {
  for (std::size_t level = 0; level < kLevels.size(); ++level) {
    if (level == kComparisons) continue;
    for (const std::string& first : kLevels[level]) {
      for (const std::string& second : kLevels[level]) {
        // These give one value grouped either way (in wrapping arithmetic too).
        const std::string pair = first + " " + second;
        if (pair == "or or" || pair == "and and" || pair == "| |" || pair == "^ ^" ||
            pair == "& &" || pair == "+ +" || pair == "+ -" || pair == "* *")
          continue;
        expect_grouping({"a " + first + " b " + second + " c",
                         "(a " + first + " b) " + second + " c",
                         "a " + first + " (b " + second + " c)"});
      }
    }
  }
}

TEST(BinaryOperators, ComparisonsDoNotChainAndFoldAway) {
  for (const std::string& first : kLevels[kComparisons]) {
    for (const std::string& second : kLevels[kComparisons]) {
      const CompileResult result =
          compile_text("var a, b, c;\nfunc main() { a = a " + first + " b " + second + " c; }");
      ASSERT_EQ(result.errors.size(), 1u) << first << " " << second;
      EXPECT_EQ(result.errors[0].message, "compare two values at a time: write a < b and b < c");
    }
  }
  // A constant expression leaves one number: as much code as result = 1.
  const auto one = compile_text("var result;\nfunc main() { result = 1; }");
  const auto folded = compile_text(
      "var result;\nfunc main() { result = 7 - 3 * 2 << 1 | 5 & ~3 ^ 9 % 4 == 10 or -1 and not 0; }");
  ASSERT_TRUE(one.program && folded.program);
  EXPECT_EQ(folded.program->code.size(), one.program->code.size());
}

}  // namespace
}  // namespace gearfray::robots
