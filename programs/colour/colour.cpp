/*
 * Decides whether output may be coloured, from the NO_COLOR environment variable.
 */
#include "programs/colour/colour.h"

#include <cstdlib>

namespace gearfray {

// Any non-empty value, even "0", turns colour off.
bool colour_wanted(const char* no_color) { return no_color == nullptr || *no_color == '\0'; }

bool colour_wanted() { return colour_wanted(std::getenv("NO_COLOR")); }

}  // namespace gearfray
