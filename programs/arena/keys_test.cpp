/*
 * Checks the two key readers against tables of raw bytes: which commands decode_keys makes of each
 * string, and whether ends_in_a_cut_key finds the string stopping part way through a key. Each
 * failing case prints its bytes.
 */
#include "programs/arena/keys.h"

#include <gtest/gtest.h>

namespace gearfray::arena {
namespace {

using C = Command;

TEST(Keys, TheOperatorsKeys) {
  struct Case {
    std::string bytes;
    std::vector<Command> commands;
  };
  // Escape sequences such as arrows and function keys give no command and do not hide the key
  // after them. An Alt key halts twice: once for the Escape it came with, and once for its own key
  // when that key halts.
  for (const Case& c : std::vector<Case>{
           {"q", {C::kHalt}},
           {"Q", {C::kHalt}},
           {"\x1b", {C::kHalt}},
           {" ", {C::kPause}},
           {"+-=_", {C::kFaster, C::kSlower, C::kFaster, C::kSlower}},
           {"xyz\n", {}},
           {"\x1b[A", {}},                  // an arrow
           {"\x1bOP", {}},                  // F1
           {"\x1b[1;5C+", {C::kFaster}},    // ctrl-right, then +
           {"\x1b\x1b", {C::kHalt, C::kHalt}},
           {"\x1bq", {C::kHalt, C::kHalt}},  // alt-q
       }) {
    EXPECT_EQ(decode_keys(c.bytes), c.commands) << testing::PrintToString(c.bytes);
  }
}

TEST(Keys, AKeyCutShortAtTheEndOfARead) {
  struct Case {
    std::string bytes;
    bool cut;
  };
  // A string is cut only when reading it asks for a further byte with a wait past its end, so a
  // lone Escape is cut while the complete alt-q is not.
  for (const Case& c : std::vector<Case>{
           {"", false},
           {"q", false},
           {"\x1b", true},          // Escape alone, or the start of a sequence
           {"\x1b[", true},
           {"q\x1b[1;", true},
           {"\x1bO", true},
           {"\x1b[A", false},
           {"\x1b[A\x1b", true},
           {"\x1bq", false},        // alt-q
           {"\xc3", true},          // the first byte of a two-byte character
           {"\xc3\xa9", false},
           {"\xe2\x82", true},
       }) {
    EXPECT_EQ(ends_in_a_cut_key(c.bytes), c.cut) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace gearfray::arena
