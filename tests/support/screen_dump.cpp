/*
 * Takes one row of a newline-separated screen dump by counting line ends from the start.
 */
#include "tests/support/screen_dump.h"

namespace gearfray {

std::string row_of(const std::string& dump, int row) {
  std::size_t start = 0;
  for (int r = 1; r < row && start != std::string::npos; ++r) {
    start = dump.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  // A row past the end gives an empty string, as in row 3 of "a\nb". The last row, with no line
  // end after it, runs to the end of the dump.
  if (start == std::string::npos || start > dump.size()) return "";
  return dump.substr(start, dump.find('\n', start) - start);
}

}  // namespace gearfray
