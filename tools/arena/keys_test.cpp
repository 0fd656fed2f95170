/*
 * Table-driven test of decode_keys. Each case pairs typed bytes with the commands expected.
 * Together they show that an Escape ending the input halts, that the escape sequences of special
 * keys give nothing, and that an Escape before another key counts as Alt, which adds a halt before
 * that key's own command.
 */
#include "tools/arena/keys.h"

#include <gtest/gtest.h>

namespace gearfray::arena {
namespace {

using C = Command;

TEST(Keys, TheOperatorsKeys) {
  struct Case {
    std::string bytes;
    std::vector<Command> commands;
  };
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
    // Printing the bytes on failure shows which case went wrong.
    EXPECT_EQ(decode_keys(c.bytes), c.commands) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace gearfray::arena
