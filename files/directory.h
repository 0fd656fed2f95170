// The directory search of the current directory: ordinary files (a link
// to one counts), matched by a wildcard pattern without regard to letter
// case, with names in the DOS 8.3 form only.
#ifndef GEARFRAY_FILES_DIRECTORY_H
#define GEARFRAY_FILES_DIRECTORY_H

#include <string>
#include <string_view>
#include <vector>

namespace gearfray {

// True for a name of 1 to 8 characters, optionally followed by one "." and
// an extension of at most 3 characters, with no further "." and no "/".
bool fits_8_3(std::string_view name);

// The matching names as stored, in the order the directory yields them.
// Hidden names (beginning with "."), directories and names that do not fit
// the 8.3 form are never yielded.
std::vector<std::string> search_directory(std::string_view pattern);

}  // namespace gearfray

#endif
