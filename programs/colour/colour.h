// Whether a program may colour what it writes. Players who want no colour
// set NO_COLOR to any non-empty value, a convention many terminal programs
// follow; the arena and every table that colours its output asks here.
#ifndef GEARFRAY_PROGRAMS_COLOUR_COLOUR_H
#define GEARFRAY_PROGRAMS_COLOUR_COLOUR_H

namespace gearfray {

// False when `no_color`, the value of NO_COLOR (null when it is not set),
// is not empty.
bool colour_wanted(const char* no_color);
// The same for this process's NO_COLOR, read at each call.
bool colour_wanted();

}  // namespace gearfray

#endif
