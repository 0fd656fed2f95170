// Files of the current directory, as the robot programs find them: by name
// without regard to letter case, with the one lookup that the hub uses too
// (files/any_case.h), and read only when they are ordinary files.
#ifndef GEARFRAY_MACHINE_FOLDER_H
#define GEARFRAY_MACHINE_FOLDER_H

#include <optional>
#include <string>
#include <string_view>

namespace gearfray::robots {

// True when `a` and `b` are the same name but for letter case.
bool same_letters(std::string_view a, std::string_view b);

// The name of the file in the current directory that is `name` apart from
// letter case: `name` itself when it is stored so, else the closest
// spelling (see files::find_any_case); nothing when there is none.
std::optional<std::string> find_file_any_case(std::string_view name);

// The whole of the file `name`, when it is an ordinary file that can be
// read and holds at most `limit` bytes; a longer file is read to
// limit + 1 bytes, for the caller to refuse.
std::optional<std::string> read_file(const std::string& name, std::size_t limit);

}  // namespace gearfray::robots

#endif
