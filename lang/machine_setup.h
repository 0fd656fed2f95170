// How the machine's benchmark programs (machine_bench, machine_kernel) set
// up a robot from its source: compiled, written as a .rac of the version
// given and loaded again, as `compile` and an arena would, so that what
// runs is what a match runs. For those programs only.
#ifndef GEARFRAY_LANG_MACHINE_SETUP_H
#define GEARFRAY_LANG_MACHINE_SETUP_H

#include <memory>
#include <string>

#include "lang/compiler.h"
#include "machine/rac_format.h"

namespace gearfray::robots {

struct MachineSetup {
  std::shared_ptr<const Program> program;  // null on an error
  std::string error;                       // the compiler's listing or the loader's reason
};

// `source` compiled as robot `name` from file `file`, through a .rac of
// `version` (the baseline machine runs only the narrow code of version 4).
inline MachineSetup set_up_robot(const std::string& name, const std::string& file,
                                 const std::string& source, std::uint16_t version = kRacVersion) {
  const CompileResult compiled = compile_source(name, file, source, {});
  if (!compiled.program) return {nullptr, error_listing(compiled, name + ".RAC")};
  LoadResult loaded = load_rac(write_rac_version(*compiled.program, version));
  if (!loaded) return {nullptr, loaded.error};
  return {std::move(loaded.program), {}};
}

}  // namespace gearfray::robots

#endif
