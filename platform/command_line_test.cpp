/*
 * Tests shell_word by its exact output, and by letting /bin/sh pass quoted hostile words to printf
 * through popen.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

namespace gearfray {
namespace {

TEST(ShellWord, PlainWordsStandAsTheyAre) {
  for (const char* word : {"TANK", "tank.RBC", "a_b-c.7", "ABCDEFGH"}) EXPECT_EQ(shell_word(word), word);
}

TEST(ShellWord, EverythingElseIsQuoted) {
  EXPECT_EQ(shell_word("x;rm -rf ~"), "'x;rm -rf ~'");
  EXPECT_EQ(shell_word("it's"), "'it'\\''s'");
  // An empty word is not plain, so it becomes a quoted pair and still counts as one argument.
  EXPECT_EQ(shell_word(""), "''");
}

// What /bin/sh hands a program as its one argument, for a hostile word.
std::string argument_seen_by_shell(const std::string& word) {
  // The bar after each argument shows how many arguments the shell made: "a b" split in two would
  // print "a|b|" rather than "a b|".
  std::string command = "printf '%s|' " + shell_word(word);
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string seen;
  char buffer[256];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) seen.append(buffer, n);
  pclose(pipe);
  return seen;
}

TEST(ShellWord, TheShellPassesHostileNamesOnUnchanged) {
  for (std::string word : {"x;rm -rf ~", "a b", "$(echo hi)", "`id`", "it's", "*", "a\"b", "~", "\xc3\xa9t\xc3\xa9"}) {
    EXPECT_EQ(argument_seen_by_shell(word), word + "|") << word;
  }
}

}  // namespace
}  // namespace gearfray
