// The `compile NAME` program, as a function over the current directory:
// reads NAME.RBC (found whatever its letter case) and the .RIN files it
// includes from this directory only, writes the compiled robot when there
// are no errors, and always writes ERROR.TXT.
#ifndef GEARFRAY_PROGRAMS_COMPILE_COMPILE_COMMAND_H
#define GEARFRAY_PROGRAMS_COMPILE_COMPILE_COMMAND_H

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "lang/compiler.h"
#include "machine/folder.h"

namespace gearfray::robots {

inline constexpr const char* kListingFile = "ERROR.TXT";

// Exit statuses of `compile`.
inline constexpr int kCompiled = 0;
inline constexpr int kCompileErrors = 1;   // errors in the robot, or a file missing
inline constexpr int kCompileUsage = 2;    // no usable robot name
inline constexpr int kCompileFailure = 1;  // a file could not be written

// The robot that `argument` names: trailing blanks and a ".RBC" (any
// letter case) dropped.
std::string robot_name(std::string_view argument);
// Whether that names a robot of this folder: not empty, no "/", not "."
// or "..".
bool usable_robot_name(std::string_view robot);

// Runs the compiler on the robot `argument` names and returns the exit
// status. The compiled robot is written as the robot name as given
// followed by ".rac", unless a compiled robot of that name already exists
// in another letter case, which is then replaced under its own name. With
// `diagnostics`, the errors also go there in the form that editors and
// build tools read, "FILE:LINE:COLUMN: error: message", each followed by
// the source line, a caret and, for a misspelled name, what it may mean.
int compile_command(std::string_view argument, std::FILE* diagnostics = nullptr);

// Those lines for a failed compile; `sources` are the texts of the files
// compiled, whose declared names are suggested beside the language's own
// words.
std::string terminal_diagnostics(const CompileResult& result,
                                 const std::vector<std::string>& sources);

}  // namespace gearfray::robots

#endif
