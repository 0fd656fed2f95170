/*
 * Checks choose_rules on unset, empty, both editions and near misses, and pins the exact wording
 * of the warning.
 */
#include "rules/edition.h"

#include <gtest/gtest.h>

#include "rules/rules.h"

namespace gearfray::rules {
namespace {

TEST(RulesChoice, TwoOrThreeElseTheDefaultWithAWarning) {
  struct Case {
    const char* value;
    int edition;
    bool warned;
  };
  // A leading space or trailing characters are not trimmed, so they warn like any other stray
  // value.
  for (Case c : {Case{nullptr, 3, false}, Case{"", 3, false}, Case{"2", 2, false},
                 Case{"3", 3, false}, Case{"1", 3, true}, Case{"4", 3, true},
                 Case{" 2", 3, true}, Case{"2x", 3, true}, Case{"two", 3, true}}) {
    const RulesChoice choice = choose_rules(c.value);
    EXPECT_EQ(choice.edition, c.edition) << (c.value ? c.value : "unset");
    EXPECT_EQ(!choice.warning.empty(), c.warned) << (c.value ? c.value : "unset");
  }
  EXPECT_EQ(choose_rules("9").warning,
            "GEARFRAY_RULES=9 is not a rules edition (2 or 3); the match plays by edition 3");
  // The expected editions and warning text above all assume that the default stays the third
  // edition.
  static_assert(kRulesEdition == 3);
}

}  // namespace
}  // namespace gearfray::rules
