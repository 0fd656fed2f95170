// Finding a file of the current directory by its name without regard to
// letter case. The hub and every companion program find files this one
// way, so that with twins such as tank.rbc and TANK.RBC each of them picks
// the same file.
#ifndef GEARFRAY_FILES_ANY_CASE_H
#define GEARFRAY_FILES_ANY_CASE_H

#include <optional>
#include <string>
#include <string_view>

namespace gearfray::files {

// True when `a` and `b` are the same name but for letter case (ASCII).
bool same_letters(std::string_view a, std::string_view b);

// The stored name of the entry of the current directory that is `name`
// but for letter case; folders (and links to folders) do not count.
// `name` itself when it is stored so; else the closest spelling: the one
// that agrees with `name` in most characters before the first ".", then
// in most characters overall, then the first in byte order. So robot
// "tank" picked from tank.rbc finds tank.rbc rather than TANK.RBC, and
// the choice never depends on the directory's order. nullopt when there
// is none, and for a name that is empty, holds a "/" or a NUL byte.
std::optional<std::string> find_any_case(std::string_view name);

}  // namespace gearfray::files

#endif
