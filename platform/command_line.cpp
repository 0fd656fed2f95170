/*
 * Quotes a word for /bin/sh so that it reaches a program as one unchanged argument.
 */
#include "platform/command_line.h"

namespace gearfray {

namespace {
bool plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}
}  // namespace

std::string shell_word(std::string_view word) {
  bool all_plain = !word.empty();
  for (char c : word) all_plain = all_plain && plain(c);
  if (all_plain) return std::string(word);
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      // Single quotes cannot hold a quote, so this closes them, adds an escaped quote and reopens
      // them.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

}  // namespace gearfray
