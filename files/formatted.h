// Text made by a printf pattern, whole however long it comes out: for what
// the programs put on pages, into tables and on the screen.
#ifndef GEARFRAY_FILES_FORMATTED_H
#define GEARFRAY_FILES_FORMATTED_H

#include <cstdio>
#include <string>

namespace gearfray {

// `pattern` is a printf pattern, and `values` are what it takes (numbers,
// C strings).
template <typename... Values>
std::string format(const char* pattern, Values... values) {
  const int length = std::snprintf(nullptr, 0, pattern, values...);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), pattern, values...);
  text.pop_back();
  return text;
}

}  // namespace gearfray

#endif
