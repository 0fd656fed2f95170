#include "shell/gearfray.h"

namespace gearfray {

// The robot file commands are not built yet: their options return to the
// menu at once.
void create() {}
void edit() {}
void compile() {}
void incl() {}

}  // namespace gearfray
