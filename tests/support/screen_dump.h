// Reading a screen dump (FakeConsole's screens: one line per row,
// trailing blanks dropped).
#ifndef GEARFRAY_TESTS_SUPPORT_SCREEN_DUMP_H
#define GEARFRAY_TESTS_SUPPORT_SCREEN_DUMP_H

#include <string>

namespace gearfray {

// Row `row` (from 1) of `dump`, without its line end.
std::string row_of(const std::string& dump, int row);

}  // namespace gearfray

#endif
