// The compiler's code in wide instructions and back (opcodes.h): a run of
// narrow instructions that a wide one stands for becomes that one, where no
// jump, function or source line begins inside the run; the jump targets,
// the functions' entries and the line table follow. A .rac of version 5
// holds the wide form; older versions the narrow one.
#ifndef GEARFRAY_MACHINE_WIDEN_H
#define GEARFRAY_MACHINE_WIDEN_H

#include <cstdint>
#include <vector>

#include "machine/program.h"

namespace gearfray::robots {

// `program` with each run that a wide instruction stands for in that one,
// the longest first. Wide instructions already there stay as they are.
Program widen(const Program& program);

// `program` with every wide instruction spelled out as its parts. When
// `first_part` is given it receives, for each instruction of `program`,
// the place of its first part in what is returned, and one more entry, the
// end of the code.
Program narrow(const Program& program, std::vector<std::uint32_t>* first_part = nullptr);

// Whether any instruction of `program` is a wide one.
bool has_wide_instructions(const Program& program);

}  // namespace gearfray::robots

#endif
