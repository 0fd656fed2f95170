/*
 * Forwards the robot programs' case-blind name comparison, file lookup and bounded file read to
 * the shared files library, unchanged.
 */
#include "machine/folder.h"

#include "files/any_case.h"
#include "files/ordinary_file.h"

namespace gearfray::robots {

bool same_letters(std::string_view a, std::string_view b) { return files::same_letters(a, b); }

std::optional<std::string> find_file_any_case(std::string_view name) {
  return files::find_any_case(name);
}

std::optional<std::string> read_file(const std::string& name, std::size_t limit) {
  return files::read_file(name, limit);
}

}  // namespace gearfray::robots
