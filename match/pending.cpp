#include "shell/gearfray.h"

namespace gearfray {

// The match set and the tournament are not built yet: their options return
// to the menu at once.
void set() {}
void tournament(std::int16_t) {}

}  // namespace gearfray
