#include "shell/gearfray.h"

namespace gearfray {

// The match set is not built yet: its option returns to the menu at once.
void set() {}

}  // namespace gearfray
